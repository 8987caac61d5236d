// Camera projections: pixels to rays and back, and the matrices the renderer uses.
#include "engine/looks/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Maps between pixels and world space through normalised coordinates that run from -1 to 1 across
// the view, with y up. The pixel mappings share one set of guarded screen measures, then scale by
// the orthographic size or by the tangent of half the field of view. Camera space looks along
// positive z, and only the view matrix flips it for OpenGL.
struct Frame {
    float w, h, aspect, tan_half;
};

Frame frame_of(const Camera& c) {
    Frame f;
    // At least one pixel each way, so neither the aspect nor the pixel mappings divide by zero.
    f.w = static_cast<float>(std::max(1, c.pixel_width));
    f.h = static_cast<float>(std::max(1, c.pixel_height));
    f.aspect = f.w / f.h;
    // The tangent of half the angle grows without bound towards 180 degrees and is zero at 0,
    // where projecting would divide by it.
    float fov = std::clamp(c.field_of_view, 0.01f, 179.0f);
    f.tan_half = std::tan(glm::radians(fov) * 0.5f);
    return f;
}

} // namespace

float Camera::aspect() const {
    return frame_of(*this).aspect;
}

Ray Camera::screen_point_to_ray(Vec2 px) const {
    Frame f = frame_of(*this);
    // On a 1280 pixel wide view, x = 960 gives 0.5, halfway from the centre to the right edge.
    float nx = 2.0f * px.x / f.w - 1.0f;
    float ny = 1.0f - 2.0f * px.y / f.h;
    Quat r = transform().rotation();
    Vec3 p = transform().position();
    Ray ray;
    if (orthographic) {
        Vec3 local(nx * orthographic_size * f.aspect, ny * orthographic_size, near_clip);
        ray.origin = p + r * local;
        ray.direction = glm::normalize(r * kForward);
    } else {
        Vec3 local(nx * f.tan_half * f.aspect, ny * f.tan_half, 1.0f);
        // local lies at depth 1, so scaling it by near_clip puts the origin on the near plane
        // without changing the ray's direction.
        ray.origin = p + r * (local * near_clip);
        ray.direction = glm::normalize(r * local);
    }
    return ray;
}

Vec3 Camera::world_to_screen_point(const Vec3& world) const {
    Frame f = frame_of(*this);
    // For a unit quaternion the conjugate is the inverse, so this takes the world offset into
    // camera space.
    Vec3 l = glm::conjugate(transform().rotation()) * (world - transform().position());
    float nx, ny;
    if (orthographic) {
        float s = std::max(orthographic_size, 1e-6f);
        nx = l.x / (s * f.aspect);
        ny = l.y / s;
    } else {
        // A point in the camera's own plane has no screen position; keep the numbers finite.
        float z = std::fabs(l.z) < 1e-6f ? std::copysign(1e-6f, l.z) : l.z;
        nx = l.x / (z * f.tan_half * f.aspect);
        ny = l.y / (z * f.tan_half);
    }
    // z is negative for a point behind the camera, whose perspective x and y still come out, but
    // mirrored.
    return {(nx + 1.0f) * 0.5f * f.w, (1.0f - ny) * 0.5f * f.h, l.z};
}

Vec3 Camera::screen_to_world_point(const Vec3& screen) const {
    Frame f = frame_of(*this);
    float nx = 2.0f * screen.x / f.w - 1.0f;
    float ny = 1.0f - 2.0f * screen.y / f.h;
    float z = screen.z;
    Vec3 local = orthographic ? Vec3(nx * orthographic_size * f.aspect, ny * orthographic_size, z)
                              : Vec3(nx * f.tan_half * f.aspect * z, ny * f.tan_half * z, z);
    return transform().position() + transform().rotation() * local;
}

Mat4 Camera::view_matrix() const {
    Mat4 flip = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    Mat4 rot = glm::mat4_cast(glm::conjugate(transform().rotation()));
    Mat4 move = glm::translate(Mat4(1.0f), -transform().position());
    // Applied right to left: move the camera to the origin, undo its rotation, then negate z.
    return flip * rot * move;
}

Mat4 Camera::projection_matrix() const {
    Frame f = frame_of(*this);
    float n = std::max(near_clip, 1e-4f);
    // Keeps the far plane beyond the near one, as equal planes would divide by zero in the
    // projection.
    float fa = std::max(far_clip, n + 1e-3f);
    if (orthographic) {
        float s = orthographic_size;
        return glm::ortho(-s * f.aspect, s * f.aspect, -s, s, n, fa);
    }
    return glm::perspective(glm::radians(std::clamp(field_of_view, 0.01f, 179.0f)), f.aspect, n, fa);
}

Camera* Camera::main() {
    Runtime* rt = Runtime::current_ptr();
    if (!rt) return nullptr;
    Camera* first = nullptr;
    for (Scene* s : {&rt->scene(), &rt->persistent_scene()})
        for (auto& o : s->objects()) {
            if (o->is_pending_destroy()) continue;
            for (Camera* c : o->get_components<Camera>()) {
                if (!c->is_live()) continue;
                // A tagged camera returns at once, so one in the persistent scene still beats an
                // untagged one found earlier.
                if (o->compare_tag("MainCamera")) return c;
                if (!first) first = c;
            }
        }
    return first;
}

} // namespace engine
