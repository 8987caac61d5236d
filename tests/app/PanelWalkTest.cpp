// Every panel of the menu and the city worked with the keyboard alone, and again with the gamepad's buttons
// alone, through the headless runner's frames: each opens, every control on it is reached by the direction
// keys and the highlighted one is pressed, Back (Escape, B) closes the panel on top first, and nothing behind
// a panel reacts. Then a key rebound in the settings does its new job in the city after a restart.
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "kit/AdNetwork.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace engine;

// One way of working the panels: the keyboard's keys or the gamepad's buttons.
struct Device {
    const char* name;
    Key up, down, left, right, press, back, pause;
};
const Device kKeyboard{"keyboard", Key::Up,    Key::Down,   Key::Left,
                       Key::Right, Key::Enter, Key::Escape, Key::P};
const Device kGamepad{"gamepad",     Key::PadUp, Key::PadDown, Key::PadLeft,
                      Key::PadRight, Key::PadA,  Key::PadB,    Key::PadStart};

struct Game {
    std::shared_ptr<AppServices> previous = set_app_services(std::make_shared<AppServices>(true));
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<Runtime> rt;
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    int line = 0;

    explicit Game(std::shared_ptr<MemoryStore> s = std::make_shared<MemoryStore>()) : store(std::move(s)) {
        AudioListener::reset();
        kit::ads::NetworkSettings off;
        off.enabled = false;
        kit::ads::configure(off);
        rt = std::make_unique<Runtime>(4);
        rt->set_store(store);
        runner = std::make_unique<app::HeadlessRunner>(*rt, app::kit_game_hooks(), out, err);
        scenes::register_all(*rt);
    }
    ~Game() {
        runner.reset();
        rt.reset();
        kit::ads::configure({});
        set_app_services(previous);
        AudioListener::reset();
    }
    void run(const std::string& text) {
        ASSERT_EQ(runner->run_line(text, ++line), app::HeadlessRunner::LineResult::Done) << text << "\n"
                                                                                         << err.str();
    }
    // A key pressed for one frame, and the frame after it, in which the highlight finds a panel that opened.
    void tap(Key k) {
        run("input +" + key_name(k) + " -" + key_name(k));
        run("frames 1");
    }
    bool shown(const char* name) {
        GameObject* g = rt->find_any(name);
        return g && g->active_in_hierarchy();
    }
    std::string top() {
        GameObject* p = ui::navigator().panel();
        return p ? p->name() : "";
    }
    std::string focused() {
        Selectable* s = ui::navigator().focused();
        return s ? s->game_object().name() : "";
    }
    // The moves the direction keys make from each control of the panel on top (found by putting the
    // highlight on each in turn): from -> key -> to.
    std::map<Selectable*, std::map<Key, Selectable*>> moves(const Device& d) {
        std::map<Selectable*, std::map<Key, Selectable*>> out;
        std::deque<Selectable*> todo;
        if (Selectable* f = ui::navigator().focused()) todo.push_back(f);
        while (!todo.empty()) {
            Selectable* from = todo.front();
            todo.pop_front();
            if (out.count(from)) continue;
            auto& edges = out[from];
            for (Key k : {d.up, d.down, d.left, d.right}) {
                if (dynamic_cast<Slider*>(from) && (k == d.left || k == d.right)) continue; // those move it
                ui::navigator().focus(from);
                tap(k);
                if (Selectable* to = ui::navigator().focused()) {
                    edges[k] = to;
                    if (!out.count(to)) todo.push_back(to);
                }
            }
        }
        return out;
    }
    // Moves the highlight to the named control of the panel on top with the direction keys alone.
    bool move_to(const Device& d, const std::string& name) {
        Selectable* start = ui::navigator().focused();
        if (!start) return false;
        const auto graph = moves(d);
        ui::navigator().focus(start);
        std::map<Selectable*, std::pair<Selectable*, Key>> came;
        std::deque<Selectable*> todo{start};
        came[start] = {nullptr, Key::Unknown};
        Selectable* goal = nullptr;
        while (!todo.empty() && !goal) {
            Selectable* at = todo.front();
            todo.pop_front();
            if (at->game_object().name() == name) goal = at;
            if (auto it = graph.find(at); it != graph.end())
                for (auto [k, to] : it->second)
                    if (!came.count(to)) {
                        came[to] = {at, k};
                        todo.push_back(to);
                    }
        }
        if (!goal) return false;
        std::vector<Key> path;
        for (Selectable* at = goal; came[at].first; at = came[at].first)
            path.insert(path.begin(), came[at].second);
        for (Key k : path)
            tap(k);
        return focused() == name;
    }
    // Every control of the panel on top, reached from the highlight by the direction keys: returns the
    // names of those that were not.
    std::set<std::string> unreached(const Device& d) {
        GameObject* panel = ui::navigator().panel();
        if (!panel) return {"(no panel)"};
        const auto graph = moves(d);
        std::set<std::string> missing;
        for (Selectable* s : ui::panel_controls(*panel))
            if (!graph.count(s)) missing.insert(s->game_object().name());
        ui::navigator().focus(nullptr);
        run("frames 1"); // the highlight goes back to the panel's first control
        return missing;
    }
};

