// Gamepad rumble in the city: a knock when the player's vehicle hits something hard, a long shake when deep
// water kills its motor, only while the stored vibration switch is on; and a white screen flash on a hard
// knock.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Scene;
}
namespace game {
class FlashCamera;
class GameManager;
} // namespace game

namespace scenes {

class PadRumble final : public engine::Behaviour {
  public:
    engine::Ref<game::GameManager> gm;
    // A change of speed in one physics step above this (m/s) is a knock, not braking or a kerb.
    float knock_threshold = 2.5f;
    // A knock above this (m/s) is a hard one: it flashes the screen white, vibration on or off.
    engine::Ref<game::FlashCamera> flash;
    float flash_threshold = 6.0f;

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

// Puts the rumble on the built city level.
void add_city_rumble(engine::Scene& s);

} // namespace scenes
