// The window under SDL's offscreen video driver, driven by pushed SDL events and a virtual gamepad: a
// recorded play replays headless to the same dumps, a gamepad alone picks the fire engine and drives it, and
// pulling the pad out lets go of the throttle at once.
#include "app/desktop/DesktopApp.h"
#include "app/desktop/InputMapper.h"
#include "app/runner/CommandLine.h"
#include "app/runner/Dump.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameUI.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "scenes/Scenes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using Events = std::map<std::uint64_t, std::function<void()>>;

void push_key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void push_click(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// One game in the window (or headless) on an in-memory store, with what it printed.
struct Game {
    std::shared_ptr<engine::AppServices> previous =
        engine::set_app_services(std::make_shared<engine::AppServices>(true));
    engine::Runtime rt{11};
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    explicit Game(float dt, double max_seconds = 0.0) {
        scenes::register_all(rt);
        rt.set_store(std::make_shared<engine::MemoryStore>());
        // The stored quality picks the level at start: the lowest keeps these runs quick on a software
        // renderer.
        rt.store().set_int("QualitySettings", 1);
        runner = std::make_unique<app::HeadlessRunner>(rt, app::kit_game_hooks(), out, err,
                                                       app::RunnerOptions{dt, max_seconds});
    }
    ~Game() {
        runner.reset();
        engine::set_app_services(previous);
    }
};

std::string state_of(engine::Runtime& rt) {
    std::string s = app::json_line(app::dump_store(rt.store()));
    if (engine::GameObject* car = app::kit_game_hooks().current_vehicle())
        s.append("\n").append(app::json_line(app::dump_object(*car)));
    // The traffic too: a replay a frame out of step would leave it elsewhere.
    for (const auto& obj : rt.scene().objects())
        if (obj->get_component<kit::TrafficVehicle>() && !obj->is_pending_destroy())
            s.append("\n").append(app::json_line(app::dump_object(*obj)));
    return s;
}

float speed_of_player() {
    engine::GameObject* car = app::kit_game_hooks().current_vehicle();
    auto* vc = car ? car->get_component<kit::VehicleController>() : nullptr;
    return vc ? vc->speed_kmh() : -1.0f;
}

struct WindowTest : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("siren-window-" + std::to_string(::getpid()));
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    app::CommandLine window_line(double seconds) {
        app::CommandLine cl;
        cl.window = true;
        cl.width = 320;
        cl.height = 180;
        cl.max_seconds = seconds;
        return cl;
    }
    // Window pixels of a reference point at 320 x 180.
    static int px(float ref) { return static_cast<int>(ref * 0.25f); }
};

} // namespace

TEST_F(WindowTest, ARecordedPlayReplaysHeadlessToTheSameState) {
    app::CommandLine cl = window_line(6.0);
    cl.record = (dir / "play.txt").string();
    std::string window_state;
    float speed_in_window = 0.0f;
    std::uint64_t window_frames = 0;
    {
        Game g(cl.dt, cl.max_seconds);
        Events ev{
            // Pick the fire engine in the garage with the mouse (its button's centre is 195, 350).
            {10, [] { push_click(px(195), px(350), true); }},
            {12, [] { push_click(px(195), px(350), false); }},
            {30, [] { push_key(SDLK_w, true); }},
            {140, [&] { speed_in_window = speed_of_player(); }},
            {150, [] { push_key(SDLK_d, true); }},
            {190, [] { push_key(SDLK_d, false); }},
            {200, [] { push_key(SDLK_f, true); }},
            {202, [] { push_key(SDLK_f, false); }},
            {300, [] { push_key(SDLK_q, true); }}, // the cannon turns as the run ends, still driving
        };
        app::desktop::WindowHooks hooks;
        hooks.start_scene = 1;
        hooks.before_frame = [&](std::uint64_t frame) {
            if (auto it = ev.find(frame); it != ev.end()) it->second();
        };
        hooks.at_end = [&](engine::Runtime& rt) { window_state = state_of(rt); };
        ASSERT_EQ(app::desktop::run_window(*g.runner, cl, hooks), 0) << g.err.str();
        window_frames = g.runner->frames();
        EXPECT_GT(window_frames, 300u);
    }
    ASSERT_FALSE(window_state.empty());
    EXPECT_GT(speed_in_window, 15.0f); // the fire engine was picked and driven

    std::ifstream recorded(cl.record);
    std::stringstream script;
    script << recorded.rdbuf();
    EXPECT_NE(script.str().find("input +w"), std::string::npos) << script.str();
    EXPECT_NE(script.str().find(" tap "), std::string::npos) << script.str();

    Game replay(cl.dt);
    std::istringstream in(script.str());
    ASSERT_EQ(replay.runner->run_script(in), 0) << replay.out.str();
    EXPECT_EQ(replay.runner->frames(), window_frames);
    EXPECT_EQ(state_of(replay.rt), window_state);
}

