// The emergency call dispatcher's per-frame flow, its buttons and its delayed result steps.
#include "game/missions/CALLSYSTEM.h"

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
#include "game/missions/JobResult.h"
#include "game/missions/TaskGate.h"
#include "kit/VehicleController.h"

#include <string>

namespace game {

engine::Ref<CALLSYSTEM> CALLSYSTEM::Instance_CallingSystem;
bool CALLSYSTEM::JobDone = false;

namespace {

void set_text(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

GameManager* game_manager(const char* what) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) engine::log(std::string("CALLSYSTEM: no GameManager for ") + what);
    return gm;
}

void set_job_active(GameManager& gm, int index, bool on) {
    engine::set_at(gm.FireMissionActive, index, on, [&] {
        return "CALLSYSTEM: job " + std::to_string(index) + " has no FireMissionActive entry";
    });
}

void relight_fire(engine::ParticleSystem& fire) {
    fire.set_max_particles(CALLSYSTEM::kRelightBudget);
    fire.play();
}

} // namespace

double CALLSYSTEM::now() const {
    return runtime().time().time;
}

float CALLSYSTEM::player_speed_kmh() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return 0.0f;
    engine::Transform* player = gm->PlayerTransform.get();
    if (!player) return 0.0f;
    auto* vehicle = player->game_object().get_component<kit::VehicleController>();
    return vehicle ? vehicle->speed_kmh() : 0.0f;
}

engine::GameObject* CALLSYSTEM::site(int index, const char* what) const {
    return engine::ref_at(FireMission, index, [&] {
        return std::string("CALLSYSTEM: no job site ") + std::to_string(index) + " to " + what;
    });
}

void CALLSYSTEM::awake() {
    if (!Instance_CallingSystem) Instance_CallingSystem = engine::Ref<CALLSYSTEM>(this);
    // The accepted job's site, while it burns, is closed to traffic.
    scene().signal<BurningSites>().connect(*this, [this](BurningSites& q) {
        if (accepted && engine::in_range(FireMission, RandomMission))
            q.add_site(FireMission[static_cast<std::size_t>(RandomMission)].get());
    });
}

void CALLSYSTEM::start() {
    // The first call of a level comes no earlier than 5 s in.
    waitTime = static_cast<float>(now() + 5.0);
}

void CALLSYSTEM::update() {
    // 1. Call scheduling; a call waits while another task is under way.
    if (fast_enough(player_speed_kmh()) && !MissionCalled && waitTime < now() && TaskGate::may_ring(*this)) {
        MissionCalled = true;
        CallRandom();
    }
    // A call nobody answers counts as declined.
    if (ringing_ && now() - ring_started_ >= TaskGate::kRingSeconds) {
        engine::log("Call not answered: declined");
        declineCall();
    }

    // 2. Countdown; running out ends the job as late in this same frame.
    if (accepted && TimeLeft > 0.0f) {
        TimeLeft -= runtime().time().delta_time;
        set_text(TimeTrailMission1Text, "Time Left:" + std::to_string(engine::round_half_even(TimeLeft)));
        if (TimeLeft <= 0.0f) job_failed();
    }

    // 3. Relight request (set from the scene, e.g. by an animation).
    if (Reset_mission_bool) {
        Reset_mission_bool = false;
        Reset_fire_Mission();
    }

    // 4. Completion request, served whatever the other state: the result follows in 2 s.
    if (JobDone) {
        if (GameManager* gm = game_manager("completion")) gm->IsMissionIsActive = false;
        JobDone = false;
        accepted = false;
        completing_ = true;
        invoke(&CALLSYSTEM::Job_Completed, 2.0f);
    }
}

void CALLSYSTEM::CallRandom() {
    const int hi = TotalMissions - 1;
    if (hi < 1) {
        // No job index to draw: treat it like a declined call so the dispatcher retries later.
        engine::log("CALLSYSTEM: TotalMissions " + std::to_string(TotalMissions) + " leaves no job to draw");
        MissionCalled = false;
        waitTime = static_cast<float>(now() + 25.0);
        return;
    }
    int drawn = runtime().random().range_int(1, hi);
    // With a single job index the no-repeat rule cannot hold; that job rings again.
    if (hi > 1)
        while (drawn == Temp)
            drawn = runtime().random().range_int(1, hi);
    RandomMission = drawn;
    Temp = drawn;
    set_active(CallUI_Object, true);
    ringing_ = true;
    ring_started_ = static_cast<float>(now());
}

