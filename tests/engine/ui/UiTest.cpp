// Toggles, sliders, and which control a tap reaches through overlapping panels.
#include "engine/ui/Ui.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Box {
    float x, y, w, h;
};

struct UiFixture : ::testing::Test {
    Runtime rt;
    std::vector<std::string> heard;

    GameObject& panel(const std::string& name, Box r, GameObject* parent = nullptr, bool blocking = true) {
        GameObject& g = parent ? rt.scene().create(name, *parent) : rt.scene().create(name);
        g.add_component<UiRect>(r.x, r.y, r.w, r.h);
        g.add_component<Image>().raycast_target = blocking;
        return g;
    }
    Button& button(const std::string& name, Box r, GameObject* parent = nullptr) {
        GameObject& g = panel(name, r, parent);
        auto& b = g.add_component<Button>();
        b.add_listener([this, name] { heard.push_back(name); });
        return b;
    }
    Toggle& toggle(const std::string& name, GameObject& parent, int group) {
        GameObject& g = rt.scene().create(name, parent);
        g.add_component<UiRect>(0.0f, 0.0f, 10.0f, 10.0f);
        auto& t = g.add_component<Toggle>();
        t.group = group;
        t.add_listener([this, name](bool on) { heard.push_back(name + (on ? "+" : "-")); });
        return t;
    }
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

TEST_F(UiFixture, TogglesNotifyOnChangeAndGroupsKeepOneOn) {
    GameObject& box = rt.scene().create("box");
    GameObject& other = rt.scene().create("other");
    Toggle& a = toggle("a", box, 1);
    Toggle& b = toggle("b", box, 1);
    Toggle& c = toggle("c", box, 1);
    Toggle& loose = toggle("loose", box, -1);
    Toggle& elsewhere = toggle("elsewhere", other, 1); // same group id, different parent: its own group

    elsewhere.set_is_on(true);
    a.set_is_on(true);
    a.set_is_on(true); // no change, no word
    EXPECT_EQ(take(), (std::vector<std::string>{"elsewhere+", "a+"}));

    b.press(); // the one that was on goes off first
    EXPECT_EQ(take(), (std::vector<std::string>{"a-", "b+"}));
    EXPECT_FALSE(a.is_on());
    EXPECT_TRUE(b.is_on());
    EXPECT_FALSE(c.is_on());
    EXPECT_TRUE(elsewhere.is_on());

    b.press(); // tapping the chosen one of a group keeps it chosen
    EXPECT_TRUE(b.is_on());
    EXPECT_TRUE(take().empty());

    loose.press();
    loose.press(); // outside a group a tap flips both ways
    EXPECT_EQ(take(), (std::vector<std::string>{"loose+", "loose-"}));

    c.set_is_on_without_notify(true);
    EXPECT_TRUE(take().empty());
    b.set_is_on(false); // code may clear a group
    EXPECT_EQ(take(), (std::vector<std::string>{"b-"}));

    c.interactable = false;
    c.set_is_on_without_notify(false);
    c.press();
    EXPECT_FALSE(c.is_on());
}

TEST_F(UiFixture, SliderClampsAndMapsTapsAcrossItsRect) {
    GameObject& g = rt.scene().create("sensitivity");
    g.add_component<UiRect>(100.0f, 50.0f, 200.0f, 20.0f);
    auto& s = g.add_component<Slider>();
    s.min_value = 0.5f;
    s.max_value = 2.5f;
    std::vector<float> values;
    s.add_listener([&](float v) { values.push_back(v); });

    struct Case {
        const char* what;
        float x;
        float expected;
    };
    const Case taps[] = {
        {"left edge", 100.0f, 0.5f},  {"middle", 200.0f, 1.5f},         {"quarter", 150.0f, 1.0f},
        {"right edge", 300.0f, 2.5f}, {"past the right", 900.0f, 2.5f}, {"past the left", 0.0f, 0.5f},
    };
    for (const Case& c : taps) {
        s.press_at({c.x, 60.0f});
        EXPECT_FLOAT_EQ(s.value(), c.expected) << c.what;
    }
    // "past the right" and "past the left" repeat the value before them: no word for them.
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.5f, 1.0f, 2.5f, 0.5f}));

    s.set_value(-3.0f);
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
    s.set_value_without_notify(7.0f);
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    EXPECT_EQ(values.size(), 5u);

    LogCapture logs;
    s.set_value(std::nanf(""));
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    EXPECT_EQ(logs.count_containing("not a number"), 1);

    EXPECT_EQ(ui::tap({250.0f, 60.0f}), &s); // a tap on a slider sets it where it lands
    EXPECT_FLOAT_EQ(s.value(), 2.0f);
}

