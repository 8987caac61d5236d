// The chase camera: desired spot behind the target, wall pull-in by ray cast, frame-rate independent easing.
#include "kit/FollowCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace kit {

namespace {

// How far along the ray the point leaves the box (0 when it starts outside and never enters).
float exit_distance(const Vec3& origin, const Vec3& dir, const Vec3& lo, const Vec3& hi) {
    float t_exit = 1e30f;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(dir[a]) < 1e-8f) {
            if (origin[a] < lo[a] || origin[a] > hi[a]) return 0.0f;
            continue;
        }
        float t1 = (lo[a] - origin[a]) / dir[a], t2 = (hi[a] - origin[a]) / dir[a];
        t_exit = std::min(t_exit, std::max(t1, t2));
    }
    return t_exit > 0.0f && t_exit < 1e30f ? t_exit : 0.0f;
}

} // namespace

Vec3 FollowCamera::look_point() const {
    const Transform* t = target.get();
    return t ? t->position() + kUp * look_height : transform().position();
}

Vec3 FollowCamera::desired(bool& occluded) const {
    occluded = false;
    Transform* t = target.get();
    if (!t) return transform().position();
    // Trail along the ground heading, so a vehicle pitching over a kerb does not swing the camera.
    // Nose straight down or up: trail along its roof instead.
    const Vec3 fwd = ground_direction(t->forward(), t->rotation() * kUp);
    Vec3 want = t->position() - fwd * (distance * zoom) + kUp * (height * zoom);

    const PhysicsWorld* world = scene().find_system<PhysicsWorld>();
    if (!world) return want;
    Vec3 look = look_point();
    Vec3 to = want - look;
    float full = glm::length(to);
    if (full < 1e-4f) return want;
    Vec3 dir = to / full;
    const Transform& root = t->root();
    const Collider* body = root.game_object().get_component_in_children<Collider>();
    Vec3 origin = look;
    float travelled = 0.0f;
    for (int i = 0; i < 8 && travelled < full; ++i) {
        auto hit = world->raycast(origin, dir, full - travelled, false, body);
        if (!hit || !hit->collider) break;
        if (hit->collider->transform().is_child_of(root)) {
            // The vehicle's own parts do not block the view: go on from where the ray leaves the part.
            float skip = exit_distance(origin, dir, hit->collider->bounds_min(), hit->collider->bounds_max());
            skip = std::max(skip, hit->distance) + 0.01f;
            origin += dir * skip;
            travelled += skip;
            continue;
        }
        occluded = true;
        float d = std::max(0.0f, travelled + hit->distance - wall_margin);
        if (d >= min_distance) return look + dir * d;
        // No room for min_distance before the wall: rise along the wall's face instead of entering it,
        // just far enough to keep min_distance from the look point.
        float up = glm::dot(dir, kUp);
        float rise =
            -d * up + std::sqrt(std::max(0.0f, d * d * up * up - d * d + min_distance * min_distance));
        return look + dir * d + kUp * rise;
    }
    return want;
}

Vec3 FollowCamera::desired_position() const {
    bool o = false;
    return desired(o);
}

void FollowCamera::snap() {
    if (!target) return;
    Vec3 p = desired(occluded_);
    transform().set_position_and_rotation(p, look_rotation(look_point() - p));
}

void FollowCamera::late_update() {
    // The mouse wheel (away from the player) pulls the camera in, towards the player lets it out.
    if (float wheel = runtime().input().scroll_delta(); wheel != 0.0f)
        zoom = std::clamp(zoom * std::pow(1.0f - zoom_per_notch, wheel), min_zoom, max_zoom);
    if (!target) return;
    const float dt = runtime().time().delta_time;
    if (dt <= 0.0f) return; // time frozen: hold still
    Vec3 want = desired(occluded_);
    Vec3 p = transform().position();
    if (occluded_) {
        // Never glide through the wall: come in at once when the wall is nearer than the camera.
        Vec3 look = look_point();
        if (glm::length(want - look) < glm::length(p - look))
            p = want;
        else
            p = lerp(p, want, 1.0f - std::exp(-position_smoothing * dt));
    } else {
        p = lerp(p, want, 1.0f - std::exp(-position_smoothing * dt));
    }
    Quat aim = look_rotation(look_point() - p);
    Quat r = slerp(transform().rotation(), aim, 1.0f - std::exp(-rotation_smoothing * dt));
    transform().set_position_and_rotation(p, r);
}

} // namespace kit
