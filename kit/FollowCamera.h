// A chase camera behind the current vehicle: it trails smoothly at a distance and height, and pulls in
// where a building stands between it and the vehicle.
//
// It moves in the late hooks by frame time, so it holds still while time is frozen. Smoothing is the same
// at any frame rate (a step of 1 - exp(-smoothing * dt)). When a solid collider outside the target's own
// hierarchy cuts the line from the look point to the camera, the camera jumps in to wall_margin before it
// instead of gliding through; where that would leave less than min_distance to the look point, it rises
// along the wall's face to min_distance instead of entering the wall. Triggers never pull it in.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace kit {

class FollowCamera : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;
    float distance = 9.0f;
    float height = 3.5f;
    float look_height = 1.2f;
    float position_smoothing = 6.0f; // per second
    float rotation_smoothing = 8.0f;
    float min_distance = 2.0f;
    float wall_margin = 0.3f; // kept between the camera and a wall it pulled in for
    // Distance and height are scaled by the zoom, which the mouse wheel changes by zoom_per_notch a notch.
    float zoom = 1.0f;
    float min_zoom = 0.5f, max_zoom = 2.5f;
    float zoom_per_notch = 0.1f;

    // Jumps behind the target at once, e.g. after a respawn.
    void snap();
    void late_update() override;
    void on_enable() override { snap(); }

    // Where the camera wants to be this frame (after pulling in for walls) and whether a wall cut it short.
    engine::Vec3 desired_position() const;
    engine::Vec3 look_point() const;
    bool occluded() const { return occluded_; }

  private:
    engine::Vec3 desired(bool& occluded) const;
    bool occluded_ = false;
};

} // namespace kit
