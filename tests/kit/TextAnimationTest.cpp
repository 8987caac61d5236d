// The title fly-in: its three phases on unscaled frame time, restarting, and its end state.
#include "kit/TextAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

using namespace engine;
using kit::TextAnimation;
using Phase = kit::TextAnimation::Phase;

namespace {

// Plays the title animation on an object with a rect resting at x = 400 and a text, and reads
// position, alpha and phase at chosen times. until() steps frames up to a time counted by now,
// which play() does not reset, so a test that restarts the animation has to allow for that or set
// now back to zero.
struct TitleFixture : ::testing::Test {
    Runtime rt{1};
    GameObject& title = rt.scene().create("MissionTitle");
    UiRect& rect = title.add_component<UiRect>(400.0f, 80.0f, 480.0f, 60.0f);
    Text& text = title.add_component<Text>("old");
    TextAnimation& anim = title.add_component<TextAnimation>();

    // Advances to `t` seconds after play in frames of 0.05 s.
    float now = 0.0f;
    void until(float t) {
        // The small margin absorbs rounding in the repeated additions, which could otherwise run
        // one frame too many.
        while (now + 1e-4f < t) {
            rt.frame(0.05f);
            now += 0.05f;
        }
    }
};

TEST_F(TitleFixture, FliesInHoldsFadesAndEndsHidden) {
    anim.play("Mission 3");
    EXPECT_EQ(text.text, "Mission 3");
    EXPECT_TRUE(anim.is_playing());
    EXPECT_EQ(anim.phase(), Phase::FlyIn);
    EXPECT_FLOAT_EQ(rect.x, 400.0f - anim.fly_distance); // first action at once, no delay
    EXPECT_FLOAT_EQ(text.color.a, 1.0f);

    float last_x = rect.x;
    for (float t : {0.1f, 0.2f, 0.3f}) {
        until(t);
        EXPECT_EQ(anim.phase(), Phase::FlyIn);
        EXPECT_GT(rect.x, last_x); // always moving right
        EXPECT_LT(rect.x, 400.0f);
        last_x = rect.x;
    }
    until(1.0f);
    EXPECT_EQ(anim.phase(), Phase::Hold);
    EXPECT_FLOAT_EQ(rect.x, 400.0f);
    EXPECT_FLOAT_EQ(text.color.a, 1.0f);

    until(0.4f + 1.5f + 0.3f); // half-way through the fade
    EXPECT_EQ(anim.phase(), Phase::Fade);
    // The fade starts at 0.4 + 1.5 = 1.9 s and lasts 0.6 s, so at 2.2 s alpha is 1 - 0.3 / 0.6 =
    // 0.5. It is over at 2.5 s.
    EXPECT_NEAR(text.color.a, 0.5f, 0.01f);

    until(2.6f);
    EXPECT_FALSE(anim.is_playing());
    EXPECT_EQ(anim.phase(), Phase::Idle);
    EXPECT_FLOAT_EQ(text.color.a, 0.0f);
    EXPECT_FLOAT_EQ(rect.x, 400.0f);
    EXPECT_EQ(text.text, "Mission 3");
}

TEST_F(TitleFixture, PlaysWhileTimeIsFrozen) {
    rt.set_time_scale(0.0f);
    anim.play();
    EXPECT_EQ(text.text, "old"); // no text given: the current one plays
    until(1.0f);
    EXPECT_EQ(anim.phase(), Phase::Hold);
    until(3.0f);
    EXPECT_FALSE(anim.is_playing());
}

TEST_F(TitleFixture, PlayingAgainRestartsFromTheFirstActionAtTheSameRestingPlace) {
    anim.play("Mission 1");
    until(0.2f);
    anim.play("Mission 2"); // caught mid-flight
    EXPECT_FLOAT_EQ(anim.elapsed(), 0.0f);
    // Measured from 400 again, not from the x where the first flight was interrupted; otherwise
    // each restart would shift the resting place.
    EXPECT_FLOAT_EQ(rect.x, 400.0f - anim.fly_distance);
    // now still counts from the first play, so this is 2.0 s after the second one, just inside the
    // fade.
    until(2.2f); // fading
    anim.play();
    EXPECT_FLOAT_EQ(text.color.a, 1.0f);
    now = 0.0f;
    until(1.0f);
    EXPECT_FLOAT_EQ(rect.x, 400.0f);
    EXPECT_EQ(text.text, "Mission 2");
}

TEST(TextAnimationSetup, NothingToAnimateIsLoggedAndDoesNotPlay) {
    Runtime rt{1};
    auto& anim = rt.scene().create("Bare").add_component<TextAnimation>();
    LogCapture logs;
    anim.play("Mission 1");
    EXPECT_FALSE(anim.is_playing());
    EXPECT_EQ(logs.count_containing("no text or rect to animate"), 1);
}

TEST(TextAnimationSetup, ZeroLengthPhasesAreSkipped) {
    Runtime rt{1};
    GameObject& g = rt.scene().create("Title");
    auto& rect = g.add_component<UiRect>(10.0f, 0.0f, 100.0f, 20.0f);
    auto& text = g.add_component<Text>("Go");
    auto& anim = g.add_component<TextAnimation>();
    anim.fly_in_seconds = 0.0f;
    anim.hold_seconds = 0.5f;
    anim.fade_seconds = 0.0f;
    anim.play();
    // The fly-in is passed over within play() itself, before any frame has run.
    EXPECT_EQ(anim.phase(), Phase::Hold);
    EXPECT_FLOAT_EQ(rect.x, 10.0f);
    // 0.55 s, just past the 0.5 s hold; the empty fade then ends at once with the text hidden.
    rt.run_frames(11, 0.05f);
    EXPECT_FALSE(anim.is_playing());
    EXPECT_FLOAT_EQ(text.color.a, 0.0f);
}

} // namespace
