// Drag, pinch and twist of the top-down camera, finger by finger.
#include "game/camera/TouchCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
float length(engine::Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

void TouchCamera::move_by(engine::Vec2 d) {
    engine::Transform& t = transform();
    t.set_position(t.position() + t.transform_direction({d.x, d.y, 0.0f}));
}

void TouchCamera::two_finger_step(engine::Vec2 a0, engine::Vec2 a1, engine::Vec2 b0, engine::Vec2 b1) {
    engine::Camera* cam = TestCamera.get();
    if (!cam) return;
    const engine::Vec2 old_v = a0 - a1;
    const float old_d = length(old_v);
    const engine::Vec2 v = b0 - b1;
    const float d = length(v);
    // Two fingers on one point have no direction and no spread: nothing to turn or scale by.
    if (old_d <= 0.0f || d <= 0.0f) return;
    const engine::Vec2 screen(static_cast<float>(cam->pixel_width), static_cast<float>(cam->pixel_height));
    const float H = screen.y;
    move_by(((a0 + a1) - screen) * cam->orthographic_size / H);
    const float s = std::clamp((old_v.y * v.x - old_v.x * v.y) / old_d / d, -1.0f, 1.0f);
    const float a = std::asin(s) / 0.0174532924f;
    engine::Transform& t = transform();
    t.set_local_rotation(t.local_rotation() * engine::angle_axis(a, {0.0f, 0.0f, 1.0f}));
    cam->orthographic_size = cam->orthographic_size * old_d / d;
    move_by(-((b0 + b1) - screen) * cam->orthographic_size / H);
}

void TouchCamera::update() {
    engine::Camera* cam = TestCamera.get();
    if (!cam) return;
    const engine::Input& in = runtime().input();
    const int n = in.touch_count();
    auto& slot = oldTouchPositions;
    if (n == 0) {
        slot[0].reset();
        slot[1].reset();
        desktop_gestures();
    } else if (n == 1) {
        const engine::Vec2 p = in.get_touch(0).position;
        if (!slot[0] || slot[1]) {
            slot[0] = p;
            slot[1].reset();
        } else {
            move_by((*slot[0] - p) * cam->orthographic_size / static_cast<float>(cam->pixel_height) * 2.0f);
            slot[0] = p;
        }
    } else {
        const engine::Vec2 p0 = in.get_touch(0).position, p1 = in.get_touch(1).position;
        if (!slot[1]) {
            slot[0] = p0;
            slot[1] = p1;
        } else {
            two_finger_step(*slot[0], *slot[1], p0, p1);
            slot[0] = p0;
            slot[1] = p1;
        }
        oldTouchVector = p0 - p1;
        oldTouchDistance = length(oldTouchVector);
    }
}

void TouchCamera::desktop_gestures() {
    engine::Camera* cam = TestCamera.get();
    const engine::Input& in = runtime().input();
    const engine::Vec2 centre(cam->pixel_width * 0.5f, cam->pixel_height * 0.5f);
    // Pointer in the camera's pixels (the screen and the camera may differ in size).
    engine::Vec2 p = in.pointer_pixels();
    p.x *= static_cast<float>(cam->pixel_width) / static_cast<float>(in.screen_width());
    p.y *= static_cast<float>(cam->pixel_height) / static_cast<float>(in.screen_height());
    if (const float wheel = in.scroll_delta(); wheel != 0.0f) {
        // Two fingers about the pointer, closing in by the notch's factor: the point under it stays put.
        const float k = std::pow(wheelZoomPerNotch, wheel);
        const engine::Vec2 half(50.0f, 0.0f);
        two_finger_step(p + half, p - half, p + half / k, p - half / k);
    }
    if (in.get_mouse_button(engine::MouseButton::Right) &&
        !in.get_mouse_button_down(engine::MouseButton::Right))
        if (const float dx = in.pointer_delta().x; dx != 0.0f) {
            // Two fingers round the centre of the screen, turned counter-clockwise for a drag to the right.
            const float a = glm::radians(dx * twistDegreesPerPixel);
            const engine::Vec2 r(100.0f * std::cos(a), 100.0f * std::sin(a));
            two_finger_step(centre + engine::Vec2(100.0f, 0.0f), centre - engine::Vec2(100.0f, 0.0f),
                            centre + r, centre - r);
        }
}

} // namespace game
