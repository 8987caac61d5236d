// The roof-mounted water cannon of the fire engine: a nozzle that turns left and right and tilts up and down
// relative to the vehicle, by player input or by aiming at a point. The water itself is the particle system
// on the nozzle's object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace kit {

class WaterCannon : public engine::Behaviour {
  public:
    float max_yaw = 150.0f;  // degrees either side of straight ahead
    float min_pitch = -5.0f; // degrees, negative aims below the horizon
    float max_pitch = 40.0f;
    float turn_speed = 90.0f;    // degrees per second
    float muzzle_speed = 25.0f;  // of the water, for aiming; the particle system's start speed
    float gravity_scale = 0.35f; // of the water particles, for aiming

    // Player input: -1..1 for turning (right positive) and tilting (up positive); held until changed.
    void set_turn_input(float yaw, float pitch) {
        yaw_input_ = yaw;
        pitch_input_ = pitch;
        aiming_ = false;
    }
    // Turns towards the angles that put the water's arc on a world point (range permitting).
    void aim_at(const engine::Vec3& world_point);
    void stop_aiming() { aiming_ = false; }
    bool on_target(float tolerance_degrees = 2.0f) const;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    float target_yaw() const { return target_yaw_; }
    float target_pitch() const { return target_pitch_; }
    // The elevation (degrees, up positive) that lands water at horizontal distance d and height h above the
    // nozzle; the flatter of the two arcs, or the best reach when out of range.
    static float elevation_for(float d, float h, float speed, float gravity);

    void update() override;

  private:
    void apply();
    float yaw_ = 0.0f, pitch_ = 8.0f;
    float target_yaw_ = 0.0f, target_pitch_ = 8.0f;
    float yaw_input_ = 0.0f, pitch_input_ = 0.0f;
    bool aiming_ = false;
};

} // namespace kit
