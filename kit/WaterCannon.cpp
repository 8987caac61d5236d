// Nozzle angles follow player input or an aim point; the nozzle's local rotation is set from them each frame.
#include "kit/WaterCannon.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace kit {

using namespace engine;

float WaterCannon::elevation_for(float d, float h, float v, float g) {
    if (g <= 0.0f) return glm::degrees(std::atan2(h, std::max(d, 0.01f)));
    float v2 = v * v;
    float disc = v2 * v2 - g * (g * d * d + 2.0f * h * v2);
    if (disc < 0.0f) return 45.0f; // out of reach: the farthest throw
    float t = (v2 - std::sqrt(disc)) / (g * std::max(d, 0.01f));
    return glm::degrees(std::atan(t));
}

void WaterCannon::aim_at(const Vec3& p) {
    Transform& t = transform();
    Transform* base = t.parent();
    Vec3 origin = t.position();
    Vec3 local = base ? Vec3(glm::inverse(base->rotation()) * (p - origin)) : (p - origin);
    target_yaw_ = clamp(yaw_of(local), -max_yaw, max_yaw);
    float d = std::sqrt(local.x * local.x + local.z * local.z);
    target_pitch_ =
        clamp(elevation_for(d, local.y, muzzle_speed, 9.81f * gravity_scale), min_pitch, max_pitch);
    aiming_ = true;
}

bool WaterCannon::on_target(float tol) const {
    return std::fabs(yaw_ - target_yaw_) <= tol && std::fabs(pitch_ - target_pitch_) <= tol;
}

void WaterCannon::update() {
    float dt = runtime().time().delta_time;
    if (!aiming_) {
        target_yaw_ = clamp(target_yaw_ + yaw_input_ * turn_speed * dt, -max_yaw, max_yaw);
        target_pitch_ = clamp(target_pitch_ + pitch_input_ * turn_speed * 0.5f * dt, min_pitch, max_pitch);
    }
    yaw_ = move_towards(yaw_, target_yaw_, turn_speed * dt);
    pitch_ = move_towards(pitch_, target_pitch_, turn_speed * dt);
    apply();
}

void WaterCannon::apply() {
    // Up is a negative rotation about x in our convention.
    transform().set_local_rotation(quat_from_euler({-pitch_, yaw_, 0.0f}));
}

} // namespace kit
