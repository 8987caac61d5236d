// A chase camera behind the current vehicle: it trails smoothly at a distance and height, and pulls in
// where a building stands between it and the vehicle.
#pragma once

#include "engine/core/Behaviour.h"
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

    // Jumps behind the target at once, e.g. after a respawn.
    void snap();
    void late_update() override;
    void on_enable() override { snap(); }
};

} // namespace kit
