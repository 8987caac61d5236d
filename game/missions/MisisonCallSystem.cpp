// The second call dispatcher's per-frame flow, its buttons and its delayed result steps.
#include "game/missions/MisisonCallSystem.h"

#include "engine/core/Checked.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplaySignals.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/JobResult.h"
#include "game/missions/TaskGate.h"
#include "game/missions/Wate_Particle_Fire.h"

#include <algorithm>
#include <string>

namespace game {

// Runs one call job at a time through a timed cycle. update rings a call and CallRandom picks the
// job, then AcceptCall starts the countdown or declineCall puts off the next call. A running job
// ends either in job_failed at once or in Job_Completed after a short delay, and both schedule
// Close_MissionComplete_panel. MissionCalled blocks further calls from the ring to the end of the
// job, and accepted lets the countdown run. As a new call can change RandomMission_Number during
// those delays, completing_ and closing_ carry the finished job's index across them.
engine::Ref<MisisonCallSystem> MisisonCallSystem::Instance;

namespace {

void set_text(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

GameManager* game_manager(const char* what) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) engine::log(std::string("MisisonCallSystem: no GameManager for ") + what);
    return gm;
}

// Ties round to the even number, so 2.5 s left shows as 2 and 3.5 s as 4.
void countdown_text(const engine::Ref<engine::Text>& label, float left) {
    set_text(label, "Time Left:" + std::to_string(engine::round_half_even(left)));
}

} // namespace

double MisisonCallSystem::now() const {
    return runtime().time().time;
}

// The text in what finishes the message, as in "no job site 3 to switch on". Callers test the
// result for null and go on without the site.
engine::GameObject* MisisonCallSystem::site(int index, const char* what) const {
    return engine::ref_at(Missions_Array, index, [&] {
        return std::string("MisisonCallSystem: no job site ") + std::to_string(index) + " to " + what;
    });
}

// An index outside Missions_Array also gives null. Unlike site() this logs nothing, which suits
// MissionArrowTarget::pick asking for it every frame.
engine::GameObject* MisisonCallSystem::running_site() const {
    if (!accepted || !engine::in_range(Missions_Array, RandomMission_Number)) return nullptr;
    return Missions_Array[static_cast<std::size_t>(RandomMission_Number)].get();
}

void MisisonCallSystem::awake() {
    Instance = engine::Ref<MisisonCallSystem>(this);
    // The fire rules reach the dispatcher created last through Instance; the scene controller below asks it
    // whether a call is accepted through the scene's signal.
    scene().signal<SecondCallAccepted>().connect(*this, [](SecondCallAccepted& q) {
        if (MisisonCallSystem* d = Instance.get()) q.accepted = d->accepted;
    });
    // Its running job's site, while it burns, is closed to traffic.
    scene().signal<BurningSites>().connect(*this, [this](BurningSites& q) { q.add_site(running_site()); });
}

void MisisonCallSystem::start() {
    // waitTime is a point on the game clock, not a duration: the first call can ring once more
    // than 5 s have passed.
    waitTime = static_cast<float>(now() + 5.0);
}

void MisisonCallSystem::update() {
    // 1. Call scheduling.
    if (!MissionCalled && CALLSYSTEM::player_speed_kmh() > kCallSpeedKmh && waitTime < now() &&
        TaskGate::may_ring(*this)) {
        MissionCalled = true;
        CallRandom();
    }
    // A call nobody answers counts as declined.
    if (ringing_ && now() - ring_started_ >= TaskGate::kRingSeconds) {
        engine::log("Call not answered: declined");
        declineCall();
    }
    if (!accepted) return;

    // 2. The running job.
    const float dt = runtime().time().delta_time;
    if (TimeLeft > 0.0f) {
        if (GameManager* gm = GameManager::Instance.get())
            gm->Direction_arrow_method(site(RandomMission_Number, "point the arrow at"));
        TimeLeft -= dt;
        countdown_text(TimeTrailMission1Text, TimeLeft);
        // At least the count: fires put out before the job was accepted must not make it unwinnable.
        if (Total_Fire_Off >= Active_MisisonContainer.total_FireIn_missions) {
            if (GameManager* gm = game_manager("completion")) gm->IsMissionIsActive = false;
            MissionCalled = false;
            accepted = false;
            completing_ = RandomMission_Number;
            // The count starts again now, so a job accepted before the result shows counts only its own
            // fires.
            Total_Fire_Off = 0;
            Wate_Particle_Fire::Number_ofFire_Off = 0;
            invoke(&MisisonCallSystem::Job_Completed, 2.0f);
        }
    } else {
        TimeLeft -= dt;
        countdown_text(TimeTrailMission1Text, TimeLeft);
        job_failed();
    }
}

