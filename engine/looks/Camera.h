// A view into the scene from the camera object's transform (looking along its forward, z): the field of view
// or orthographic size, the clip planes and the screen it draws to, and the mappings between screen pixels
// and world points. Screen pixels have their origin top-left with y down, as the UI's.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/looks/Ray.h"

namespace engine {

class Camera final : public Component {
  public:
    float field_of_view = 60.0f; // degrees, vertical
    bool orthographic = false;
    float orthographic_size = 5.0f; // half the view's height in metres
    float near_clip = 0.3f, far_clip = 1000.0f;
    int pixel_width = 1280, pixel_height = 720;
    float depth = 0.0f; // cameras draw in rising depth order
    Color clear_color{0.19f, 0.30f, 0.47f, 1.0f};

    float aspect() const;
    // The ray from the near plane through a screen pixel, in world space.
    Ray screen_point_to_ray(Vec2 px) const;
    // x and y in screen pixels, z the distance in front of the camera along its forward, in metres.
    Vec3 world_to_screen_point(const Vec3& world) const;
    // The inverse: a pixel (x, y) at distance z in front of the camera.
    Vec3 screen_to_world_point(const Vec3& screen) const;

    // For the renderer: world to an OpenGL eye space (looking down -z). That space mirrors our forward axis,
    // so triangles that face the camera wind the other way round.
    Mat4 view_matrix() const;
    Mat4 projection_matrix() const;

    // The first live camera on an object tagged "MainCamera", else the first live camera; null when none.
    static Camera* main();
};

} // namespace engine
