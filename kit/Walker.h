// The first-person walking character: a capsule that walks with W/A/S/D (or the arrow keys) and turns with
// the pointer. Disabled, it neither moves nor reads input.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace kit {

class Walker : public engine::Behaviour {
public:
    float walk_speed = 4.0f;     // m/s
    float run_speed = 7.0f;      // with shift
    float turn_degrees_per_pixel = 0.15f;
    float height = 1.8f;
    float radius = 0.35f;

    // Inputs the headless runner and touch controls set; keys and pointer add to them.
    void set_move(float forward, float strafe) { move_fwd_ = forward; move_side_ = strafe; }
    void set_turn(float yaw_degrees_per_second) { turn_rate_ = yaw_degrees_per_second; }
    float yaw() const { return yaw_; }
    void set_yaw(float deg);

    void awake() override;
    void fixed_update() override;
    void update() override;
    void on_disable() override;

private:
    float move_fwd_ = 0.0f, move_side_ = 0.0f, turn_rate_ = 0.0f;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
};

} // namespace kit
