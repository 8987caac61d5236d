// The input snapshot: queued events take effect at the next frame, taps last one frame, key names round
// trip, and per-frame values (mouse presses, scroll, pointer delta) reset.
#include "engine/core/Input.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Drives an Input by queueing events and calling begin_frame, which applies them and moves the
// snapshot on. Down and up flags and deltas describe a single frame, while held state carries over
// until a release is applied. Queries between two begin_frame calls therefore see one fixed
// picture. Axes work differently: a set value can be read without a new frame.
TEST(Input, QueuedKeysTakeEffectAtTheNextFrame) {
    Input in;
    in.queue_key_down(Key::G);
    EXPECT_FALSE(in.get_key(Key::G));
    in.begin_frame();
    EXPECT_TRUE(in.get_key_down(Key::G));
    EXPECT_TRUE(in.get_key(Key::G));
    in.begin_frame();
    EXPECT_FALSE(in.get_key_down(Key::G));
    EXPECT_TRUE(in.get_key(Key::G)); // held until released
    in.queue_key_up(Key::G);
    in.begin_frame();
    EXPECT_TRUE(in.get_key_up(Key::G));
    EXPECT_FALSE(in.get_key(Key::G));
}

TEST(Input, ATapIsDownForOneFrameAndUpTheNext) {
    Input in;
    // One queued tap supplies both the press and the release, spread over two frames so that code
    // polling once a frame sees each.
    in.queue_key_tap(Key::Space);
    in.begin_frame();
    EXPECT_TRUE(in.get_key_down(Key::Space));
    in.begin_frame();
    EXPECT_TRUE(in.get_key_up(Key::Space));
    EXPECT_FALSE(in.get_key(Key::Space));
    in.begin_frame();
    EXPECT_FALSE(in.get_key_up(Key::Space));
}

TEST(Input, PerFrameValuesReset) {
    Input in;
    in.queue_mouse_button(MouseButton::Left, true);
    in.queue_scroll(2.0f);
    in.queue_pointer(Vec2(10.0f, 5.0f));
    in.begin_frame();
    EXPECT_TRUE(in.get_mouse_button_down(MouseButton::Left));
    EXPECT_FLOAT_EQ(in.scroll_delta(), 2.0f);
    // The delta is measured from the last applied position: 12 - 10 = 2. The next frame has no
    // pointer event, so it falls back to 0.
    in.queue_pointer(Vec2(12.0f, 5.0f));
    in.begin_frame();
    EXPECT_FALSE(in.get_mouse_button_down(MouseButton::Left));
    EXPECT_TRUE(in.get_mouse_button(MouseButton::Left));
    EXPECT_FLOAT_EQ(in.scroll_delta(), 0.0f);
    EXPECT_FLOAT_EQ(in.pointer_delta().x, 2.0f);
    in.begin_frame();
    EXPECT_FLOAT_EQ(in.pointer_delta().x, 0.0f);
}

TEST(Input, KeyNamesRoundTripAndUnknownNamesAreRefused) {
    for (Key k : {Key::Escape, Key::G, Key::Space, Key::Up, Key::Num1, Key::F1})
        EXPECT_EQ(key_from_name(key_name(k)), k) << key_name(k);
    EXPECT_EQ(key_from_name("escape"), Key::Escape);
    // A digit key is found by the bare digit.
    EXPECT_EQ(key_from_name("1"), Key::Num1);
    EXPECT_FALSE(key_from_name("hyperdrive"));
    EXPECT_EQ(touch_phase_from_name("nonsense"), std::nullopt);
}

TEST(Input, AxesHoldWhatTheFrontEndSet) {
    Input in;
    // An axis nobody has set reads as 0, and setting one leaves the others alone.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
    in.set_axis("Horizontal", -0.5f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -0.5f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);
}

} // namespace