TEST_F(UiFixture, TheTopmostLiveTargetTakesTheTap) {
    const Box full{0, 0, 1280, 720};
    const Vec2 middle(640, 360);
    Button& under = button("under", full);
    Button& over = button("over", Box{600, 300, 100, 100});
    EXPECT_EQ(ui::hit_test(middle), &over);
    EXPECT_EQ(ui::hit_test({10, 10}), &under); // outside the upper one
    EXPECT_EQ(ui::hit_test({-1, 10}), nullptr);

    over.game_object().set_active(false); // a hidden panel blocks nothing
    EXPECT_EQ(ui::hit_test(middle), &under);

    GameObject& veil = panel("veil", full); // a plain image drawn above swallows the tap
    EXPECT_EQ(ui::tap(middle), nullptr);
    EXPECT_TRUE(heard.empty());
    veil.get_component<Image>()->raycast_target = false;
    EXPECT_EQ(ui::tap(middle), &under);
    EXPECT_EQ(take(), (std::vector<std::string>{"under"}));

    // A panel of the persistent scene draws above the level's UI.
    GameObject& kept = panel("kept", full);
    rt.dont_destroy_on_load(kept);
    EXPECT_EQ(ui::hit_test(middle), nullptr);
    kept.add_component<UiGroup>().blocks_raycasts = false;
    EXPECT_EQ(ui::hit_test(middle), &under);

    over.game_object().set_active(true);
    over.interactable = false; // a switched-off control still blocks what lies below
    EXPECT_EQ(ui::hit_test(middle), nullptr);
    EXPECT_EQ(ui::hit_test({10, 10}), &under);
}

TEST_F(UiFixture, ChildrenDrawAboveTheirParentAndPassTapsToTheirControl) {
    GameObject& menu = panel("menu", Box{0, 0, 400, 400});
    Button& play = button("play", Box{0, 0, 200, 100}, &menu);
    panel("play_icon", Box{10, 10, 50, 50}, &play.game_object());
    panel("later_root_elsewhere", Box{500, 500, 10, 10});

    EXPECT_EQ(ui::tap({20, 20}), &play); // the icon hands the tap to its button
    EXPECT_EQ(ui::tap({150, 50}), &play);
    EXPECT_EQ(ui::tap({300, 300}), nullptr); // the menu's backdrop
    EXPECT_EQ(take(), (std::vector<std::string>{"play", "play"}));

    menu.add_component<UiGroup>().interactable = false;
    EXPECT_EQ(ui::tap({150, 50}), nullptr);
    EXPECT_TRUE(heard.empty());

    std::vector<std::string> names;
    for (GameObject* g : ui::live_elements())
        names.push_back(g->name());
    EXPECT_EQ(names, (std::vector<std::string>{"menu", "play", "play_icon", "later_root_elsewhere"}));
}

TEST_F(UiFixture, FindControlSeesOnlyLiveControls) {
    GameObject& settings = rt.scene().create("Settings");
    Button& ok = button("OK", Box{0, 0, 10, 10}, &settings);
    GameObject& text_only = rt.scene().create("Title");
    text_only.add_component<Text>("Siren City");

    EXPECT_EQ(ui::find_control("OK"), &ok);
    EXPECT_EQ(ui::find_control("Title"), nullptr);
    EXPECT_EQ(ui::find_control("nothing"), nullptr);

    settings.set_active(false);
    EXPECT_EQ(ui::find_control("OK"), nullptr);
    ok.press(); // pressing by hand a control that is not live does nothing
    EXPECT_TRUE(heard.empty());
    settings.set_active(true);
    ok.set_enabled(false);
    EXPECT_EQ(ui::find_control("OK"), nullptr);
}

