// The HUD's driving inputs measured on the player's vehicle.
#include "game/gameplay/CityHudInputs.h"

#include "engine/audio/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/gameplay/Audio_Manager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/SoundBank.h"
#include "kit/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {

// Squared distance from p to the segment a-b on the ground plane, and the segment's direction.
float ground_distance_sq(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec2 pa(p.x - a.x, p.z - a.z), ab(b.x - a.x, b.z - a.z);
    const float len_sq = glm::dot(ab, ab);
    // Clamping t measures a point beyond an end to that end: with a (0,0), b (10,0) and p (13,4),
    // t drops from 1.3 to 1 and the result is 9 + 16 = 25. A segment of no length gives the
    // distance to a.
    const float t = len_sq > 0.0f ? std::clamp(glm::dot(pa, ab) / len_sq, 0.0f, 1.0f) : 0.0f;
    const Vec2 d = pa - ab * t;
    return glm::dot(d, d);
}

} // namespace

// The angle between the nose and the motion, from forward over ground speed: 30 of 60 km/h is 60
// degrees. Standing still or rolling backwards gives 0, and the clamp keeps rounding from pushing
// the ratio past what acos accepts.
float HudMeasures::slip_degrees(float forward_kmh, float ground_kmh) {
    if (ground_kmh <= 0.5f || forward_kmh <= 0.0f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(forward_kmh / ground_kmh, -1.0f, 1.0f)));
}

int HudMeasures::drift_amount(float slip, float ground_kmh) {
    if (ground_kmh < kDriftMinSpeed) return 0;
    return static_cast<int>(slip * ground_kmh / 2.0f);
}

bool HudMeasures::against_lane(const kit::LaneGraph& lanes, const Vec3& position, const Vec3& forward) {
    // Starting at the reach squared makes it the cut-off: a lane farther away never sets dir,
    // which then stays zero. The order of a lane's points gives its direction.
    float best = kLaneReach * kLaneReach;
    Vec2 dir(0.0f);
    for (const kit::Lane& lane : lanes.lanes)
        for (std::size_t i = 1; i < lane.points.size(); ++i) {
            const Vec3 &a = lane.points[i - 1], &b = lane.points[i];
            const float d = ground_distance_sq(position, a, b);
            if (d < best) {
                best = d;
                dir = Vec2(b.x - a.x, b.z - a.z);
            }
        }
    const Vec2 heading(forward.x, forward.z);
    // A zero vector cannot be normalised. This covers no lane in reach and a vehicle pointing
    // straight up or down.
    if (glm::dot(dir, dir) <= 0.0f || glm::dot(heading, heading) <= 0.0f) return false;
    // A cosine below -0.5 means more than 120 degrees off the nearest lane, so crossing it at a
    // right angle does not count.
    return glm::dot(glm::normalize(dir), glm::normalize(heading)) < -0.5f;
}

bool HudMeasures::on_road(const std::vector<kit::MapSegment>& roads, const Vec3& position) {
    for (const kit::MapSegment& r : roads) {
        const float reach = r.width * 0.5f + kRoadShoulder;
        if (ground_distance_sq(position, r.a, r.b) <= reach * reach) return true;
    }
    return false;
}

bool HudMeasures::hard_braking(float forward_kmh, float throttle, float brake, bool handbrake) {
    return forward_kmh > kBrakeMinSpeed && (brake >= 0.5f || handbrake || throttle <= -0.5f);
}