class PanelWalk : public ::testing::TestWithParam<Device> {};

TEST_P(PanelWalk, EveryMenuPanelOpensIsWalkedAndClosesWithBack) {
    const Device d = GetParam();
    Game g;
    g.run("scene 0");
    g.run("frames 2");
    // The title: the highlight starts on PLAY; nothing to close, so Back asks whether to quit.
    EXPECT_EQ(g.top(), "MainMenu");
    EXPECT_EQ(g.focused(), "PlayButton");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    g.tap(d.back);
    EXPECT_EQ(g.top(), "ExitPanel");
    EXPECT_EQ(g.focused(), "NO_Button"); // NO first, on the left
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    // Nothing behind the dialog moves or is pressed: the highlight stays on the dialog, and its press is NO.
    for (Key k : {d.down, d.down, d.up, d.left})
        g.tap(k);
    EXPECT_TRUE(g.focused() == "NO_Button" || g.focused() == "Quit_Button") << g.focused();
    ASSERT_TRUE(g.move_to(d, "NO_Button"));
    g.tap(d.press);
    EXPECT_FALSE(g.shown("ExitPanel"));
    EXPECT_FALSE(g.shown("SelectLevel"));
    EXPECT_TRUE(g.shown("MainMenu"));

    // Level list, showroom and settings, each from its title button, each closed by Back.
    struct Sub {
        const char* button;
        const char* panel;
    } subs[] = {
        {"PlayButton", "SelectLevel"}, {"GarageButton", "SelectVehicle"}, {"SettingsButton", "Settings"}};
    for (const Sub& sub : subs) {
        SCOPED_TRACE(sub.panel);
        ASSERT_TRUE(g.move_to(d, sub.button));
        g.tap(d.press);
        EXPECT_EQ(g.top(), sub.panel);
        EXPECT_EQ(g.unreached(d), std::set<std::string>{});
        g.tap(d.back);
        EXPECT_FALSE(g.shown(sub.panel));
        EXPECT_TRUE(g.shown("MainMenu"));
        EXPECT_FALSE(g.shown("ExitPanel"));
    }

    // Settings > sound, window and keys > key bindings, and back out one panel at a time.
    ASSERT_TRUE(g.move_to(d, "SettingsButton"));
    g.tap(d.press);
    const int quality = app_services().quality_level();
    ASSERT_TRUE(g.move_to(d, "OpenPlayerSettings"));
    EXPECT_EQ(app_services().quality_level(), quality); // walking past the quality buttons presses none
    g.tap(d.press);
    EXPECT_EQ(g.top(), "PlayerSettings");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    ASSERT_TRUE(g.move_to(d, "OpenBindings"));
    g.tap(d.press);
    EXPECT_EQ(g.top(), "KeyBindings");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    g.tap(d.back);
    EXPECT_EQ(g.top(), "PlayerSettings");
    ASSERT_TRUE(g.move_to(d, "OpenHelp"));
    g.tap(d.press);
    EXPECT_EQ(g.top(), "ControlsHelp");
    g.tap(d.back);
    EXPECT_EQ(g.top(), "PlayerSettings");
    g.tap(d.back);
    EXPECT_EQ(g.top(), "Settings");
    g.tap(d.back);
    EXPECT_EQ(g.top(), "MainMenu");
    // The help key opens the controls help over the title.
    g.tap(Key::F1);
    EXPECT_EQ(g.top(), "ControlsHelp");
    g.tap(d.back);
    EXPECT_EQ(g.top(), "MainMenu");
}