TEST_F(UiFixture, AFaultyListenerIsLoggedAndTheOthersStillRun) {
    Button& b = button("b", Box{0, 0, 10, 10});
    b.on_click.insert(b.on_click.begin(), [] { throw std::runtime_error("boom"); });
    LogCapture logs;
    b.press();
    EXPECT_EQ(take(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(logs.count_containing("boom"), 1);
}

} // namespace

namespace {

// Bands draw in their order whatever the creation order, and a tap reaches what draws on top.
TEST_F(UiFixture, BandsDrawInOrderAndTheHitTestFollowsThem) {
    GameObject& veil = panel("veil", {0, 0, 1280, 720});
    veil.add_component<UiLayer>(UiLayer::Band::Veil);
    GameObject& hud = panel("hud", {0, 0, 100, 100});
    hud.add_component<UiLayer>(UiLayer::Band::Hud);
    Button& under = button("under", {10, 10, 20, 20}, &hud);
    GameObject& dialog = panel("dialog", {0, 0, 200, 200});
    dialog.add_component<UiLayer>(UiLayer::Band::Dialog, 1);
    GameObject& first_dialog = panel("first", {0, 0, 200, 200});
    first_dialog.add_component<UiLayer>(UiLayer::Band::Dialog, 0);
    std::vector<std::string> names;
    for (GameObject* g : ui::draw_order())
        names.push_back(g->name());
    EXPECT_EQ(names, (std::vector<std::string>{"hud", "under", "first", "dialog", "veil"}));
    EXPECT_EQ(ui::hit_test({15, 15}), nullptr); // under the veil
    veil.set_active(false);
    dialog.set_active(false);
    first_dialog.set_active(false);
    EXPECT_EQ(ui::hit_test({15, 15}), &under);
}

// On a wider or taller screen an anchored group keeps its distance to its edge; a stretched one grows with
// the screen; what lies inside a stretched backdrop keeps to its middle; no anchor means the centre.
TEST_F(UiFixture, AnchorsPlaceGroupsOnScreensOfAnyShape) {
    ui::set_screen(ui::screen_for_window(2560, 1080));
    const ui::Screen s = ui::screen();
    EXPECT_NEAR(s.height, 720.0f, 0.01f);
    EXPECT_NEAR(s.width, 2560.0f / 1.5f, 0.01f);
    GameObject& right = panel("right", {1060, 20, 200, 100});
    right.get_component<UiRect>()->anchor = UiAnchor::top_right();
    GameObject& centre = panel("centre", {540, 300, 200, 100});
    GameObject& veil = panel("veil", {0, 0, 1280, 720});
    veil.get_component<UiRect>()->anchor = UiAnchor::stretch();
    GameObject& inside = panel("inside", {540, 300, 200, 100}, &veil);
    Button& b = button("b", {1070, 30, 20, 20}, &right);
    const float dw = s.width - 1280.0f;
    EXPECT_NEAR(ui::screen_box(right).x, 1060.0f + dw, 0.01f);
    EXPECT_NEAR(ui::screen_box(b.game_object()).x, 1070.0f + dw, 0.01f); // children move with the group
    EXPECT_NEAR(ui::screen_box(centre).x, 540.0f + dw / 2, 0.01f);
    EXPECT_NEAR(ui::screen_box(veil).w, s.width, 0.01f);
    EXPECT_NEAR(ui::screen_box(inside).x, 540.0f + dw / 2, 0.01f);
    EXPECT_NEAR(ui::screen_box(inside).w, 200.0f, 0.01f);
    veil.set_active(false);
    EXPECT_EQ(ui::tap({1075.0f + dw, 35.0f}), &b); // taps land where the group is drawn
    EXPECT_EQ(take(), std::vector<std::string>{"b"});
    // 4:3: taller than the reference, the same width.
    ui::set_screen(ui::screen_for_window(800, 600));
    EXPECT_NEAR(ui::screen().width, 1280.0f, 0.01f);
    EXPECT_NEAR(ui::screen().height, 960.0f, 0.01f);
    EXPECT_NEAR(ui::screen_box(right).y, 20.0f, 0.01f);
    ui::set_screen({});
    EXPECT_NEAR(ui::screen_box(right).x, 1060.0f, 0.01f);
}

TEST(UiAnchorNames, EveryNameAndNoOther) {
    EXPECT_EQ(ui::anchor_named("bottom-right"), UiAnchor::bottom_right());
    EXPECT_EQ(ui::anchor_named("stretch"), UiAnchor::stretch());
    EXPECT_EQ(ui::anchor_named("stretch-top"), (UiAnchor{{0, 0}, {1, 0}}));
    EXPECT_FALSE(ui::anchor_named("middle"));
}

} // namespace

namespace {

// The draw order worked out from scratch: every scene object depth first from the roots, active scene then
// persistent scene, only those with a UI part, stably sorted by band. The kept list must always equal it.
std::vector<std::string> walked_order(Runtime& rt) {
    std::vector<std::pair<std::pair<UiLayer::Band, int>, std::string>> out;
    for (Scene* s : {&rt.scene(), &rt.persistent_scene()})
        for (GameObject* root : s->roots())
            root->visit_depth_first(false, [&](const GameObject& g) {
                const bool ui = g.get_component<UiRect>() || g.get_component<Text>() ||
                                g.get_component<Image>() || g.get_component<Selectable>() ||
                                g.get_component<UiLayer>();
                if (ui && !g.is_pending_destroy()) out.emplace_back(ui::layer_of(g), g.name());
                return true;
            });
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& e : out)
        names.push_back(e.second);
    return names;
}

std::vector<std::string> kept_order() {
    std::vector<std::string> names;
    for (GameObject* g : ui::draw_order())
        names.push_back(g->name());
    return names;
}

// Objects made, destroyed, switched, re-parented, moved to the persistent scene, given a UI part or a new
// layer in the middle of a game: the very next look at the UI sees them where a fresh walk would.
TEST_F(UiFixture, TheKeptDrawOrderFollowsEveryChangeToTheScenes) {
    GameObject& hud = panel("hud", {0, 0, 300, 300});
    hud.add_component<UiLayer>(UiLayer::Band::Hud);
    Button& a = button("a", {0, 0, 100, 100}, &hud);
    button("b", {100, 0, 100, 100}, &hud);
    GameObject& dialog = panel("dialog", {0, 0, 1280, 720});
    UiLayer& dialog_layer = dialog.add_component<UiLayer>(UiLayer::Band::Dialog);
    GameObject* traffic[3];
    for (GameObject*& car : traffic)
        car = &rt.scene().create("car"); // plain scene objects never show up
    rt.frame(1.0f / 60.0f);

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    GameObject* late = nullptr;
    const Step steps[] = {
        {"start", [] {}, {"hud", "a", "b", "dialog"}},
        {"made mid-game",
         [&] {
             late = &button("late", {0, 0, 10, 10}, &hud).game_object();
         },
         {"hud", "a", "b", "late", "dialog"}},
        {"switched off", [&] { a.game_object().set_active(false); }, {"hud", "b", "late", "dialog"}},
        {"switched on", [&] { a.game_object().set_active(true); }, {"hud", "a", "b", "late", "dialog"}},
        {"re-parented to the end",
         [&] { a.transform().set_parent(&hud.transform()); },
         {"hud", "a", "b", "late", "dialog"}}, // same parent: nothing moves
        {"re-parented under the dialog",
         [&] { a.transform().set_parent(&dialog.transform()); },
         {"hud", "b", "late", "dialog", "a"}},
        {"back, now the last child",
         [&] { a.transform().set_parent(&hud.transform()); },
         {"hud", "b", "late", "a", "dialog"}},
        {"a plain object gets a text",
         [&] { traffic[1]->add_component<Text>("12"); },
         {"hud", "b", "late", "a", "car", "dialog"}},
        {"a layer changed in place",
         [&] { dialog_layer.band = UiLayer::Band::Hud; },
         {"hud", "b", "late", "a", "dialog", "car"}},
        {"a layer changes order",
         [&] { dialog_layer.order = -1; },
         {"dialog", "hud", "b", "late", "a", "car"}},
        {"destroyed (gone before the frame ends)",
         [&] { rt.scene().destroy(*late); },
         {"dialog", "hud", "b", "a", "car"}},
        {"the destroy done", [&] { rt.frame(1.0f / 60.0f); }, {"dialog", "hud", "b", "a", "car"}},
        {"a layer destroyed",
         [&] { rt.scene().destroy(dialog_layer); },
         {"hud", "b", "a", "dialog", "car"}}, // the dialog is in the Panel band again
        {"moved to the persistent scene",
         [&] { rt.dont_destroy_on_load(hud); },
         {"hud", "b", "a", "dialog", "car"}},
        {"a root with a text destroyed",
         [&] { rt.scene().destroy(*traffic[1]); },
         {"hud", "b", "a", "dialog"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(kept_order(), s.expected);
        EXPECT_EQ(kept_order(), walked_order(rt));
    }
    // The hit test sees the order as it now stands: the dialog, in the Panel band now, covers the HUD.
    EXPECT_EQ(ui::hit_test({150, 50}), nullptr);
    dialog.set_active(false);
    EXPECT_EQ(ui::hit_test({150, 50}), hud.find_child("b")->get_component<Selectable>());
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(kept_order(), walked_order(rt));
}

} // namespace
