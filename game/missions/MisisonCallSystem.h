// The second emergency call dispatcher: each job is a record with its own time limit and fire count; the
// job is done when that many "Fire"-tagged fires of its site are out, and the arrow points at the site.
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

// One job of the second dispatcher, filled in by the scene.
struct Mission_Container {
    int total_FireIn_missions = 0; // tagged fires that must go out
    std::vector<engine::Ref<engine::ParticleSystem>> Fires_Particles;
    bool MissionActive = false; // set on accept; nothing clears it
    int Mission_TimeLeft = 0;   // whole seconds
};

class MisisonCallSystem : public engine::Behaviour {
  public:
    // The dispatcher created last.
    static engine::Ref<MisisonCallSystem> Instance;

    static constexpr int kRelightBudget = 2000;
    static constexpr float kCallSpeedKmh = 30.0f;

    // Scene content.
    std::vector<engine::Ref<engine::GameObject>> Missions_Array;
    std::vector<Mission_Container> mission_ContainersList;
    engine::Ref<engine::GameObject> UI_call_Panel;
    int TotalMissions = 2;
    engine::Ref<engine::GameObject> MissionComplete_panel;
    engine::Ref<engine::GameObject> Smily_face;
    engine::Ref<engine::GameObject> sad_Face;
    engine::Ref<engine::GameObject> time_Panel;
    engine::Ref<engine::Text> TimeTrailMission1Text;
    engine::Ref<engine::Text> MisionComplete_text;

    // Working state.
    bool MissionCalled = false;
    bool accepted = false;
    int RandomMission_Number = 0;
    int Temp = 0;
    Mission_Container Active_MisisonContainer;
    int Total_Fire_Off = 0;
    float waitTime = 0.0f;
    float TimeLeft = 0.0f;

    void awake() override;
    void start() override;
    void update() override;

    void AcceptCall();
    void declineCall();
    void CallRandom();
    void job_failed();
    void Job_Completed();
    void Mission_reward();
    void Close_MissionComplete_panel();

    // The running job's site, or null when no job runs.
    engine::GameObject* running_site() const;

    // A call rings (its panel waits for a button).
    bool ringing() const { return ringing_; }
    // The job's fires are counted out and its result is on its way (the 2 s before Job_Completed).
    bool completing() const { return completing_ >= 0; }

  private:
    JobResultPanel result_panel() const {
        return {MissionComplete_panel, Smily_face, sad_Face, MisionComplete_text};
    }
    // The job whose fire count was reached, kept for Job_Completed: a call accepted in the 2 s before it
    // runs must not be the one switched off and paid.
    int completing_ = -1;
    bool ringing_ = false;
    float ring_started_ = 0.0f;
    // The job whose result panel is up; its fires are relit when the panel closes.
    int closing_ = -1;
    double now() const;
    engine::GameObject* site(int index, const char* what) const;
};

} // namespace game
