// The first-person walking character: a capsule that walks with W/A/S/D (or the arrow keys) and turns with
// the pointer. Disabled, it neither moves nor reads input.
//
// The capsule is kinematic: each physics step the walker moves itself, stopping at walls with ray casts at
// knee and chest height and standing on whatever a downward ray finds (it falls with gravity when nothing is
// below). Without a physics world it walks on the plane of its current height. The pointer turns it only
// while the right mouse button is held, so a desktop player can still click the UI; touch controls and the
// headless runner use set_turn instead.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace kit {

class Walker : public engine::Behaviour {
  public:
    float walk_speed = 4.0f; // m/s
    float run_speed = 7.0f;  // with shift
    float turn_degrees_per_pixel = 0.15f;
    float stick_look_degrees_per_second = 120.0f; // a gamepad's right stick at full tilt
    float height = 1.8f;
    float radius = 0.35f;
    float step_height = 0.4f; // ledges up to this height are stepped onto
    float gravity = 9.81f;    // m/s^2 while nothing is below the feet
    // The first-person camera (a child); the pointer's vertical movement pitches it. Optional.
    engine::Ref<engine::Transform> head;

    // Inputs the headless runner and touch controls set; keys and pointer add to them.
    void set_move(float forward, float strafe) {
        move_fwd_ = forward;
        move_side_ = strafe;
    }
    void set_turn(float yaw_degrees_per_second) { turn_rate_ = yaw_degrees_per_second; }
    float yaw() const { return yaw_; }
    void set_yaw(float deg);
    float pitch() const { return pitch_; }
    bool grounded() const { return grounded_; }

    // Adds a capsule collider and a kinematic body when the object has none, and takes its yaw.
    void awake() override;
    void fixed_update() override;
    void update() override;
    void on_disable() override;

  private:
    void place(const engine::Vec3& p);

    float move_fwd_ = 0.0f, move_side_ = 0.0f, turn_rate_ = 0.0f;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float fall_speed_ = 0.0f;
    bool grounded_ = false;
};

} // namespace kit
