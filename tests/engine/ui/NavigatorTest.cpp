// The keyboard and gamepad focus: the modal panel on top takes every key, Back does what the panel says or
// passes on when it has nothing to close, and with no panel up a key button answers its keys first.
#include "engine/ui/Navigator.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// What the game's RunButton is to the navigator: a key button that presses the control beside it.
struct PressOnKey : Component, KeyButton {
    explicit PressOnKey(Action a) : action(a) {}
    Action action;
    Action key_action() const override { return action; }
    void key_pressed() override { game_object().get_component<Selectable>()->press(); }
};

struct NavigatorFixture : ::testing::Test {
    Runtime rt;
    std::vector<std::string> heard;

    NavigatorFixture() {
        rt.add_frame_service([this] { ui::navigator().frame(rt); });
    }
    GameObject& panel(const std::string& name, float x, float y, float w, float h,
                      GameObject* parent = nullptr) {
        GameObject& g = parent ? rt.scene().create(name, *parent) : rt.scene().create(name);
        g.add_component<UiRect>(x, y, w, h);
        g.add_component<Image>();
        return g;
    }
    GameObject& button(const std::string& name, float x, float y, GameObject* parent = nullptr) {
        GameObject& g = panel(name, x, y, 100, 40, parent);
        g.add_component<Button>().add_listener([this, name] { heard.push_back(name); });
        return g;
    }
    void tap(Key k) {
        rt.input().queue_key_tap(k);
        rt.frame(1.0f / 60.0f);
    }
};

TEST_F(NavigatorFixture, TheModalPanelOnTopTakesEveryKeyAndBackClosesIt) {
    GameObject& behind = panel("Behind", 0, 0, 400, 300);
    button("BehindButton", 10, 10, &behind);
    ui::mark_modal(behind);
    GameObject& dialog = panel("Dialog", 500, 0, 400, 300);
    button("No", 510, 10, &dialog);
    GameObject& yes = button("Yes", 650, 10, &dialog);
    Modal& m = ui::mark_modal(dialog);
    m.first = yes.get_component<Selectable>();
    m.on_back = [&] { dialog.set_active(false); };
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(ui::navigator().panel(), &dialog);
    EXPECT_EQ(ui::navigator().focused(), yes.get_component<Selectable>()); // where the panel says
    tap(Key::PadLeft);
    tap(Key::Enter);
    EXPECT_EQ(heard, std::vector<std::string>{"No"});
    // Nothing behind sees a key while the dialog is up.
    rt.input().queue_key_down(Key::W);
    rt.frame(1.0f / 60.0f);
    EXPECT_FALSE(rt.input().get_key(Key::W));
    EXPECT_TRUE(rt.input().raw_key(Key::W));
    tap(Key::Escape);
    EXPECT_FALSE(dialog.active_self());
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(ui::navigator().panel(), &behind);
    // The panel behind has nothing to close: Back goes on to the scene, other keys do not.
    rt.input().queue_key_tap(Key::Escape);
    rt.input().queue_key_tap(Key::H);
    rt.frame(1.0f / 60.0f);
    EXPECT_TRUE(rt.input().get_key_down(Key::Escape));
    EXPECT_FALSE(rt.input().get_key_down(Key::H));
}

TEST_F(NavigatorFixture, WithNoPanelUpAKeyButtonAnswersFirstAndTakesItsKeys) {
    GameObject& call = panel("Call", 0, 0, 400, 200);
    button("Accept", 10, 10, &call).add_component<PressOnKey>(Action::AcceptCall);
    rt.frame(1.0f / 60.0f);
    tap(Key::PadA); // the gamepad's A answers the call, and does not also get in
    EXPECT_EQ(heard, std::vector<std::string>{"Accept"});
    EXPECT_FALSE(rt.bindings().down(rt.input(), Action::GetInOut));
    EXPECT_EQ(ui::navigator().focused(), nullptr); // driving has no highlight
    call.set_active(false);
    tap(Key::PadA);
    EXPECT_TRUE(rt.bindings().down(rt.input(), Action::GetInOut));
}

// Panels and key buttons that come and go in the middle of a drive, among objects that are no UI at all: the
// next frame's navigation sees exactly the ones that are up.
TEST_F(NavigatorFixture, PanelsAndKeyButtonsMadeOrGoneMidGameCountFromTheNextFrame) {
    for (int i = 0; i < 50; ++i)
        rt.scene().create("car");
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(ui::navigator().panel(), nullptr);

    GameObject& call = panel("Call", 0, 0, 400, 200);
    button("Accept", 10, 10, &call).add_component<PressOnKey>(Action::AcceptCall);
    tap(Key::Enter); // made between two frames, answered in the next
    EXPECT_EQ(heard, std::vector<std::string>{"Accept"});

    GameObject& dialog = panel("Dialog", 500, 0, 400, 300);
    GameObject& yes = button("Yes", 510, 10, &dialog);
    ui::mark_modal(dialog);
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(ui::navigator().panel(), &dialog);
    EXPECT_EQ(ui::navigator().focused(), yes.get_component<Selectable>());

    // A control moved into the dialog mid-game joins its controls, to the right of Yes.
    GameObject& no = button("No", 650, 10);
    no.transform().set_parent(&dialog.transform());
    tap(Key::Right);
    EXPECT_EQ(ui::navigator().focused(), no.get_component<Selectable>());

    rt.scene().destroy(dialog);
    tap(Key::Enter); // the dialog is gone: Enter answers the call again
    EXPECT_EQ(ui::navigator().panel(), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"Accept", "Accept"}));
}

} // namespace