TEST_F(WindowTest, AGamepadAlonePicksTheFireEngineAndDrivesUntilItIsPulledOut) {
    app::CommandLine cl = window_line(5.0);
    cl.record = (dir / "pad.txt").string(); // recording steps at the fixed frame time: the same run each time
    Game g(cl.dt, cl.max_seconds);
    int pad_index = -1;
    SDL_Joystick* pad = nullptr;
    float speed_on_pad = 0.0f, throttle_on_pad = 0.0f, steer_on_pad = 0.0f, throttle_after = 1.0f;
    Events ev{
        {5,
         [&] {
             pad_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                   SDL_CONTROLLER_BUTTON_MAX, 0);
             pad = pad_index >= 0 ? SDL_JoystickOpen(pad_index) : nullptr;
             // Triggers rest at the low end of their travel, as on a real pad.
             SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
             SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
         }},
        // The garage freezes time: A presses the focused first vehicle, the fire engine.
        {15, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1); }},
        {17, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0); }},
        {40, [&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); }},
        {190, [&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768); }},
        {200,
         [&] {
             speed_on_pad = speed_of_player();
             engine::GameObject* car = app::kit_game_hooks().current_vehicle();
             if (auto* vc = car ? car->get_component<kit::VehicleController>() : nullptr) {
                 throttle_on_pad = vc->throttle();
                 steer_on_pad = vc->steer();
             }
             SDL_JoystickClose(pad);
             SDL_JoystickDetachVirtual(pad_index);
         }},
        {205,
         [&] {
             engine::GameObject* car = app::kit_game_hooks().current_vehicle();
             auto* vc = car ? car->get_component<kit::VehicleController>() : nullptr;
             throttle_after = vc ? vc->throttle() : 1.0f;
         }},
    };
    app::desktop::WindowHooks hooks;
    hooks.start_scene = 1; // the city
    hooks.before_frame = [&](std::uint64_t frame) {
        if (auto it = ev.find(frame); it != ev.end()) it->second();
    };
    ASSERT_EQ(app::desktop::run_window(*g.runner, cl, hooks), 0) << g.err.str();
    ASSERT_GE(pad_index, 0) << SDL_GetError();
    // Full right trigger and the left stick hard left reach the fire engine, and it drives.
    EXPECT_EQ(throttle_on_pad, 1.0f);
    EXPECT_EQ(steer_on_pad, -1.0f);
    EXPECT_GT(speed_on_pad, 15.0f) << g.out.str();
    // Pulled out: the keyboard has the vehicle again at once, nothing held.
    EXPECT_EQ(throttle_after, 0.0f);
}