void CALLSYSTEM::AcceptCall() {
    ringing_ = false;
    accepted = true;
    ++Accepted_Count;
    set_active(CallUI_Object, false);
    engine::GameObject* job_site = site(RandomMission, "switch on");
    if (job_site) job_site->set_active(true);
    GameManager* gm = game_manager("accepting a call");
    if (gm) set_job_active(*gm, RandomMission, true);
    // The running job's fires: what is active on the site now (inactive children are left out).
    Reset_.clear();
    if (job_site)
        for (engine::ParticleSystem* fire :
             job_site->get_components_in_children<engine::ParticleSystem>(false))
            Reset_.emplace_back(fire);
    if (gm) gm->Current_Mission = RandomMission;
    set_active(time_Panel, true);
    if (gm) gm->IsMissionIsActive = true;
    TimeLeft = kJobSeconds;
}

void CALLSYSTEM::declineCall() {
    ringing_ = false;
    MissionCalled = false;
    waitTime = static_cast<float>(now() + 25.0);
    set_active(CallUI_Object, false);
}

void CALLSYSTEM::job_failed() {
    count_failed_job(game_manager("a late job"), runtime().store());
    accepted = false;
    set_active(time_Panel, false);
    result_panel().show(false);
    invoke(&CALLSYSTEM::Close_MissionComplete_panel, 5.0f);
    MissionCalled = false;
    waitTime = static_cast<float>(now() + 50.0);
    // The site goes dark at once, so its fires can no longer be hit.
    if (engine::GameObject* job_site = site(RandomMission, "switch off")) job_site->set_active(false);
    // The fire rules are done with this job too: a stale active flag or half-set extinguished flags would
    // let the job check finish a later job early (say, a tree job paid after two of its four trees).
    if (GameManager* gm = GameManager::Instance.get()) {
        set_job_active(*gm, RandomMission, false);
        gm->Fire_Missionbools.assign(gm->Fire_Missionbools.size(), false);
    }
}

void CALLSYSTEM::Job_Completed() {
    completing_ = false;
    set_active(time_Panel, false);
    result_panel().show(true);
    Mission_reward();
    if (GameManager* gm = game_manager("a completed job")) set_job_active(*gm, RandomMission, false);
    invoke(&CALLSYSTEM::Close_MissionComplete_panel, 5.0f);
    MissionCalled = false;
    waitTime = static_cast<float>(now() + 50.0);
    // A second switch-off and relight, in case the site was lit again meanwhile.
    invoke(&CALLSYSTEM::inactiveMissionCars, 15.0f);
}

void CALLSYSTEM::Mission_reward() {
    pay_job_reward(game_manager("the reward"), runtime().store());
}

void CALLSYSTEM::Close_MissionComplete_panel() {
    result_panel().close(scene());
    inactiveMissionCars();
}

void CALLSYSTEM::inactiveMissionCars() {
    if (engine::GameObject* job_site = site(RandomMission, "switch off")) job_site->set_active(false);
    Reset_fire_Mission();
}

void CALLSYSTEM::Reset_fire_Mission() {
    for (const auto& fire : Reset_)
        if (engine::ParticleSystem* f = fire.get()) relight_fire(*f);
}

void CALLSYSTEM::relight(int mission, int fire) {
    auto missing = [&] {
        return "CALLSYSTEM: no fire " + std::to_string(fire) + " in Fire_missions " +
               std::to_string(mission) + " to relight";
    };
    const MissonFire* site = engine::in_range(Fire_missions, mission)
                                 ? &Fire_missions[static_cast<std::size_t>(mission)]
                                 : nullptr;
    engine::ParticleSystem* f = site ? engine::ref_at(site->Fires_is_mission, fire, missing) : nullptr;
    if (!site) engine::log(missing());
    if (f) relight_fire(*f);
}

void CALLSYSTEM::Reset_mission1() {
    relight(0, 0);
}

void CALLSYSTEM::Reset_mission2() {
    relight(1, 0);
    relight(1, 1);
}

void CALLSYSTEM::Reset_mission3() {
    // The third fire is taken from the fourth job's list, as the scene's button was wired.
    relight(2, 0);
    relight(2, 1);
    relight(3, 2);
}

void CALLSYSTEM::Reset_mission4() {
    relight(3, 0);
    relight(3, 1);
}

void CALLSYSTEM::Reset_mission5() {
    // Relights the same two fires as Reset_mission4.
    relight(3, 0);
    relight(3, 1);
}

} // namespace game
