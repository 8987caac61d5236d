// The emergency call dispatcher: rings calls while the player drives fast, runs the accepted fire job's
// countdown, and shows the late or completed result with its diamond reward.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/missions/JobResult.h"

#include <vector>

namespace engine {
class ParticleSystem;
class Text;
} // namespace engine

namespace game {

// The fires of one numbered job, as the manual relight buttons address them.
struct MissonFire {
    std::vector<engine::Ref<engine::ParticleSystem>> Fires_is_mission;
};

class CALLSYSTEM : public engine::Behaviour {
  public:
    // The first dispatcher created; one that no longer exists counts as unset.
    static engine::Ref<CALLSYSTEM> Instance_CallingSystem;
    // Raised by the water jet's fire rules when the running job's fires are out; served on the next frame.
    static bool JobDone;

    // Budget a relit fire starts with.
    static constexpr int kRelightBudget = 1500;
    // Seconds the player has for a job.
    static constexpr float kJobSeconds = 120.0f;
    // Calls ring only above this speed (km/h), never at it.
    static constexpr float kCallSpeedKmh = 30.0f;

    // Scene content.
    engine::Ref<engine::GameObject> CallUI_Object;
    engine::Ref<engine::GameObject> MissionComplete_panel;
    engine::Ref<engine::GameObject> Smily_face;
    engine::Ref<engine::GameObject> sad_Face;
    engine::Ref<engine::GameObject> time_Panel;
    engine::Ref<engine::Text> TimeTrailMission1Text;
    engine::Ref<engine::Text> MisionComplete_text;
    std::vector<engine::Ref<engine::GameObject>> FireMission; // one site per job index; 0 is never drawn
    int TotalMissions = 5;                                    // exclusive upper bound of the draw
    std::vector<MissonFire> Fire_missions;

    // Working state.
    bool MissionCalled = false;
    bool accepted = false;
    int RandomMission = 0;
    int Temp = 0;
    float waitTime = 0.0f;
    float TimeLeft = 0.0f;
    std::vector<engine::Ref<engine::ParticleSystem>> Reset_;
    bool Reset_mission_bool = false;
    // Jobs accepted so far; the water jet's cube count starts again when this changes.
    int Accepted_Count = 0;

    void awake() override;
    void start() override;
    void update() override;

    // Call panel buttons.
    void AcceptCall();
    void declineCall();

    void CallRandom();
    void job_failed();
    void Job_Completed();
    void Mission_reward();
    void Close_MissionComplete_panel();
    void inactiveMissionCars();
    void Reset_fire_Mission();

    // Manual relight buttons.
    void Reset_mission1();
    void Reset_mission2();
    void Reset_mission3();
    void Reset_mission4();
    void Reset_mission5();

    // A call rings (its panel waits for a button).
    bool ringing() const { return ringing_; }
    // The job's fires are out and its result is on its way (the 2 s before Job_Completed).
    bool completing() const { return completing_; }

    // Speed of the player's current vehicle in km/h; 0 when there is none.
    static float player_speed_kmh();
    // Whether that speed lets a call ring: above 30, not at it.
    static bool fast_enough(float kmh) { return kmh > kCallSpeedKmh; }

  private:
    JobResultPanel result_panel() const {
        return {MissionComplete_panel, Smily_face, sad_Face, MisionComplete_text};
    }
    double now() const;
    engine::GameObject* site(int index, const char* what) const;
    void relight(int mission, int fire);

    bool ringing_ = false;
    float ring_started_ = 0.0f;
    bool completing_ = false;
};

} // namespace game
