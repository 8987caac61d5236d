// Yaw from the distance between a moving finger and where it went down, every physics step.
#include "game/camera/RotateCameraByTouchYOnly.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"

namespace game {

engine::Touch RotateCameraByTouchYOnly::empty_touch() {
    engine::Touch t;
    t.finger_id = 0;
    t.position = engine::Vec2(0.0f);
    t.delta_position = engine::Vec2(0.0f);
    t.phase = engine::TouchPhase::Began;
    return t;
}

// Turning goes on from the yaw the camera has now; without this the first move would snap it round
// from 0.
void RotateCameraByTouchYOnly::start() {
    engine::Camera* c = cam.get();
    if (!c) return;
    origRot = c->transform().euler_angles();
    rotX = origRot.x;
    rotY = origRot.y;
}

// A left press counts as a beginning for every touch in the list, whatever its phase.
bool RotateCameraByTouchYOnly::began(const engine::Touch& touch) const {
    const engine::Input& in = runtime().input();
    return touch.phase == engine::TouchPhase::Began || in.get_mouse_button_down(engine::MouseButton::Left);
}

void RotateCameraByTouchYOnly::take_start(const engine::Touch& touch) {
    engine::log("touch Began here");
    initTouch = touch;
    initMousePosition = runtime().input().pointer_position();
    start_taken_frame_ = runtime().time().frame_count;
}

void RotateCameraByTouchYOnly::update() {
    if (start_taken_frame_ == runtime().time().frame_count) return; // a physics step took it already
    for (const engine::Touch& touch : runtime().input().touches())
        if (began(touch)) take_start(touch);
}

void RotateCameraByTouchYOnly::fixed_update() {
    const engine::Input& in = runtime().input();
    const float step = runtime().time().fixed_delta_time;
    for (const engine::Touch& touch : in.touches()) {
        engine::log("touch start here");
        if (began(touch)) {
            take_start(touch);
        } else if (touch.phase == engine::TouchPhase::Moved) {
            engine::log("touch Moved here");
            // The offset runs from where the finger went down, not from the last step, so it sets
            // a rate. With the default rotSpeed and dir, a finger 100 to the right and a 0.02 s
            // step give -100 * 0.02 * 0.5 * -1 = 1 degree a step.
            rotY = rotY + (initTouch.position.x - touch.position.x) * step * rotSpeed * dir;
            // Pitch and roll are written as 0, so the first move levels a tilted camera.
            if (engine::Camera* c = cam.get()) c->transform().set_euler_angles({0.0f, rotY, 0.0f});
        } else if (touch.phase == engine::TouchPhase::Ended) {
            // The start falls back to x = 0, so the next finger needs take_start() before its
            // first move.
            initTouch = empty_touch();
        }
    }
}

} // namespace game