TEST(InputMapping, PadButtonsAreKeysOfTheirOwn) {
    using engine::Key;
    // The controls table gives them their meaning (A accepts a ringing call or gets in, B declines or goes
    // back): the front end only names them.
    EXPECT_EQ(app::desktop::key_for_pad_button(SDL_CONTROLLER_BUTTON_A), Key::PadA);
    EXPECT_EQ(app::desktop::key_for_pad_button(SDL_CONTROLLER_BUTTON_B), Key::PadB);
    EXPECT_EQ(app::desktop::key_for_pad_button(SDL_CONTROLLER_BUTTON_START), Key::PadStart);
    EXPECT_EQ(app::desktop::key_for_pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Key::PadDown);
    EXPECT_FALSE(app::desktop::key_for_pad_button(SDL_CONTROLLER_BUTTON_INVALID));
    EXPECT_EQ(app::desktop::key_from_sdl(SDLK_F12), Key::F12);
    EXPECT_EQ(app::desktop::key_from_sdl(SDLK_q), Key::Q);
    EXPECT_FALSE(app::desktop::key_from_sdl(SDLK_CAPSLOCK));
    // Sticks rest inside their dead zone and reach the full range at the end of their travel.
    EXPECT_EQ(app::desktop::shape_axis(3000, false), 0.0f);
    EXPECT_EQ(app::desktop::shape_axis(32767, false), 1.0f);
    EXPECT_EQ(app::desktop::shape_axis(-32768, false), -1.0f);
    EXPECT_EQ(app::desktop::shape_axis(32767, true), 1.0f);
}

TEST_F(WindowTest, LeavingTheWindowWhileDrivingOpensThePausePanel) {
    app::CommandLine cl = window_line(1.5);
    cl.record = (dir / "focus.txt").string();
    Game g(cl.dt, cl.max_seconds);
    bool paused_before = true, paused_after = false, hud_paused = false;
    float scale_after = 1.0f;
    auto paused = [&] {
        engine::GameObject* panel = g.rt.find_any("pausePanel");
        return panel && panel->active_in_hierarchy();
    };
    Events ev{
        {10, [] { push_click(px(195), px(350), true); }},
        {12, [] { push_click(px(195), px(350), false); }},
        {40,
         [&] {
             paused_before = paused();
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
             SDL_PushEvent(&e);
         }},
        {45,
         [&] {
             paused_after = paused();
             scale_after = g.rt.time().time_scale;
             // The same pause menu as the pause button's: the HUD's.
             game::GameUI* hud = game::GameUI::manage.get();
             hud_paused = hud && hud->gamePaused;
         }},
    };
    app::desktop::WindowHooks hooks;
    hooks.start_scene = 1; // the city
    hooks.before_frame = [&](std::uint64_t frame) {
        if (auto it = ev.find(frame); it != ev.end()) it->second();
    };
    ASSERT_EQ(app::desktop::run_window(*g.runner, cl, hooks), 0) << g.err.str();
    EXPECT_FALSE(paused_before);
    EXPECT_TRUE(paused_after);
    EXPECT_TRUE(hud_paused);
    EXPECT_EQ(scale_after, 0.0f);
}

namespace {

// The name of the panel that has the keys and of its highlighted control.
std::string top_panel() {
    engine::GameObject* p = engine::ui::navigator().panel();
    return p ? p->name() : "";
}
std::string focused_control() {
    engine::Selectable* s = engine::ui::navigator().focused();
    return s ? s->game_object().name() : "";
}

} // namespace

