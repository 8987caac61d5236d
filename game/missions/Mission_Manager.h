// The story missions of a level: the six set-ups, mission 1's time limit, mission 2's chase distance, the
// result with its score reward, the restart, the reset point and the repeating promotion refresh.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace kit {
class TextAnimation;
}

namespace game {

class VehicleManager;

class Mission_Manager : public engine::Behaviour {
  public:
    // The first controller created; a later one removes its own object.
    static engine::Ref<Mission_Manager> instance;

    static constexpr int kMissionCount = 6;
    static constexpr float kMission1Seconds = 40.0f;
    static constexpr float kChaseLimit = 250.0f; // metres; more than this loses mission 2
    static constexpr int kReward = 1000;

    using Objects = std::vector<engine::Ref<engine::GameObject>>;

    // Scene references.
    Objects MissionPoints;
    engine::Ref<engine::GameObject> MainParent_MissionPoints;
    Objects MissionObjects;
    engine::Ref<engine::GameObject> Main_Parent_MissionObjects;
    Objects RestartPoints;
    Objects Misson1PickUpObj;
    engine::Ref<engine::GameObject> Mission2FinalPoint;
    engine::Ref<engine::GameObject> MissionPoint2Part1;
    engine::Ref<engine::GameObject> heliCopter;
    engine::Ref<engine::Image> HeliChase_SliderImage;
    engine::Ref<engine::GameObject> start_Heli;
    Objects Mission6_drums;
    Objects Drum_positions;
    Objects Drum_positon_Jeep02;
    Objects Drum_positon_Jeep03;
    Objects Drum_positon_Jeep04;
    Objects Drum_positon_Jeep05;
    engine::Ref<engine::GameObject> Directional_Arrow;
    engine::Ref<VehicleManager> VeH_manager;
    engine::Ref<engine::GameObject> Drovik_Canvas;
    engine::Ref<engine::GameObject> CashPanel;
    engine::Ref<engine::Text> CashShow;
    engine::Ref<engine::GameObject> miniMap;
    engine::Ref<engine::Text> TimeTrailMission1Text;
    engine::Ref<engine::GameObject> MissionResetpointButton;
    engine::Ref<engine::GameObject> ResetBikeButton;
    std::vector<engine::Ref<kit::TextAnimation>> MissionText;
    Objects Rope_Cars;
    Objects Mission4PointsToResetBiker;
    Objects Mission5PointsToResetBiker;
    engine::Ref<engine::GameObject> UI_SpeedCapture;
    engine::Ref<engine::GameObject> RainObject;

    // State, indexed by mission number - 1.
    std::vector<bool> MissionActive = std::vector<bool>(kMissionCount, false);
    std::vector<bool> MissionComplete = std::vector<bool>(kMissionCount, false);
    std::vector<bool> MissionTriggerBool = std::vector<bool>(kMissionCount, false);
    int n = 0;
    float TimeLeft = 0.0f;
    float distance_Cal = 0.0f;
    engine::Ref<engine::GameObject> RestartPointInMission;
    int Total_Coins = 0;
    // The district this level is (0 = Harbour City, the level of build index 1); winning its six missions
    // opens the next one in the menu's level list.
    int district = 0;
    static constexpr int kDistrictCount = 5;
    float ArrestBar_Value = 0.0f;

    void awake() override;
    void start() override;
    void update() override;

    // Called by the trigger handling and by this controller's own rules.
    void MissionResult(bool Check);
    void Mission1();
    void Mission2();
    void Mission3();
    void Mission4();
    void Mission5();
    void Mission6(bool Called);
    void Misison_Objects(bool Active, int n);
    void DistanceFinder(engine::GameObject* ObjectChase);

    // Buttons and scene animations.
    void ResetPointButton();
    void ResetPlayerCar();
    void Restart_Mission();
    void MissionCalling();
    void HumanMethod();
    void Mission2Com();

    // Repeating promotion refresh.
    void ResetIAS();

    // A run pays at most once: after a result, further results are ignored until a set-up starts a
    // mission again.
    bool result_given() const { return result_given_; }
    // A mission has been started by its GO button and has not had its result yet.
    bool running() const;

    // Opens mission k's intro as its start ring does: the panel, the held vehicle, the title.
    void open_intro(int k);
    // Whether mission i's start ring may open its intro now: no call rings or runs, no other mission is under
    // way, and the vehicle has been outside the ring since it last opened (or was placed in it).
    bool ring_may_open(int i) const;
    // The vehicle is in ring i: it has to leave it before the ring opens again.
    void ring_entered(int i);
    // Rings are shut while a call task is under way: their beams and the rings on the road are hidden.
    bool rings_dimmed() const { return rings_dimmed_; }
    // "Play again" / "Try again": the restart of the result's mission, then its intro at its restart pose,
    // which lies outside the ring. From the fail panel the panel's own button runs first.
    void restart_with_intro(bool from_fail);

  private:
    void place_vehicle_at(const engine::Ref<engine::GameObject>& pose);
    void start_run() { result_given_ = false; }
    void release_vehicle();
    void brake_vehicle();
    const Objects* drum_placements(int vehicle) const;

    void update_rings();
    void record_district_win(int mission_index);
    bool vehicle_inside(const engine::GameObject& ring) const;

    bool result_given_ = false;
    std::vector<bool> ring_armed_ = std::vector<bool>(kMissionCount, true);
    bool rings_dimmed_ = false;
};

} // namespace game
