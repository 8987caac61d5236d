// Gamepad rumble for the player's vehicle, asked of the app services (the desktop shakes the pads; headless
// runs only count the requests).
#include "game/gameplay/CityRumble.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "kit/VehicleController.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kKnockSeconds = 0.25f;
constexpr float kDrownStrength = 0.8f;
constexpr float kDrownSeconds = 0.7f;
constexpr double kQuietAfterKnock = 0.3; // one crash shakes once, not on every contact step
} // namespace

float PadRumble::knock_strength(float dv) const {
    if (dv <= knock_threshold) return 0.0f;
    // From a light shake at the threshold to full at a head-on stop from about 45 km/h.
    return std::clamp(0.25f + (dv - knock_threshold) / 10.0f, 0.25f, 1.0f);
}

void PadRumble::fixed_update() {
    game::GameManager* g = gm.get();
    engine::Transform* player = g ? g->Current_Player.get() : nullptr;
    const bool vibrate = game::Prefs::get_int(game::Prefs::kVibrationActive) == 0;
    if (!g || !g->PlayerIsInCar || !player || (!vibrate && !on_hard_knock)) {
        last_vehicle_ = nullptr;
        return;
    }
    engine::GameObject& car = player->game_object();
    auto* body = car.get_component<engine::Rigidbody>();
    if (!body) return;
    const engine::Vec3 v = body->velocity();
    auto* controller = car.get_component<kit::VehicleController>();
    const bool running = !controller || controller->motor_running();
    const double now = runtime().time().time;
    const engine::Vec3 at = player->position();
    // A respawn or a reset onto the wheels moves the vehicle by hand: its stop is no knock.
    const float step = runtime().time().fixed_delta_time;
    const bool placed = glm::length(at - last_position_) > glm::length(last_velocity_) * step * 2.0f + 1.0f;

    if (last_vehicle_ == &car && !placed) {
        if (motor_was_running_ && !running) {
            if (vibrate) engine::app_services().rumble(kDrownStrength, kDrownSeconds);
            quiet_until_ = now + kDrownSeconds;
        } else if (now >= quiet_until_) {
            const float dv = glm::length(v - last_velocity_);
            if (float s = knock_strength(dv); s > 0.0f) {
                if (vibrate) engine::app_services().rumble(s, kKnockSeconds);
                quiet_until_ = now + kQuietAfterKnock;
            }
            if (dv > hard_knock_threshold && on_hard_knock) on_hard_knock();
        }
    }
    last_vehicle_ = &car; // a switch or respawn starts afresh, so the jump is no knock
    last_velocity_ = v;
    last_position_ = at;
    motor_was_running_ = running;
}

} // namespace game
