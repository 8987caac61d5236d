// The demo bot: lane-following with pure pursuit, a speed controller, a reverse-out when stuck, and the water
// cannon aimed fire by fire.
#include "app/runner/DemoPilot.h"

#include "app/runner/BotInput.h"

#include "app/runner/LaneDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/AdNetwork.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"
#include "scenes/CityLayout.h"

#include <cmath>

namespace app {

using namespace engine;

namespace {

using bot::car;
using bot::controller;
using bot::press;
using bot::shown;

game::GameManager* gm() {
    return game::GameManager::Instance.get();
}
game::CALLSYSTEM* calls() {
    return game::CALLSYSTEM::Instance_CallingSystem.get();
}

// The siren as a player switches it, with its button on the HUD: pressed when it is not as wanted.
void want_siren(bool on) {
    game::GameManager* g = gm();
    if (g && g->Start_Seiran != on) press("PoliceLight");
}

} // namespace

void DemoPilot::say(const std::string& line) {
    if (on_event) on_event(line);
}

void DemoPilot::start() {
    if (game::GameManager* g = gm()) diamonds_start_ = g->total_diamond_collected;
}

void DemoPilot::hold_still() {
    if (auto* vc = controller()) LaneDriver::hold(*vc);
}

void DemoPilot::plan_route_to(const Vec3& goal) {
    if (Transform* t = car()) driver_.plan_to(*t, goal);
}

void DemoPilot::plan_cruise() {
    if (Transform* t = car()) driver_.plan_cruise(*t, runtime().random());
}

float DemoPilot::follow_route(float cruise_kmh) {
    Transform* t = car();
    kit::VehicleController* vc = controller();
    if (!t || !vc) return 0.0f;
    return driver_.follow(*t, *vc, scene(), runtime().time().delta_time, cruise_kmh, runtime().random());
}

void DemoPilot::watch_progress(float dt) {
    Transform* t = car();
    if (!t) return;
    // Knocked onto its side or roof (a van turning into it at a crossing): a player presses R at once.
    on_side_time_ = t->up().y < 0.5f ? on_side_time_ + dt : 0.0f;
    if (on_side_time_ > kOnSideReset) {
        on_side_time_ = 0.0f;
        game::GameManager* g = gm();
        if (game::VehicleManager* vm = g ? g->Vehicle_instance.get() : nullptr) {
            vm->ResetCar();
            say("vehicle on its side: reset");
            driver_.clear();
            if (phase_ == Phase::ToSite && site_ >= 0)
                plan_route_to(scenes::city_layout().sites.at(site_).approach);
            return;
        }
    }
    if (watched_phase_ != phase_ || glm::length(t->position() - progress_at_) > kProgressMetres) {
        watched_phase_ = phase_;
        progress_at_ = t->position();
        no_progress_time_ = 0.0f;
        return;
    }
    no_progress_time_ += dt;
    if (no_progress_time_ < kNoProgressReset) return;
    no_progress_time_ = 0.0f;
    game::GameManager* g = gm();
    game::VehicleManager* vm = g ? g->Vehicle_instance.get() : nullptr;
    if (!vm) return;
    // The first time, back on the wheels where it stands (R); stuck again in the same place, it has left the
    // road for a gap it cannot drive out of, so it goes back onto the nearest lane, facing along it.
    const bool again = resets_here_ > 0 && glm::length(t->position() - last_reset_at_) < kProgressMetres;
    resets_here_ = again ? resets_here_ + 1 : 1;
    last_reset_at_ = t->position();
    if (resets_here_ == 1) {
        vm->ResetCar();
        say("no progress for a minute: vehicle reset");
    } else {
        const kit::LaneGraph& lanes = scenes::city_layout().lanes;
        const LaneDriver::LaneSpot spot = LaneDriver::nearest_spot(lanes, t->position(), nullptr);
        if (spot.lane < 0) return;
        // Some way on along the lane from the point nearest the spot, so it does not land where it got stuck.
        int lane = spot.lane, seg = spot.segment;
        const auto* pts = &lanes.lanes[lane].points;
        Vec3 at = (*pts)[seg] + ((*pts)[seg + 1] - (*pts)[seg]) * spot.t;
        for (float left = 25.0f; left > 0.0f;) {
            const Vec3 end = (*pts)[seg + 1];
            const float d = glm::length(end - at);
            if (d >= left) {
                at += (end - at) * (left / d);
                break;
            }
            left -= d;
            at = end;
            if (seg + 2 < int(pts->size())) {
                ++seg;
            } else if (!lanes.lanes[lane].next.empty()) {
                lane = lanes.lanes[lane].next.front();
                pts = &lanes.lanes[lane].points;
                seg = 0;
            } else {
                break;
            }
        }
        t->set_position(at + Vec3(0.0f, 2.1f, 0.0f));
        t->set_euler_angles(Vec3(0.0f, yaw_of((*pts)[seg + 1] - (*pts)[seg]), 0.0f));
        if (auto* rb = t->game_object().get_component<engine::Rigidbody>()) {
            rb->set_velocity(Vec3(0.0f));
            rb->set_angular_velocity(Vec3(0.0f));
        }
        say("no progress for a minute: vehicle back on the road");
    }
    driver_.clear();
    if (phase_ == Phase::ToSite && site_ >= 0) plan_route_to(scenes::city_layout().sites.at(site_).approach);
}

void DemoPilot::update() {
    // A full-screen advert freezes the game; the bot closes it as a player would, once its button shows.
    if (press(kit::ads::kInterstitialClose)) say("advert closed");
    // Out of fuel: the refuelling panel holds the vehicle until its GO button shows and is pressed.
    if (press("Refuel_ToGamePlay")) say("refuelled");
    float dt = runtime().time().delta_time;
    phase_time_ += dt;
    game::GameManager* g = gm();
    game::CALLSYSTEM* c = calls();
    if (!g || !c) return;
    // A story mission's start ring held the vehicle on the way: this bot answers calls, so not now.
    if (game::Mission_Panel_system* panels = game::Mission_Panel_system::instance.get())
        for (auto& intro : panels->MisisonPanels)
            if (shown(intro) && press("Mission_cancel")) say("story mission ring passed: not now");

    // On the way to a job the siren is on, and the traffic ahead makes way; the bot then keeps to the
    // left of its lane, past the cars standing at the kerb.
    const bool siren = phase_ == Phase::ToSite;
    want_siren(siren);
    driver_.keep_left = siren && g->Start_Seiran ? kSirenKeepLeft : 0.0f;

    switch (phase_) {
    case Phase::Garage:
        if (shown(g->Garage_Canvus)) {
            if (press("Car1")) {
                say("garage: fire engine picked");
                phase_ = Phase::Cruise;
                phase_time_ = 0;
                driver_.clear();
            }
        }
        break;

    case Phase::Cruise: {
        if (shown(c->CallUI_Object)) {
            site_ = c->RandomMission;
            say("call rang: fire at site " + std::to_string(site_));
            hold_still();
            if (press("AcceptCall")) {
                say("call accepted");
                plan_route_to(scenes::city_layout().sites.at(site_).approach);
                phase_ = Phase::ToSite;
                phase_time_ = 0;
            }
            break;
        }
        if (driver_.near_end()) plan_cruise();
        follow_route(42.0f);
        watch_progress(dt);
        break;
    }

    case Phase::ToSite: {
        if (!c->accepted) { // too late: back to cruising for the next call
            say("too late for site " + std::to_string(site_));
            phase_ = Phase::Cruise;
            driver_.clear();
            break;
        }
        float left = follow_route(55.0f);
        watch_progress(dt);
        auto* vc = controller();
        if (left < 2.5f && vc && vc->speed_kmh() < 3.0f) {
            hold_still();
            fires_.clear();
            if (GameObject* site = c->FireMission.at(site_).get())
                for (Transform* ch : site->transform().children())
                    if (ch->game_object().get_component<Collider>() &&
                        game::Wate_Particle_Fire::fire_of(ch->game_object()))
                        fires_.push_back(&ch->game_object());
            fire_ = 0;
            say("arrived at site " + std::to_string(site_) + ", " + std::to_string(fires_.size()) + " fires");
            phase_ = Phase::Spray;
            phase_time_ = 0;
        } else if (left < 2.5f) {
            hold_still();
        }
        break;
    }

    case Phase::Spray: {
        hold_still();
        game::VehicleManager* vm = g->Vehicle_instance.get();
        Transform* t = car();
        auto* cannon = t ? t->game_object().get_component_in_children<kit::WaterCannon>() : nullptr;
        if (!vm || !cannon) break;
        while (fire_ < fires_.size()) {
            GameObject* f = fires_[fire_].get();
            ParticleSystem* flames =
                f && f->active_in_hierarchy() ? game::Wate_Particle_Fire::fire_of(*f) : nullptr;
            if (flames && flames->max_particles() > 0) break;
            if (f) say("fire out: " + f->name());
            ++fire_;
            phase_time_ = 0;
        }
        if (fire_ >= fires_.size() || !c->accepted) {
            if (spraying_) vm->Water_Spray_OFF();
            spraying_ = false;
            phase_ = c->accepted || c->MissionCalled ? Phase::AwaitReward : Phase::Cruise;
            if (phase_ == Phase::Cruise) say("too late for site " + std::to_string(site_));
            driver_.clear();
            break;
        }
        GameObject* f = fires_[fire_].get();
        cannon->aim_at(f->transform().position());
        if (cannon->on_target(3.0f) && !spraying_) {
            vm->WaterSpray_ON();
            spraying_ = true;
        }
        break;
    }

    case Phase::AwaitReward:
        hold_still();
        if (g->total_diamond_collected >= diamonds_start_ + 100) {
            say("reward: +100 diamonds, total " + std::to_string(g->total_diamond_collected));
            ++jobs_paid_;
            phase_ = Phase::Relight;
            phase_time_ = 0;
        } else if (!c->MissionCalled && !c->accepted && phase_time_ > 10.0f) {
            phase_ = Phase::Cruise; // the job ended without pay: take the next call
        }
        break;

    case Phase::Relight: {
        // The result panel closes 5 s after the reward and the site goes dark with its fires relit.
        hold_still();
        GameObject* site =
            site_ >= 0 && site_ < int(c->FireMission.size()) ? c->FireMission[site_].get() : nullptr;
        bool relit = site && !site->active_self();
        if (site)
            for (ParticleSystem* p : site->get_components_in_children<ParticleSystem>(true))
                relit = relit && p->max_particles() >= game::CALLSYSTEM::kRelightBudget;
        if (!shown(c->MissionComplete_panel) && relit) {
            say("result closed, site " + std::to_string(site_) + " relit");
            if (keep_going) {
                diamonds_start_ = g->total_diamond_collected;
                phase_ = Phase::Cruise;
                driver_.clear();
            } else {
                phase_ = Phase::Done;
            }
        }
        break;
    }

    case Phase::Done:
        hold_still();
        break;
    }
}

} // namespace app
