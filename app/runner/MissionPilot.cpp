// The mission bot: pure pursuit along the mission's lane points, a speed controller that slows for corners,
// traffic and the end of the route, and a short reverse when stuck.
#include "app/runner/MissionPilot.h"

#include "app/runner/BotInput.h"

#include "app/runner/LaneDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/StoryBehaviours.h"
#include "kit/VehicleController.h"
#include "scenes/StoryLayout.h"

#include <cmath>
#include <limits>

namespace app {

using namespace engine;

namespace {

using bot::car;
using bot::controller;
using bot::press;
using bot::shown;

Vec3 flat(Vec3 v) {
    return Vec3(v.x, 0, v.z);
}

Vec3 heading(const Transform& t) {
    Vec3 f = flat(t.forward());
    return glm::length(f) > 0 ? glm::normalize(f) : kForward;
}

} // namespace

void MissionPilot::say(const std::string& line) {
    if (on_event) on_event(line);
}

void MissionPilot::use_route(const std::vector<Vec3>& route) {
    route_ = route;
    next_ = 0;
    stuck_time_ = reverse_time_ = still_time_ = 0.0f;
}

void MissionPilot::hold() {
    still_time_ = 0.0f;
    if (auto* vc = controller()) vc->set_input(0.0f, 0.0f, 1.0f, true);
}

float MissionPilot::follow(float cruise_kmh, float speed_cap_kmh) {
    Transform* t = car();
    kit::VehicleController* vc = controller();
    if (!t || !vc || route_.empty()) return 0.0f;
    const float dt = runtime().time().delta_time;
    // Knocked onto its side or roof, or beached where backing up does not help: a player would press the
    // button that puts the vehicle back on its wheels.
    upset_time_ = t->up().y < 0.5f ? upset_time_ + dt : 0.0f;
    if (glm::length(t->position() - still_at_) > 1.0f || !wants_to_drive_) {
        still_at_ = t->position();
        still_time_ = 0.0f;
    } else {
        still_time_ += dt;
    }
    if (upset_time_ > 1.5f || still_time_ > 8.0f) {
        // Missions with checkpoints swap the upright button for the way back to the last checkpoint.
        if (press("ResetPlayerCar"))
            say("upright pressed");
        else if (press("ResetPointButton"))
            say("back to the checkpoint");
        upset_time_ = still_time_ = 0.0f;
    }
    if (reverse_time_ > 0.0f) {
        reverse_time_ -= dt;
        vc->set_input(-0.8f, -vc->steer(), 0.0f);
        return std::numeric_limits<float>::max();
    }
    Vec3 p = t->position();
    Vec3 f = heading(*t);
    // On a long leg the look-ahead point lies 9 m along it from the point nearest the vehicle, so a long
    // straight after a corner pulls the vehicle back onto its lane instead of aiming at its far end.
    const RouteAim aim = aim_along(route_, next_, p, f, 9.0f, true);
    const Vec3 look = aim.look;
    const float remaining = aim.remaining;

    float angle = delta_angle(yaw_of(f), yaw_of(flat(look - p)));
    float steer = clamp(angle / 28.0f, -1.0f, 1.0f);
    float target = std::min(cruise_kmh, speed_cap_kmh);
    target = corner_speed(route_, next_, p, f, angle, target);
    target = std::min(target, 4.0f + remaining * 1.3f);
    if (auto* world = scene().find_system<PhysicsWorld>()) {
        const Collider* own = t->game_object().get_component<Collider>();
        if (auto hit = world->raycast(p + Vec3(0, 0.8f, 0) + f * 2.5f, f, 16.0f, false, own))
            if (hit->collider->attached_rigidbody())
                target = std::min(target, hit->distance < 7.0f ? 0.0f : (hit->distance - 6.0f) * 2.5f);
    }
    wants_to_drive_ = target > 4.0f;
    float v = vc->speed_kmh();
    auto [throttle, brake] = pedals_for(v, target);
    if (target <= 0.5f) {
        throttle = 0.0f;
        brake = 1.0f;
    }
    vc->set_input(throttle, steer, brake);
    if (target > 4.0f && v < 1.5f)
        stuck_time_ += dt;
    else
        stuck_time_ = 0.0f;
    if (stuck_time_ > 3.0f) {
        stuck_time_ = 0.0f;
        reverse_time_ = 1.6f;
    }
    return remaining;
}

void MissionPilot::update() {
    const float dt = runtime().time().delta_time;
    phase_time_ += dt;
    game::GameManager* gm = game::GameManager::Instance.get();
    game::Mission_Manager* mm = game::Mission_Manager::instance.get();
    game::Mission_Panel_system* mps = game::Mission_Panel_system::instance.get();
    if (!gm || !mm || !mps || mission < 1 || mission > 6) return;
    const scenes::StoryLayout& L = scenes::story_layout();
    const scenes::StoryMission& m = L.mission(mission);
    const std::string k = std::to_string(mission);
    auto to = [&](Phase p) {
        phase_ = p;
        phase_time_ = 0.0f;
    };

    // This bot plays the story: a call that rings is declined, so the rings stay open.
    for (const char* decline : {"declineCall", "declineCall2"})
        if (Selectable* c = ui::find_control(decline); c && c->game_object().active_in_hierarchy()) {
            c->press();
            say("call declined");
        }

    switch (phase_) {
    case Phase::Garage:
        if (shown(mps->MisisonPanels.at(static_cast<std::size_t>(mission - 1)))) {
            to(Phase::Intro); // already in the start ring (a restart brings the vehicle back there)
            break;
        }
        if (shown(gm->Garage_Canvus) && press("Car1")) {
            say("garage: fire engine picked");
            use_route(m.approach);
            to(Phase::Approach);
        }
        break;

    case Phase::Approach:
        if (shown(mps->MisisonPanels.at(static_cast<std::size_t>(mission - 1)))) {
            say("start ring of mission " + k + " reached: " + m.title);
            hold();
            to(Phase::Intro);
            break;
        }
        // At the ring with no intro: it was shut while the vehicle rolled in (a call rang), so back out of it
        // and drive in again.
        if (follow(45.0f) < 1.0f && phase_time_ > 4.0f && reverse_time_ <= 0.0f) {
            say("ring shut: backing out");
            reverse_time_ = 3.5f;
            next_ = route_.size() > 3 ? route_.size() - 3 : 0;
            phase_time_ = 0.0f;
        }
        break;

    case Phase::Intro:
        hold();
        if (phase_time_ > 1.5f && press("Misison" + k + "GO")) {
            say("GO pressed");
            use_route(mission == 4 ? std::vector<Vec3>() : m.route);
            if (mission == 4) // laps of the getaway's loop
                for (int lap = 0; lap < 4; ++lap)
                    route_.insert(route_.end(), L.getaway_loop.begin() + (lap ? 1 : 0), L.getaway_loop.end());
            to(Phase::Run);
        }
        break;

    case Phase::Run: {
        if (shown(mps->Mission_completed_panel)) {
            say("mission " + k + " complete: score " + std::to_string(mm->Total_Coins));
            hold();
            to(finish_on_result ? Phase::Done : Phase::Result);
            break;
        }
        if (shown(mps->Mission_Fail_Panel)) {
            say("mission " + k + " failed");
            hold();
            to(Phase::Failed);
            break;
        }
        if (idle_after_go) {
            hold();
            break;
        }
        float cap = 1000.0f;
        if (mission == 2 && !shown(mm->Mission2FinalPoint)) {
            // Wait short of the finish ring until the helicopter has landed beside it.
            Transform* t = car();
            if (t && distance(flat(t->position()), flat(L.finish2)) < 22.0f) cap = 0.0f;
        }
        if (mission == 4) {
            // Stay about 12 m behind the getaway car: inside its arrest zone, which fills the bar.
            GameObject* g = scene().find("Mission4Getaway");
            Transform* t = car();
            if (g && t) {
                auto* driver = g->get_component<game::GetawayDriver>();
                float v = driver && !driver->stopped() ? driver->speed * 3.6f : 0.0f;
                float gap = distance(flat(t->position()), flat(g->transform().position()));
                cap = clamp(v + (gap - 12.0f) * 3.0f, 0.0f, 50.0f);
            }
        }
        follow(mission == 1 ? 65.0f : 45.0f, cap); // the timed run is driven hard
        break;
    }

    case Phase::Result:
        hold();
        if (phase_time_ > 1.0f && press("MissionComplete")) {
            say("continue: controls back");
            to(Phase::Done);
        }
        break;

    case Phase::Done:
    case Phase::Failed:
        hold();
        break;
    }
}

} // namespace app
