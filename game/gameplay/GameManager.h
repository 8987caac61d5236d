// The one controller of a gameplay scene: the state the other gameplay components share (current vehicle,
// mission flags, diamond counter), traffic start-up, respawn, and the garage, pause and exit panels.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

#include <string>
#include <vector>

namespace engine {
class Text;
class AudioSource;
} // namespace engine

namespace kit {
class FollowCamera;
class RoadTraffic;
} // namespace kit

namespace game {

class VehicleManager;

struct MapSettings {
    engine::Ref<engine::GameObject> Object;
    int TotalTrafficVehicles = 50;
};

class GameManager : public engine::Behaviour {
  public:
    // The first controller created; a controller that no longer exists counts as unset.
    static engine::Ref<GameManager> Instance;

    engine::Ref<VehicleManager> Vehicle_instance;
    engine::Ref<engine::Transform> ResetandRespwan_Point;
    int total_diamond_collected = 0;
    int Current_Mission = 0;
    engine::Ref<engine::Transform> Current_Player;
    std::vector<bool> Fire_Missionbools;
    std::vector<bool> FireMissionActive;
    bool Start_Seiran = false;
    engine::Ref<engine::AudioSource> Police_SOund;
    engine::Ref<engine::Transform> FPS_Player;
    bool IsMissionIsActive = false;
    engine::Ref<engine::GameObject> pausePanel;
    engine::Ref<engine::GameObject> ExitPanel;
    engine::Ref<engine::GameObject> miniMap;
    int Mission_Completed_Counter = 0;
    std::vector<MapSettings> Maps;
    int SelectedMapId = 0;
    engine::Ref<engine::Transform> PlayerTransform;
    engine::Ref<engine::Text> CashShow;
    engine::Ref<kit::FollowCamera> Drovik_camera;
    int Game_play_count = 0;
    engine::Ref<engine::GameObject> Tutorial_animatior;
    bool PlayerIsInCar = true;
    engine::Ref<engine::GameObject> drovik_canvus;
    engine::Ref<engine::GameObject> Garage_Canvus;
    engine::Ref<engine::GameObject> loading_Obj;
    engine::Ref<engine::GameObject> Directional_Arrow_obj;
    std::string BundleIDString = "com.Velbrook.SirenCity";

    // Our own wiring: the scene's road traffic component.
    engine::Ref<kit::RoadTraffic> traffic_system;
    // Once traffic runs, it follows the current vehicle: called after every switch and respawn.
    void hand_vehicle_to_traffic();
    // Takes the traffic vehicles within `radius` metres (along the ground) of a spot off the road, so the
    // player's vehicle put there does not land on one; the traffic refills itself elsewhere. Returns how many
    // went.
    static constexpr float kPlacementClearance = 10.0f;
    int clear_traffic_at(const engine::Vec3& at, float radius = kPlacementClearance);

    // Runtime hooks: on creation, first frame, every frame.
    void awake() override;
    void start() override;
    void update() override;

    void Respwan();
    void HomeActive();
    void GarageClose();
    void Restart_garage();
    void PauseActive();
    void ResumeActive();
    void ReStartActive();
    void ClickExitButton();
    void NO_Button();
    void Quit_Button();
    void Start_police_sound();
    void Direction_arrow_method(engine::GameObject* TargetPoint);
    void MiniMap_PointsDisable(bool CHECK);
    void RateUs();
    void MoreGames();
    void Flying_Game_Ad();
    void Drift_Game_Ad();

    engine::Sequence SpawnTrafficVehicles(int id);

    // The store page addresses the buttons open.
    static std::string app_page_url(const std::string& package_id);
    static std::string developer_page_url(const std::string& developer_id);

  private:
    bool traffic_started_ = false;
    bool exit_over_garage_ = false; // the quit dialog came up over the garage, which stays behind it
    void mark_panels();
};

} // namespace game