void MisisonCallSystem::CallRandom() {
    const int hi = std::min({TotalMissions, static_cast<int>(Missions_Array.size()),
                             static_cast<int>(mission_ContainersList.size())}) -
                   1;
    if (hi < 1) {
        // Fewer than two jobs leave the no-repeat draw nothing to choose: retry as after a decline.
        engine::log("MisisonCallSystem: TotalMissions " + std::to_string(TotalMissions) + " with " +
                    std::to_string(Missions_Array.size()) + " sites leaves no job to draw");
        MissionCalled = false;
        waitTime = static_cast<float>(now() + 25.0);
        return;
    }
    int drawn = runtime().random().range_int(0, hi);
    while (drawn == Temp)
        drawn = runtime().random().range_int(0, hi);
    RandomMission_Number = drawn;
    Temp = drawn;
    set_active(UI_call_Panel, true);
    ringing_ = true;
    ring_started_ = static_cast<float>(now());
}

void MisisonCallSystem::AcceptCall() {
    if (!MissionCalled || accepted) return; // a stale press: no call rings
    ringing_ = false;
    accepted = true;
    set_active(UI_call_Panel, false);
    if (engine::GameObject* s = site(RandomMission_Number, "switch on")) s->set_active(true);
    if (engine::in_range(mission_ContainersList, RandomMission_Number)) {
        Mission_Container& record = mission_ContainersList[static_cast<std::size_t>(RandomMission_Number)];
        record.MissionActive = true;
        Active_MisisonContainer = record;
    } else {
        engine::log("MisisonCallSystem: no job record " + std::to_string(RandomMission_Number));
        Active_MisisonContainer = Mission_Container{};
        Active_MisisonContainer.MissionActive = true;
    }
    GameManager* gm = game_manager("accepting a call");
    if (gm) gm->Current_Mission = RandomMission_Number;
    set_active(time_Panel, true);
    if (gm) gm->IsMissionIsActive = true;
    TimeLeft = static_cast<float>(Active_MisisonContainer.Mission_TimeLeft);
}

void MisisonCallSystem::declineCall() {
    ringing_ = false;
    MissionCalled = false;
    waitTime = static_cast<float>(now() + 25.0);
    set_active(UI_call_Panel, false);
}

void MisisonCallSystem::job_failed() {
    count_failed_job(game_manager("a late job"), runtime().store());
    accepted = false;
    set_active(time_Panel, false);
    result_panel().show(false);
    closing_ = RandomMission_Number;
    invoke(&MisisonCallSystem::Close_MissionComplete_panel, 5.0f);
    MissionCalled = false;
    waitTime = static_cast<float>(now() + 50.0);
    if (engine::GameObject* s = site(RandomMission_Number, "switch off")) s->set_active(false);
    Total_Fire_Off = 0;
    Wate_Particle_Fire::Number_ofFire_Off = 0;
}

void MisisonCallSystem::Job_Completed() {
    engine::log("Checking the job completed method");
    const int job = completing_ >= 0 ? completing_ : RandomMission_Number;
    completing_ = -1;
    // A job accepted meanwhile keeps its countdown on screen.
    if (!accepted) set_active(time_Panel, false);
    result_panel().show(true);
    if (engine::GameObject* s = site(job, "switch off")) s->set_active(false);
    Mission_reward();
    if (!accepted) {
        Total_Fire_Off = 0;
        Wate_Particle_Fire::Number_ofFire_Off = 0;
        waitTime = static_cast<float>(now() + 35.0);
    }
    closing_ = job;
    invoke(&MisisonCallSystem::Close_MissionComplete_panel, 5.0f);
}

void MisisonCallSystem::Mission_reward() {
    pay_job_reward(game_manager("the reward"), runtime().store());
}

void MisisonCallSystem::Close_MissionComplete_panel() {
    result_panel().close(scene());
    // The fires of the job whose result this was; a job running now keeps the fires it has put out.
    const Mission_Container* record = engine::in_range(mission_ContainersList, closing_)
                                          ? &mission_ContainersList[static_cast<std::size_t>(closing_)]
                                          : &Active_MisisonContainer;
    closing_ = -1;
    for (const auto& ref : record->Fires_Particles) {
        engine::ParticleSystem* fire = ref.get();
        if (!fire) continue;
        engine::GameObject& obj = fire->game_object();
        if (engine::Transform* parent = obj.transform().parent()) parent->game_object().set_active(true);
        obj.set_active(true);
        fire->set_max_particles(kRelightBudget);
    }
}

} // namespace game
