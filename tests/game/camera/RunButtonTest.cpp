// A button's key from the controls table clicks it like a tap: the rebound key moves with it, a covered
// button or one behind a full panel does not answer, and a key it answered reaches nothing else.
#include "game/camera/RunButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

namespace {

using engine::Action;
using engine::Key;

// A key tap is queued, one frame runs, and the test counts how often the button's listener fired.
// The navigator is registered as a frame service, so it takes part in each frame as the bound key
// is turned into a click. The first frame in SetUp lets the button start before a test taps a key.
struct RunButtonTest : ::testing::Test {
    engine::Runtime rt{1};
    int clicks = 0;
    engine::GameObject* button = nullptr;
    void SetUp() override {
        rt.add_frame_service([r = &rt] { engine::ui::navigator().frame(*r); });
        button = &rt.scene().create("PoliceLight");
        button->add_component<engine::UiRect>(20.0f, 530.0f, 160.0f, 72.0f);
        button->add_component<engine::Image>();
        button->add_component<engine::Button>().add_listener([this] { ++clicks; });
        button->add_component<game::RunButton>(Action::Siren);
        rt.frame(0.02f);
    }
    void tap(Key k) {
        rt.input().queue_key_tap(k);
        rt.frame(0.02f);
    }
};

TEST_F(RunButtonTest, TheBoundKeyClicksTheButtonAndARebindingMovesIt) {
    EXPECT_EQ(button->get_component<game::RunButton>()->keyPress(), Key::H);
    tap(Key::H);
    EXPECT_EQ(clicks, 1);
    // Replaces the key in slot 0 while the button is live. The old key must stop working at once,
    // and keyPress must report the new one.
    ASSERT_TRUE(rt.bindings().set(Action::Siren, 0, Key::J).ok);
    tap(Key::H);
    EXPECT_EQ(clicks, 1);
    tap(Key::J);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button->get_component<game::RunButton>()->keyPress(), Key::J);
}

TEST_F(RunButtonTest, AnsweredKeysAreGoneForTheRestOfTheFrame) {
    struct Reader : engine::Behaviour {
        bool saw = false;
        // Keeps a hit from an earlier frame, so one check at the end covers every frame. The
        // single click shows that the key did arrive and was used up before this read.
        void update() override { saw = saw || runtime().bindings().down(runtime().input(), Action::Siren); }
    };
    auto& reader = rt.scene().create("Reader").add_component<Reader>();
    rt.frame(0.02f);
    tap(Key::H);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(reader.saw);
}

TEST_F(RunButtonTest, ACoveredButtonOrOneBehindAFullPanelDoesNotAnswer) {
    engine::GameObject& cover = rt.scene().create("Cover");
    // Spans x 0 to 400 and y 500 to 700, which encloses the button at x 20 to 180 and y 530 to
    // 602.
    cover.add_component<engine::UiRect>(0.0f, 500.0f, 400.0f, 200.0f);
    cover.add_component<engine::Image>();
    rt.frame(0.02f);
    tap(Key::H);
    EXPECT_EQ(clicks, 0);
    cover.set_active(false);
    engine::GameObject& panel = rt.scene().create("FullPanel");
    // This panel lies at x 400 to 800 and y 0 to 300, clear of the button, so only the modal mark
    // can block the key.
    panel.add_component<engine::UiRect>(400.0f, 0.0f, 400.0f, 300.0f);
    engine::ui::mark_modal(panel);
    rt.frame(0.02f);
    tap(Key::H);
    EXPECT_EQ(clicks, 0);
    panel.set_active(false);
    // With both blockers off the same key clicks again, so the zero counts above came from them
    // and not from a dead button.
    tap(Key::H);
    EXPECT_EQ(clicks, 1);
}

} // namespace