TEST_F(WindowTest, AGamepadAloneGoesFromTheMenuToTheCityPausesAndComesBackToQuit) {
    app::CommandLine cl = window_line(90.0);
    cl.record = (dir / "loop.txt").string(); // the fixed frame time: the same run each time
    Game g(cl.dt, cl.max_seconds);
    int pad_index = -1;
    SDL_Joystick* pad = nullptr;
    auto in_scene = [&](int n) { return g.rt.scene_build_index() == n; };
    struct Step {
        const char* what;
        std::function<bool()> ready;
        SDL_GameControllerButton button;
    };
    using B = SDL_GameControllerButton;
    const std::vector<Step> steps = {
        {"title", [&] { return in_scene(0) && focused_control() == "PlayButton"; },
         SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"to settings", [&] { return focused_control() == "GarageButton"; }, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"open settings", [&] { return focused_control() == "SettingsButton"; }, SDL_CONTROLLER_BUTTON_A},
        {"settings up", [&] { return top_panel() == "Settings"; }, SDL_CONTROLLER_BUTTON_B},
        {"back on the title", [&] { return top_panel() == "MainMenu"; }, SDL_CONTROLLER_BUTTON_B},
        {"quit dialog", [&] { return top_panel() == "ExitPanel" && focused_control() == "NO_Button"; },
         SDL_CONTROLLER_BUTTON_B},
        {"play", [&] { return top_panel() == "MainMenu" && focused_control() == "PlayButton"; },
         SDL_CONTROLLER_BUTTON_A},
        {"level list", [&] { return top_panel() == "SelectLevel"; }, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"to start", [&] { return focused_control() == "LevelBack"; }, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {"start", [&] { return focused_control() == "StartGame"; }, SDL_CONTROLLER_BUTTON_A},
        {"garage", [&] { return in_scene(1) && focused_control() == "Car1"; }, SDL_CONTROLLER_BUTTON_A},
        {"driving", [&] { return in_scene(1) && top_panel().empty() && g.rt.time().time_scale == 1.0f; },
         SDL_CONTROLLER_BUTTON_START},
        {"paused", [&] { return top_panel() == "pausePanel"; }, SDL_CONTROLLER_BUTTON_B},
        {"resumed", [&] { return top_panel().empty() && g.rt.time().time_scale == 1.0f; },
         SDL_CONTROLLER_BUTTON_START},
        {"paused again", [&] { return top_panel() == "pausePanel" && focused_control() == "ResumeGame"; },
         SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"to the menu", [&] { return focused_control() == "RestartGame"; }, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"main menu", [&] { return focused_control() == "MainMenu"; }, SDL_CONTROLLER_BUTTON_A},
        {"menu again", [&] { return in_scene(0) && top_panel() == "MainMenu"; }, SDL_CONTROLLER_BUTTON_B},
        {"quit dialog again", [&] { return top_panel() == "ExitPanel"; }, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {"yes", [&] { return focused_control() == "Quit_Button"; }, SDL_CONTROLLER_BUTTON_A},
    };
    std::size_t next = 0;
    int release_in = -1;
    B held = SDL_CONTROLLER_BUTTON_INVALID;
    app::desktop::WindowHooks hooks;
    hooks.start_scene = 0;
    hooks.before_frame = [&](std::uint64_t frame) {
        if (frame == 3) {
            pad_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                  SDL_CONTROLLER_BUTTON_MAX, 0);
            pad = pad_index >= 0 ? SDL_JoystickOpen(pad_index) : nullptr;
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
            return;
        }
        if (!pad) return;
        if (release_in > 0 && --release_in == 0) {
            SDL_JoystickSetVirtualButton(pad, held, 0);
            release_in = -3; // a few frames between presses
            return;
        }
        if (release_in < -1) {
            ++release_in;
            return;
        }
        if (release_in > 0 || next >= steps.size() || !steps[next].ready()) return;
        held = steps[next].button;
        SDL_JoystickSetVirtualButton(pad, held, 1);
        release_in = 2;
        ++next;
    };
    ASSERT_EQ(app::desktop::run_window(*g.runner, cl, hooks), 0) << g.err.str();
    if (pad) SDL_JoystickClose(pad);
    if (pad_index >= 0) SDL_JoystickDetachVirtual(pad_index);
    ASSERT_GE(pad_index, 0) << SDL_GetError();
    EXPECT_EQ(next, steps.size()) << "stuck before \"" << (next < steps.size() ? steps[next].what : "")
                                  << "\" on " << top_panel() << " / " << focused_control();
    EXPECT_TRUE(engine::app_services().quit_requested()); // YES on the quit dialog ended the run
}