TEST_P(PanelWalk, EveryCityPanelOpensIsWalkedAndClosesWithBack) {
    const Device d = GetParam();
    Game g;
    g.run("scene 1");
    g.run("frames 2");
    // The garage: every card reachable; Back asks whether to quit over it, and "No" leaves the garage up.
    EXPECT_EQ(g.top(), "Garage_Canvus");
    EXPECT_EQ(g.focused(), "Car1");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    g.tap(d.back);
    EXPECT_EQ(g.top(), "ExitPanel");
    EXPECT_EQ(g.focused(), "NO_Button");
    EXPECT_TRUE(g.shown("Garage_Canvus"));
    g.tap(d.back);
    EXPECT_EQ(g.top(), "Garage_Canvus");
    EXPECT_EQ(g.rt->time().time_scale, 0.0f);
    // The first card is the free fire engine: pressing it closes the garage and the game runs.
    ASSERT_TRUE(g.move_to(d, "Car1"));
    g.tap(d.press);
    EXPECT_FALSE(g.shown("Garage_Canvus"));
    EXPECT_EQ(g.rt->time().time_scale, 1.0f);
    EXPECT_EQ(g.top(), "");

    // Pause (P or Start) and its panel; Back resumes, and so does the pause key.
    g.tap(d.pause);
    EXPECT_EQ(g.top(), "pausePanel");
    EXPECT_EQ(g.rt->time().time_scale, 0.0f);
    EXPECT_EQ(g.focused(), "ResumeGame");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    g.tap(d.back);
    EXPECT_FALSE(g.shown("pausePanel"));
    EXPECT_FALSE(g.shown("ExitPanel"));
    EXPECT_EQ(g.rt->time().time_scale, 1.0f);
    g.tap(d.pause);
    EXPECT_TRUE(g.shown("pausePanel"));
    g.tap(d.pause);
    EXPECT_FALSE(g.shown("pausePanel"));
    EXPECT_EQ(g.rt->time().time_scale, 1.0f);

    // The pause menu's settings and controls, closed one at a time back to the pause menu.
    g.tap(d.pause);
    ASSERT_TRUE(g.move_to(d, "OpenPlayerSettings"));
    g.tap(d.press);
    EXPECT_EQ(g.top(), "PlayerSettings");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    g.tap(d.back);
    EXPECT_EQ(g.top(), "pausePanel");
    ASSERT_TRUE(g.move_to(d, "OpenControls"));
    g.tap(d.press);
    EXPECT_EQ(g.top(), "ControlsHelp");
    g.tap(d.back);
    EXPECT_EQ(g.top(), "pausePanel");
    ASSERT_TRUE(g.move_to(d, "ResumeGame"));
    g.tap(d.press);
    EXPECT_FALSE(g.shown("pausePanel"));

    // While driving Back asks whether to quit; keys reach only the dialog, and NO gives the game back.
    g.tap(d.back);
    EXPECT_EQ(g.top(), "ExitPanel");
    EXPECT_EQ(g.focused(), "NO_Button");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    const bool siren = game::GameManager::Instance->Start_Seiran;
    g.tap(d.pause);
    g.tap(Key::H);
    g.tap(Key::PadY);
    EXPECT_FALSE(g.shown("pausePanel")); // nothing behind the dialog reacts
    EXPECT_EQ(game::GameManager::Instance->Start_Seiran, siren);
    ASSERT_TRUE(g.move_to(d, "NO_Button"));
    g.tap(d.press);
    EXPECT_FALSE(g.shown("ExitPanel"));
    EXPECT_EQ(g.rt->time().time_scale, 1.0f);

    // The mission help opened from its HUD button: Back closes it.
    g.run("press pausePanelCalled");
    g.run("frames 1");
    EXPECT_EQ(g.top(), "PausePanel");
    EXPECT_EQ(g.unreached(d), std::set<std::string>{});
    g.tap(d.back);
    EXPECT_FALSE(g.shown("PausePanel"));
    EXPECT_FALSE(g.shown("ExitPanel"));
}