void HudInputs::update() {
    game::GameUI* ui = hud.get();
    if (!ui) return;
    const float dt = runtime().time().delta_time;
    game::GameManager* gm = game::GameManager::Instance.get();
    Transform* car = gm && gm->PlayerIsInCar ? gm->Current_Player.get() : nullptr;
    auto* vc = car ? car->game_object().get_component<kit::VehicleController>() : nullptr;

    // Set before the vehicle check so that it also follows the game while the player is on foot.
    ui->gameFinished = ui->gameRest || game::is_active(refuel_panel);

    // On foot the wrong-way timers start afresh, so the next drive must build up its full delay
    // before warning.
    if (!vc) {
        ui->driftAmount = 0;
        ui->carBrakeWarning = false;
        ui->carPenalty = false;
        wrong_way_ = false;
        wrong_for_ = right_for_ = 0.0f;
        ui->carWrongWay = false;
        return;
    }
    const float ground = vc->speed_kmh(), forward = vc->forward_speed_kmh();
    int wheels_down = 0;
    for (int i = 0; i < vc->wheel_count(); ++i)
        wheels_down += vc->wheel_on_ground(i) ? 1 : 0;
    // With fewer than two wheels down the vehicle is in the air or tipped over, and its slip earns
    // no drift.
    ui->driftAmount =
        wheels_down >= 2 ? HudMeasures::drift_amount(HudMeasures::slip_degrees(forward, ground), ground) : 0;

    // Time frozen (dt 0) keeps the warning as it was.
    const bool against = forward > HudMeasures::kWrongWayMinSpeed && lanes &&
                         HudMeasures::against_lane(*lanes, car->position(), car->forward());
    // One timer is cleared whenever the other runs, so a brief change of heading neither raises
    // nor drops the warning; between the two delays the flag holds.
    if (dt > 0.0f) {
        wrong_for_ = against ? wrong_for_ + dt : 0.0f;
        right_for_ = against ? 0.0f : right_for_ + dt;
        if (wrong_for_ >= HudMeasures::kWrongWayOnSeconds) wrong_way_ = true;
        if (right_for_ >= HudMeasures::kWrongWayOffSeconds) wrong_way_ = false;
    }
    ui->carWrongWay = wrong_way_;

    ui->carBrakeWarning = HudMeasures::hard_braking(forward, vc->throttle(), vc->brake(), vc->handbrake());
    // An up.y below 0.3 is a tilt of more than about 72 degrees, and it brings the penalty at any
    // speed.
    const bool upset = car->up().y < 0.3f;
    ui->carPenalty =
        upset || (ground > HudMeasures::kPenaltyMinSpeed && !HudMeasures::on_road(roads, car->position()));

    // A banked drift chimes, a little differently each time.
    if (ui->totalDriftCoins > banked_)
        if (game::Audio_Manager* sfx = game::Audio_Manager::instance.get())
            sfx->RandomizeSfx({sound_bank().chime});
    // Follows the total down as well as up, so after it is reset the next coins chime again.
    banked_ = ui->totalDriftCoins;
}

void WarningPulse::on_enable() {
    shown_for_ = 0.0f;
    if (auto* g = game_object().get_component<UiGroup>()) g->alpha = 0.0f;
}

void WarningPulse::update() {
    // Unscaled time keeps the pulse moving while the game's time is frozen.
    shown_for_ += runtime().time().unscaled_delta_time;
    auto* g = game_object().get_component<UiGroup>();
    if (!g) return;
    const float in = std::min(1.0f, shown_for_ / 0.25f);
    // After a quarter-second fade in, alpha swings between 0.6 and 1.0 about once a second.
    g->alpha = in * (0.8f + 0.2f * std::cos(shown_for_ * 6.0f));
}

} // namespace game

namespace game {

void LabelPop::update() {
    Animator* a = animator.get();
    auto* text = game_object().get_component<Text>();
    if (!a || !text) return;
    // The size is kept once, with 0 meaning not yet read; scaling the current size each frame
    // would make the swell pile up.
    if (base_size_ == 0.0f) base_size_ = text->font_size;
    // The swell falls from 1 to 0 over 0.3 s: a size of 20 starts at 30, is 25 at 0.15 s and 20
    // again from 0.3 s.
    const float swell = a->state_changed() > 0 ? std::max(0.0f, 1.0f - a->state_time() / 0.3f) : 0.0f;
    text->font_size = base_size_ * (1.0f + 0.5f * swell);
}

void MeterBackdrop::update() {
    Image* w = wheel.get();
    auto* img = game_object().get_component<Image>();
    // Without a wheel the fill counts as 0, which hides the backdrop.
    if (img) img->color.a = alpha_for(w ? w->fill_amount : 0.0f, alpha);
}

float MeterBackdrop::alpha_for(float fill, float full_alpha) {
    constexpr float kWhole = 0.6f;
    // Alpha grows with the fill and is whole from 0.6 on: a fill of 0.3 gives half of full_alpha.
    return full_alpha * std::clamp(fill / kWhole, 0.0f, 1.0f);
}

void MatchAlpha::update() {
    Image* img = image.get();
    auto* text = game_object().get_component<Text>();
    if (img && text) text->color.a = img->color.a;
}

} // namespace game
