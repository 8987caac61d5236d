// Touch-screen fingers pushed as SDL events through the window under the offscreen driver: a finger taps the
// garage (SDL's mouse echo of a finger is not a second tap), two fingers pinch the city map, a tap on a job
// site's marker sets the route there, and a one-finger swipe turns the showroom's stand to the right.
#include "app/desktop/DesktopApp.h"
#include "app/runner/CommandLine.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/platform/AppServices.h"
#include "game/camera/MapScreen.h"
#include "game/gameplay/GameManager.h"
#include "game/menu/MainMenu.h"
#include "game/missions/MissionArrowTarget.h"
#include "scenes/Scenes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

constexpr float kW = 320.0f, kH = 180.0f; // the window; the reference frame is four times as large

// A finger at a reference-frame point (SDL gives fingers as shares of the window).
void push_finger(Uint32 type, SDL_FingerID finger, engine::Vec2 ref) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = ref.x / 1280.0f;
    e.tfinger.y = ref.y / 720.0f;
    e.tfinger.pressure = 1.0f;
    SDL_PushEvent(&e);
}

// What SDL adds for a finger when it makes the mouse follow touches.
void push_mouse_echo(engine::Vec2 ref, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(ref.x * kW / 1280.0f);
    e.button.y = static_cast<int>(ref.y * kH / 720.0f);
    SDL_PushEvent(&e);
}

struct TouchWindowTest : ::testing::Test {
    std::shared_ptr<engine::AppServices> previous =
        engine::set_app_services(std::make_shared<engine::AppServices>(true));
    engine::Runtime rt{11};
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    std::map<std::uint64_t, std::function<void()>> events;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        scenes::register_all(rt);
        rt.set_store(std::make_shared<engine::MemoryStore>());
        rt.store().set_int("QualitySettings", 1); // the lowest level keeps the software renderer quick
        runner = std::make_unique<app::HeadlessRunner>(rt, app::kit_game_hooks(), out, err,
                                                       app::RunnerOptions{1.0f / 60.0f, 4.0});
    }
    void TearDown() override {
        runner.reset();
        engine::set_app_services(previous);
    }
    int run(int scene) {
        app::CommandLine cl;
        cl.window = true;
        cl.width = static_cast<int>(kW);
        cl.height = static_cast<int>(kH);
        cl.max_seconds = 4.0;
        // Recording steps at the fixed frame time, so a busy machine plays the same frames.
        cl.record =
            (std::filesystem::temp_directory_path() / ("siren-touch-" + std::to_string(::getpid()) + ".txt"))
                .string();
        app::desktop::WindowHooks hooks;
        hooks.start_scene = scene;
        hooks.before_frame = [&](std::uint64_t frame) {
            if (auto it = events.find(frame); it != events.end()) it->second();
        };
        const int rc = app::desktop::run_window(*runner, cl, hooks);
        std::filesystem::remove(cl.record);
        return rc;
    }
};

TEST_F(TouchWindowTest, FingersTapTheGaragePinchTheMapAndPickAJobSite) {
    const engine::Vec2 car1(195, 350); // the fire engine's card in the garage
    bool garage_after_echo = false, map_open = false;
    float size_before = 0.0f, size_after = 0.0f;
    engine::Transform* picked = nullptr;
    engine::Transform* site = nullptr;
    engine::Vec2 marker{0.0f};
    auto map_camera = [] { return game::MapScreen::Instance->mapCamera.get(); };
    events = {
        {5, [&] { push_mouse_echo(car1, true); }},
        {7, [&] { push_mouse_echo(car1, false); }},
        {9, [&] { garage_after_echo = game::GameManager::Instance->Garage_Canvus->active_self(); }},
        {10, [&] { push_finger(SDL_FINGERDOWN, 1001, car1); }},
        {12, [&] { push_finger(SDL_FINGERUP, 1001, car1); }},
        {20,
         [] {
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.keysym.sym = SDLK_m;
             SDL_PushEvent(&e);
             e.type = SDL_KEYUP;
             SDL_PushEvent(&e);
         }},
        {24,
         [&] {
             map_open = game::MapScreen::Instance->is_open();
             size_before = map_camera()->orthographic_size;
             push_finger(SDL_FINGERDOWN, 5000, {540, 360});
             push_finger(SDL_FINGERDOWN, 9000, {740, 360});
         }},
        {25,
         [&] {
             push_finger(SDL_FINGERMOTION, 5000, {490, 360});
         }},
        {26,
         [&] {
             push_finger(SDL_FINGERMOTION, 5000, {440, 360});
             push_finger(SDL_FINGERMOTION, 9000, {840, 360});
         }},
        {27,
         [&] {
             push_finger(SDL_FINGERUP, 5000, {440, 360});
             push_finger(SDL_FINGERUP, 9000, {840, 360});
         }},
        {29,
         [&] {
             size_after = map_camera()->orthographic_size;
             engine::GameObject* m = rt.find("MapMarker_FireMission_0");
             site = &rt.find_any("FireMission_0")->transform();
             const engine::Vec3 p = map_camera()->world_to_screen_point(m->transform().position());
             marker = {p.x, p.y};
             push_finger(SDL_FINGERDOWN, 42, marker);
         }},
        {31, [&] { push_finger(SDL_FINGERUP, 42, marker); }},
        {33, [&] { picked = game::MissionArrowTarget::waypoint(); }},
    };
    ASSERT_EQ(run(1), 0) << err.str();
    EXPECT_TRUE(garage_after_echo) << "the mouse echo of a finger pressed the garage";
    EXPECT_TRUE(map_open);
    // The fingers spread from 200 to 400 reference points: the map shows half as much.
    EXPECT_NEAR(size_after, size_before * 0.5f, size_before * 0.01f);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(picked, site);
}

TEST_F(TouchWindowTest, ASwipeToTheRightTurnsTheShowroomStandTheSameWay) {
    float turned = 0.0f, idle = 0.0f, last = 0.0f;
    auto yaw = [&] {
        game::MainMenu* menu = rt.find_object_of_type<game::MainMenu>();
        return menu ? menu->transform().euler_angles().y : 0.0f;
    };
    events[4] = [&] { last = yaw(); };
    for (int i = 5; i < 30; ++i)
        events[std::uint64_t(i)] = [&] {
            idle += engine::delta_angle(last, yaw());
            last = yaw();
        };
    events[30] = [&] {
        last = yaw();
        push_finger(SDL_FINGERDOWN, 77, {400, 500});
    };
    for (int i = 1; i <= 60; ++i)
        events[30 + std::uint64_t(i)] = [&, i] {
            turned += engine::delta_angle(last, yaw());
            last = yaw();
            push_finger(SDL_FINGERMOTION, 77, {400.0f + 12.0f * float(i), 500});
        };
    events[91] = [&] {
        turned += engine::delta_angle(last, yaw());
        push_finger(SDL_FINGERUP, 77, {1120, 500});
    };
    ASSERT_EQ(run(0), 0) << err.str();
    // Idle, the rig orbits slowly (25 frames); the swipe (60 frames) turns it a good deal faster, the
    // positive way.
    EXPECT_GT(turned, 100.0f);
    EXPECT_GT(turned, 20.0f * std::abs(idle));
}

} // namespace