INSTANTIATE_TEST_SUITE_P(Devices, PanelWalk, ::testing::Values(kKeyboard, kGamepad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rebinding, AKeyReboundInTheSettingsDoesItsNewJobInTheCityAfterARestart) {
    auto store = std::make_shared<MemoryStore>();
    {
        Game g(store);
        g.run("scene 0");
        g.run("frames 2");
        g.run("press SettingsButton");
        g.run("press OpenPlayerSettings");
        g.run("press OpenBindings");
        // The siren's key: press its button, then J.
        g.run("press Bind_siren_0");
        EXPECT_EQ(g.rt->find_any("Bind_siren_0_Label")->get_component<Text>()->text, "...");
        g.tap(Key::J);
        EXPECT_EQ(g.rt->find_any("Bind_siren_0_Label")->get_component<Text>()->text, "J");
        // F (the water cannon's) on the siren too: the cannon takes J, the siren's key before.
        g.run("press Bind_siren_0");
        g.tap(Key::F);
        EXPECT_EQ(g.rt->find_any("Bind_water_cannon_0_Label")->get_component<Text>()->text, "J");
        EXPECT_NE(g.rt->find_any("KeyBindingsStatus")->get_component<Text>()->text.find("took"),
                  std::string::npos);
        g.run("press Bind_siren_0");
        g.tap(Key::J); // and back: the cannon has F again
        EXPECT_EQ(store->get_string("Binding_siren"), "j - pad_y");
        EXPECT_FALSE(store->has_key("Binding_water_cannon"));
    }
    Game g(store); // a fresh start of the game on the same store
    g.run("scene 1");
    g.run("frames 2");
    g.run("press Car1");
    g.run("frames 2");
    game::GameManager* gm = game::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    const bool before = gm->Start_Seiran;
    g.tap(Key::H); // the old key does nothing now
    EXPECT_EQ(gm->Start_Seiran, before);
    g.tap(Key::J);
    EXPECT_NE(gm->Start_Seiran, before);
    g.tap(Key::PadY); // the gamepad's button kept its place
    EXPECT_EQ(gm->Start_Seiran, before);
}

} // namespace

namespace {

TEST(AdvertKeys, KeysReachOnlyAFullScreenAdvertAndBackClosesItOnceItsCloseButtonShows) {
    Game g;
    kit::ads::NetworkSettings on;
    on.load_delay = 0.1f;
    on.first_game_grace = 0.0f;
    on.interstitial_cap = 0.0f;
    kit::ads::configure(on);
    g.run("scene 0");
    g.run("wait 8"); // the ad manager starts after 3 s and loads its interstitial
    g.run("press PlayButton");
    g.run("press StartGame"); // the loading-advert panel, then the interstitial
    for (int i = 0; i < 900 && !g.shown("AdInterstitial"); ++i)
        g.run("frames 1");
    ASSERT_TRUE(g.shown("AdInterstitial")) << g.out.str().substr(0, 2000);
    ASSERT_FALSE(g.shown("AdInterstitialClose"));
    // Before its close button shows, neither Back nor Enter does anything, here or behind it.
    for (Key k : {Key::Escape, Key::Enter, Key::PadB, Key::PadA})
        g.tap(k);
    EXPECT_TRUE(g.shown("AdInterstitial"));
    EXPECT_FALSE(g.shown("ExitPanel"));
    for (int i = 0; i < 600 && !g.shown("AdInterstitialClose"); ++i)
        g.run("frames 1");
    ASSERT_TRUE(g.shown("AdInterstitialClose"));
    g.tap(Key::Escape);
    EXPECT_FALSE(g.shown("AdInterstitial"));
    EXPECT_FALSE(g.shown("ExitPanel")); // the back key closed the advert and nothing else
}

} // namespace
