// Animator parameters, state entries and the transitions parameters fire.
#include "engine/audio/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds an Animator inside a Runtime and drives it in two ways: directly through play, and
// through parameters that rt.frame turns into transitions. Parameters only record a value when
// set; the state changes are checked after the next frame. The state list is filled while the
// object is inactive, so that waking finds a first state to rest in. Entries are followed through
// the counter, the callback and the log.
struct AnimatorFixture : ::testing::Test {
    Runtime rt;
    Animator& animator(std::vector<std::string> states) {
        GameObject& g = rt.scene().create("FadeBackGround");
        g.set_active(false); // states first, then awake
        auto& a = g.add_component<Animator>();
        a.states = std::move(states);
        g.set_active(true);
        return a;
    }
};

TEST_F(AnimatorFixture, ParametersKeepTheirTypeAndUnknownOnesReadAsZero) {
    Animator& a = animator({});
    a.set_bool("FadeOut", true);
    a.set_int("Lap", 3);
    a.set_float("Speed", 2.5f);
    EXPECT_TRUE(a.get_bool("FadeOut"));
    EXPECT_EQ(a.get_int("Lap"), 3);
    EXPECT_FLOAT_EQ(a.get_float("Speed"), 2.5f);
    // The largest int has to come back exactly. Stored as a float it would round to 2147483648.
    a.set_int("Lap", 2147483647);
    EXPECT_EQ(a.get_int("Lap"), 2147483647);

    LogCapture logs;
    a.set_int("FadeOut", 5); // wrong type: logged, left alone
    EXPECT_TRUE(a.get_bool("FadeOut"));
    EXPECT_EQ(a.get_int("FadeOut"), 0);
    EXPECT_FALSE(a.get_bool("Missing"));
    EXPECT_FLOAT_EQ(a.get_float("Missing"), 0.0f);
    // The failed set and the failed get each log once.
    EXPECT_EQ(logs.count_containing("is bool, not int"), 2);
    EXPECT_EQ(logs.count_containing("no parameter Missing"), 2);
    // Reading a missing parameter does not create it.
    EXPECT_FALSE(a.has_parameter("Missing"));
}

TEST_F(AnimatorFixture, PlayEntersStatesAndCountsEveryEntry) {
    Animator& a = animator({"Idle", "Bounce"});
    EXPECT_EQ(a.current_state(), "Idle"); // resting in the first state is not an entry
    EXPECT_EQ(a.state_changed(), 0);
    std::vector<std::string> entered;
    a.on_state_entered.push_back([&](const std::string& s) { entered.push_back(s); });

    a.play("Bounce");
    rt.run_frames(5, 0.125f);
    // Five frames of 0.125 s give 0.625 s in the state.
    EXPECT_FLOAT_EQ(a.state_time(), 0.625f);
    a.play(1); // the same state again starts it over
    EXPECT_FLOAT_EQ(a.state_time(), 0.0f);
    a.play(0);
    EXPECT_EQ(a.current_state(), "Idle");
    // Bounce, Bounce again and Idle: re-entering the current state counts as an entry and calls
    // the listeners too.
    EXPECT_EQ(a.state_changed(), 3);
    EXPECT_EQ(entered, (std::vector<std::string>{"Bounce", "Bounce", "Idle"}));

    LogCapture logs;
    // With two states the valid indices are 0 and 1, so 2 and -1 fail just like an unknown name.
    // Each failure logs once and leaves state and count alone.
    a.play("Dance");
    a.play(2);
    a.play(-1);
    EXPECT_EQ(a.current_state(), "Idle");
    EXPECT_EQ(a.state_changed(), 3);
    EXPECT_EQ(logs.count_containing("no state"), 3);
}

TEST_F(AnimatorFixture, TransitionsFollowBoolsAndUseUpTriggers) {
    Animator& a = animator({"Clear", "Faded", "Flash"});
    a.add_transition("Clear", "Faded", "FadeOut");
    a.add_transition("Faded", "Clear", "FadeOut", false);
    // An empty source name matches whatever state is current. The transitions without a fourth
    // argument fire when the parameter is true.
    a.add_transition("", "Flash", "Hit");

    rt.frame(0.02f);
    EXPECT_EQ(a.current_state(), "Clear"); // no parameter yet: nothing fires
    a.set_bool("FadeOut", true);
    rt.frame(0.02f);
    EXPECT_EQ(a.current_state(), "Faded");
    rt.frame(0.02f);
    // FadeOut is still true, but its rule starts from Clear, so a further frame does not enter
    // Faded again.
    EXPECT_EQ(a.state_changed(), 1);

    a.set_trigger("Hit");
    EXPECT_TRUE(a.get_bool("Hit"));
    rt.frame(0.02f);
    EXPECT_EQ(a.current_state(), "Flash");
    EXPECT_FALSE(a.get_bool("Hit")); // used up
    rt.frame(0.02f);
    // Faded and Flash make two entries. A trigger left set would match the any-state rule again on
    // this frame.
    EXPECT_EQ(a.state_changed(), 2);

    a.set_trigger("Hit");
    // Withdrawn before a frame runs, so the trigger cannot send the animator to Flash and the
    // false FadeOut alone decides the move.
    a.reset_trigger("Hit");
    a.play("Faded");
    a.set_bool("FadeOut", false);
    rt.frame(0.02f);
    EXPECT_EQ(a.current_state(), "Clear");
}

} // namespace
