// The mission bot: pure pursuit along the mission's lane points, a speed controller that slows for corners,
// traffic and the end of the route, backing out (longer each time at the same spot) when stuck, driving round
// a body that stays in its way, and the siren on while a mission runs.
#include "app/runner/MissionPilot.h"

#include "app/runner/BotInput.h"

#include "app/runner/LaneDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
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

// Metres left of the lane's centre the vehicle keeps with its siren on.
constexpr float kSirenKeepLeft = 1.1f;
// Seconds standing behind a body before driving round it.
constexpr float kWaitBehindBody = 5.0f;

} // namespace

void MissionPilot::say(const std::string& line) {
    if (on_event) on_event(line);
}

void MissionPilot::want_siren(bool on) {
    // As a player switches it, with its button on the HUD: pressed when it is not as wanted.
    game::GameManager* g = game::GameManager::Instance.get();
    if (g && g->Start_Seiran != on && press("PoliceLight")) say(on ? "siren on" : "siren off");
}

void MissionPilot::use_route(const std::vector<Vec3>& route) {
    route_ = route;
    next_ = 0;
    stuck_time_ = reverse_time_ = blocked_time_ = pass_time_ = no_progress_ = 0.0f;
    stuck_repeats_ = 0;
    best_remaining_ = std::numeric_limits<float>::max();
}

void MissionPilot::hold() {
    no_progress_ = 0.0f;
    if (auto* vc = controller()) vc->set_input(0.0f, 0.0f, 1.0f, true);
}

void MissionPilot::back_out(const Vec3& at, bool go_round) {
    const bool same_place = stuck_repeats_ > 0 && glm::length(flat(at - last_stuck_)) < 8.0f;
    stuck_repeats_ = same_place ? stuck_repeats_ + 1 : 1;
    last_stuck_ = at;
    reverse_time_ = std::min(1.6f * float(stuck_repeats_), 5.0f);
    if (go_round || same_place) {
        pass_time_ = 8.0f;
        pass_side_ = same_place && stuck_repeats_ % 2 == 0 ? -1.0f : 1.0f;
    }
    stuck_time_ = blocked_time_ = 0.0f;
}

void MissionPilot::find_place_on_route() {
    Transform* t = car();
    if (!t || route_.empty()) return;
    // Near where it was on the route only: the laps of a loop pass the same corners again.
    const std::size_t from = next_ > 80 ? next_ - 80 : 0, to = std::min(next_ + 10, route_.size() - 1);
    std::size_t best = next_;
    float best_d = std::numeric_limits<float>::max();
    for (std::size_t i = from; i <= to; ++i) {
        const float d = glm::length(flat(route_[i] - t->position()));
        if (d <= best_d) {
            best_d = d;
            best = i;
        }
    }
    next_ = best;
    best_remaining_ = std::numeric_limits<float>::max();
    reverse_time_ = pass_time_ = 0.0f;
    stuck_repeats_ = 0;
}

