// Gamepad rumble in the city: a knock when the player's vehicle hits something hard, a long shake when deep
// water kills its motor, only while the stored vibration switch is on; a hard knock is also told to whoever
// listens (the white screen flash), vibration on or off.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>

namespace game {
class GameManager;
}

namespace game {

class PadRumble final : public engine::Behaviour {
  public:
    engine::Ref<game::GameManager> gm;
    // A change of speed in one physics step above this (m/s) is a knock, not braking or a kerb.
    float knock_threshold = 2.5f;
    // A knock above this (m/s) is a hard one: it calls on_hard_knock (the screen flash), vibration on or off.
    float hard_knock_threshold = 6.0f;
    std::function<void()> on_hard_knock;

    // Strength (0..1) of the shake for a change of speed of dv m/s in one step; 0 below the threshold.
    float knock_strength(float dv) const;

    void fixed_update() override;

  private:
    engine::Object* last_vehicle_ = nullptr;
    engine::Vec3 last_velocity_{};
    engine::Vec3 last_position_{};
    bool motor_was_running_ = true;
    double quiet_until_ = 0.0;
};

} // namespace game
