// A runtime whose screen is 1600 x 1000 pixels, and touches placed at screen pixels (origin bottom left).
#pragma once

#include "engine/core/Runtime.h"

namespace touch_test {

struct Screen {
    engine::Runtime rt{1};
    Screen() { rt.input().set_screen(1600, 1000); }
    void touch(int id, engine::TouchPhase phase, engine::Vec2 px) {
        engine::Touch t;
        t.finger_id = id;
        t.phase = phase;
        t.position = rt.input().to_reference(px); // front ends queue reference-frame points
        rt.input().queue_touch(t);
    }
    void frame() { rt.frame(1.0f / 60.0f); }
};

} // namespace touch_test