float MissionPilot::follow(float cruise_kmh, float speed_cap_kmh) {
    Transform* t = car();
    kit::VehicleController* vc = controller();
    if (!t || !vc || route_.empty()) return 0.0f;
    const float dt = runtime().time().delta_time;
    Vec3 p = t->position();
    Vec3 f = heading(*t);
    // On a long leg the look-ahead point lies 9 m along it from the point nearest the vehicle, so a long
    // straight after a corner pulls the vehicle back onto its lane instead of aiming at its far end.
    const RouteAim aim = aim_along(route_, next_, p, f, 9.0f, true);
    const float remaining = aim.remaining;

    // Knocked onto its side or roof, or getting nowhere for long whatever it tries: a player would press the
    // button that puts the vehicle back on its wheels (missions with checkpoints swap it for the way back to
    // the last checkpoint).
    upset_time_ = t->up().y < 0.5f ? upset_time_ + dt : 0.0f;
    if (remaining < best_remaining_ - 3.0f || !wants_to_drive_) {
        best_remaining_ = std::min(best_remaining_, remaining);
        no_progress_ = 0.0f;
    } else {
        no_progress_ += dt;
    }
    // Wedged somewhere off the road: the game offers to put the vehicle back on it.
    if (no_progress_ > 12.0f && press("back_to_road")) {
        say("back to the road");
        find_place_on_route();
        no_progress_ = 0.0f;
        best_remaining_ = std::numeric_limits<float>::max();
    }
    if (upset_time_ > 1.5f || no_progress_ > 25.0f) {
        if (press("ResetPlayerCar")) {
            say("upright pressed");
        } else if (press("ResetPointButton")) {
            say("back to the checkpoint");
            find_place_on_route();
        }
        upset_time_ = no_progress_ = 0.0f;
        best_remaining_ = std::numeric_limits<float>::max();
    }

    if (reverse_time_ > 0.0f) {
        reverse_time_ -= dt;
        vc->set_input(-0.8f, -vc->steer(), 0.0f);
        return std::numeric_limits<float>::max();
    }

    // With the siren on the traffic ahead pulls over to the kerb: keep a little left of the lane to pass it.
    const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), f));
    Vec3 aim_at = aim.look;
    game::GameManager* gm = game::GameManager::Instance.get();
    if (gm && gm->Start_Seiran) aim_at -= right * kSirenKeepLeft;
    if (pass_time_ > 0.0f) {
        pass_time_ -= dt;
        aim_at = aim.look - right * (4.5f * pass_side_);
    }
    float angle = delta_angle(yaw_of(f), yaw_of(flat(aim_at - p)));
    float steer = clamp(angle / 28.0f, -1.0f, 1.0f);
    float target = std::min(cruise_kmh, speed_cap_kmh);
    if (pass_time_ > 0.0f) target = std::min(target, 20.0f);
    target = corner_speed(route_, next_, p, f, angle, target);
    target = std::min(target, 4.0f + remaining * 1.3f);
    bool body_close = false;
    // Looking where it goes: turning, half way between its heading and the aim.
    const Vec3 to_aim = flat(aim_at - p);
    const Vec3 path = glm::length(to_aim) > 0.1f ? f + glm::normalize(to_aim) : f;
    if (auto d = body_ahead(scene(), *t, path, 16.0f)) {
        target = std::min(target, *d < 7.0f ? 0.0f : (*d - 6.0f) * 2.5f);
        body_close = *d < 7.0f;
    }
    wants_to_drive_ = target > 4.0f || body_close;
    float v = vc->speed_kmh();
    auto [throttle, brake] = pedals_for(v, target);
    if (target <= 0.5f) {
        throttle = 0.0f;
        brake = 1.0f;
    }
    vc->set_input(throttle, steer, brake);

    // Pressing on and not moving: back out. Standing behind a body that does not move on (a car parked in
    // the lane, a queue that does not clear) counts too, only later: then it drives round it.
    stuck_time_ = target > 4.0f && v < 1.5f ? stuck_time_ + dt : 0.0f;
    blocked_time_ = body_close && v < 1.5f ? blocked_time_ + dt : 0.0f;
    if (stuck_time_ > 3.0f)
        back_out(p, false);
    else if (blocked_time_ > kWaitBehindBody)
        back_out(p, true);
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
        // Driving to a mission and through it in an emergency vehicle, the bot runs with its siren on, as a
        // player in a hurry would: the traffic ahead makes way, and cars wait at the crossings it heads for.
        if (shown(mps->MisisonPanels.at(static_cast<std::size_t>(mission - 1)))) {
            say("start ring of mission " + k + " reached: " + m.title);
            hold();
            to(Phase::Intro);
            break;
        }
        want_siren(true); // on the way to a mission, in a hurry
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
        want_siren(true);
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
            to(Phase::SirenOff);
        }
        break;

    case Phase::SirenOff:
        // The emergency over, the siren goes off with the controls back (the HUD's button shows again).
        hold();
        want_siren(false);
        if (!gm->Start_Seiran || phase_time_ > 5.0f) to(Phase::Done);
        break;

    case Phase::Done:
    case Phase::Failed:
        hold();
        want_siren(false);
        break;
    }
}

} // namespace app
