// The minimap's view around its target: position, heading and the north-up world-to-map mapping.
#include "kit/Minimap.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace kit {

Vec3 Minimap::target_position() const {
    const GameObject* t = target.get();
    return t ? t->transform().position() : Vec3(0.0f);
}

float Minimap::target_heading() const {
    const GameObject* t = target.get();
    if (!t) return 0.0f;
    Vec3 f = t->transform().forward();
    // Facing straight up or down leaves no ground direction to take a yaw from, so the Euler angle
    // stands in.
    if (std::fabs(f.x) + std::fabs(f.z) < 1e-5f) return repeat(t->transform().euler_angles().y, 360.0f);
    return repeat(yaw_of(f), 360.0f);
}

Vec2 Minimap::to_map(const Vec3& world) const {
    Vec3 d = world - target_position();
    // The full width of the view: radius 120 gives 240, so a point 60 m east lands at x = 0.75.
    // The floor also prevents division by zero.
    float span = 2.0f * std::max(1.0f, view_radius);
    return Vec2(0.5f + d.x / span, 0.5f + d.z / span);
}

bool Minimap::on_map(const Vec3& world) const {
    Vec2 m = to_map(world);
    // Edges count as on the map, and the area is square, so corners reach beyond view_radius.
    return m.x >= 0.0f && m.x <= 1.0f && m.y >= 0.0f && m.y <= 1.0f;
}

} // namespace kit
