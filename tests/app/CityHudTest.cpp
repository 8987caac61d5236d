// The HUD controller on the real city level, through the headless runner: the start countdown after the
// garage, the one pause menu (button, P key, back key behind it) freezing game time and storing its sound
// switch, restart loading the level once, and the warnings fed from the fire engine.
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/CityHudInputs.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameUI.h"
#include "kit/AdNetwork.h"
#include "kit/VehicleController.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace engine;

// Drives the real city level with the same text commands a script would use, then reads the HUD's
// fields and the scene's objects to see what the player would see. SetUp swaps in test services,
// switches the ads off, gives the runtime an in-memory store and loads scene 1, which opens in the
// garage; the tests start by pressing Car1 to leave it. Commands go through run, while loops that
// must look at every frame call advance on the runner themselves. Tests about driving place the
// truck and set its controls directly, so they don't depend on the route or the traffic on the
// way. TearDown puts the process-wide services, ads settings and listener back for the next test.
struct CityHudRun : ::testing::Test {
    // Members are built in order, so the new services are in place before the Runtime below; the
    // returned old ones are kept for TearDown.
    std::shared_ptr<AppServices> previous_services = set_app_services(std::make_shared<AppServices>(true));
    Runtime rt{4};
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    int line = 0;

    void SetUp() override {
        AudioListener::reset();
        kit::ads::NetworkSettings off;
        off.enabled = false;
        kit::ads::configure(off);
        rt.set_store(store);
        runner = std::make_unique<app::HeadlessRunner>(rt, app::kit_game_hooks(), out, err);
        scenes::register_all(rt);
        run("scene 1");
    }
    void TearDown() override {
        // The runner holds on to the runtime and the streams, so it goes first, while the test's
        // services are still installed.
        runner.reset();
        kit::ads::configure({});
        set_app_services(previous_services);
        AudioListener::reset();
    }
    void run(const std::string& text) {
        // A failed ASSERT leaves only this helper, not the test that called it; the command and
        // the runner's error text are printed to show where it went wrong.
        ASSERT_EQ(runner->run_line(text, ++line), app::HeadlessRunner::LineResult::Done) << text << "\n"
                                                                                         << err.str();
    }
    // Looked up afresh on each call, because a reload replaces the object; the level must be
    // loaded, as there is no null check.
    game::GameUI& hud() { return *game::GameUI::manage; }
    // A name that matches no object gives false, just like a hidden one, and an object under an
    // inactive parent isn't shown either.
    bool shown(const std::string& name) {
        GameObject* g = rt.find_any(name);
        return g && g->active_in_hierarchy();
    }
    Transform& truck() { return *game::GameManager::Instance->Current_Player; }
    kit::VehicleController& controller() {
        return *truck().game_object().get_component<kit::VehicleController>();
    }
    // Puts the truck on a straight lane stretch, pointing along it or against it, rolling at a speed.
    void place_on_lane(bool against, float metres_per_second) {
        const kit::LaneGraph& lanes = scenes::city_layout().lanes;
        const kit::Lane* best = nullptr;
        // Picks the lane whose two ends lie farthest apart, which leaves the most room to drive;
        // lanes with fewer than two points have no direction and are passed over.
        for (const kit::Lane& l : lanes.lanes)
            if (l.points.size() >= 2 &&
                (!best || glm::length(l.points.back() - l.points.front()) >
                              glm::length(best->points.back() - best->points.front())))
                best = &l;
        ASSERT_NE(best, nullptr);
        const Vec3 a = best->points.front(), b = best->points.back();
        const Vec3 dir = glm::normalize(b - a);
        // Either way 70% of the lane lies ahead: on a 100 m lane the truck starts at 70 m heading
        // for 0, or at 30 m heading for 100.
        const Vec3 at = a + (b - a) * (against ? 0.7f : 0.3f);
        // Set down slightly above its ride height, so that it settles onto the road rather than
        // starting inside it.
        truck().set_position(at + Vec3(0, controller().ride_height() + 0.2f, 0));
        truck().set_rotation(quat_from_euler({0, yaw_of(against ? -dir : dir), 0}));
        truck().game_object().get_component<Rigidbody>()->set_velocity((against ? -dir : dir) *
                                                                       metres_per_second);
    }
};

TEST_F(CityHudRun, TheCountdownRunsOnceTheGarageClosesThreeTwoOneStart) {
    run("frames 30"); // the garage keeps time frozen: no countdown yet
    Text& label = *hud().panels.gameStart.startTimeUI;
    EXPECT_EQ(label.text, "");
    run("press Car1");
    const double t0 = rt.time().time;
    std::vector<std::pair<double, std::string>> seen;
    for (int i = 0; i < 6 * 60; ++i) {
        // Comparing the label around each single frame catches every change with its time; a
        // longer wait could skip a number.
        const std::string before = label.text;
        ASSERT_TRUE(runner->advance());
        if (label.text != before) seen.emplace_back(rt.time().time - t0, label.text);
    }
    // Must stop the test on a mismatch, since the loop below reads seen[0] to seen[3].
    ASSERT_EQ(seen.size(), 4u) << out.str().substr(0, 400);
    const char* expected[] = {"3", "2", "1", "START"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].second, expected[i]);
        // The first number comes a full second after the pick: "3" at 1 s, "2" at 2 s, "1" at 3 s
        // and "START" at 4 s, each within 0.1 s.
        EXPECT_NEAR(seen[i].first, i + 1.0, 0.1);
    }
    EXPECT_FALSE(shown("startTimeUI"));
    EXPECT_TRUE(hud().gameStarted);
}

TEST_F(CityHudRun, OnePauseMenuFreezesTimeAndStoresTheSoundSwitch) {
    run("press Car1");
    run("wait 1");
    run("press PauseGame");
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_FALSE(shown("gamePlay"));
    const double frozen = rt.time().time;
    run("frames 60");
    // Exact equality is meant: at a time scale of 0 the 60 frames add nothing to the clock.
    EXPECT_EQ(rt.time().time, frozen);
    EXPECT_EQ(rt.time().time_scale, 0.0f);

    run("toggle audioToggle off");
    // The stored value is inverted: 1 means switched off and 0 switched on, for the sound and the
    // music alike.
    EXPECT_EQ(store->get_int("AudioActive"), 1);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    run("toggle musicToggle off");
    EXPECT_EQ(store->get_int("MusicActive"), 1);

    run("toggle audioToggle on");
    EXPECT_EQ(store->get_int("AudioActive"), 0);
    // The back key closes the pause menu, as Resume does; it opens no quit dialog over it.
    run("key Escape");
    EXPECT_FALSE(shown("ExitPanel"));
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_TRUE(shown("gamePlay"));
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    run("frames 30");
    EXPECT_GT(rt.time().time, frozen);

    // The P key opens the same menu.
    run("key P");
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_TRUE(hud().gamePaused);
    EXPECT_EQ(rt.time().time_scale, 0.0f);
}

TEST_F(CityHudRun, RestartPressedTwiceReloadsTheLevelOnce) {
    run("press Car1");
    run("press PauseGame");
    game::GameUI* first = &hud();
    run("press RestartGame");
    run("press RestartGame");
    EXPECT_TRUE(first->gameRest);
    // Restart lifts the pause's freeze at once, so game time runs during the wait below.
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    run("wait 1.6");
    EXPECT_TRUE(shown("loading"));
    int reloads = 0;
    game::GameUI* current = first;
    // Runs all 480 frames instead of stopping at the first reload, so a second one from the extra
    // press would be counted.
    for (int i = 0; i < 8 * 60; ++i) {
        ASSERT_TRUE(runner->advance());
        if (game::GameUI::manage.get() != current) {
            current = game::GameUI::manage.get();
            ++reloads;
        }
    }
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(rt.scene_build_index(), 1);
    EXPECT_TRUE(shown("Garage_Canvus")); // a fresh level starts in the garage
}

TEST_F(CityHudRun, MainMenuGoesBackToTheMenuBehindTheLoadingBar) {
    run("press Car1");
    run("press PauseGame");
    run("press MainMenu");
    run("press ResumeGame"); // leaving: the menu no longer answers
    EXPECT_TRUE(shown("pausePanel"));
    // Stops as soon as the scene changes; the 480 frames are only an upper bound, and the check
    // after the loop fails if the level never left.
    for (int i = 0; i < 8 * 60 && rt.scene_build_index() == 1; ++i)
        ASSERT_TRUE(runner->advance());
    EXPECT_EQ(rt.scene_build_index(), 0);
    EXPECT_EQ(rt.time().time_scale, 1.0f);
}

TEST_F(CityHudRun, DrivingAgainstTheLaneShowsWrongWayAndHardBrakingLightsTheBrake) {
    run("press Car1");
    run("wait 5"); // past the countdown
    // 8 m/s is 28.8 km/h, well above the 15 km/h checked below.
    place_on_lane(true, 8.0f);
    // The inputs are throttle, steering and brake, with an optional handbrake as the fourth.
    controller().set_input(1.0f, 0.0f, 0.0f);
    run("wait 0.5");
    EXPECT_FALSE(hud().carWrongWay); // not at once: a moment against the lane first
    run("wait 1");
    EXPECT_GT(controller().forward_speed_kmh(), 15.0f);
    EXPECT_TRUE(hud().carWrongWay);
    EXPECT_TRUE(shown("wrongWay"));
    EXPECT_EQ(hud().driftAmount, 0);

    place_on_lane(false, 14.0f); // about 50 km/h, the right way
    controller().set_input(1.0f, 0.0f, 0.0f);
    run("wait 1");
    EXPECT_FALSE(hud().carWrongWay);
    EXPECT_FALSE(shown("wrongWay"));
    EXPECT_FALSE(hud().carPenalty); // on the road
    EXPECT_GT(controller().forward_speed_kmh(), 40.0f);
    // The brake light is never hidden, only dimmed: alpha 0.2 at rest and 1 while braking hard.
    EXPECT_NEAR(hud().panels.gamePlay.brakeWarning->color.a, 0.2f, 1e-6f);
    controller().set_input(0.0f, 0.0f, 1.0f);
    run("frames 2");
    EXPECT_TRUE(hud().carBrakeWarning);
    EXPECT_EQ(hud().panels.gamePlay.brakeWarning->color.a, 1.0f);
}

TEST_F(CityHudRun, ThePenaltyClockRunsWhileDrivingOffTheRoads) {
    run("press Car1");
    run("wait 5");
    // The open ground beyond the northernmost road.
    const scenes::CityLayout& city = scenes::city_layout();
    // Starts 30 m past the last grid line in z; the push below is along x only, so the truck
    // doesn't head back to the road.
    const Vec3 at(city.grid_x[city.grid_x.size() / 2] + 20.0f, 0.0f, city.grid_z.back() + 30.0f);
    ASSERT_FALSE(game::HudMeasures::on_road(city.road_segments, at));
    truck().set_position(at + Vec3(0, controller().ride_height() + 0.2f, 0));
    truck().set_rotation(quat_from_euler({0, 90, 0}));
    truck().game_object().get_component<Rigidbody>()->set_velocity(Vec3(6, 0, 0));
    controller().set_input(0.3f, 0.0f, 0.0f);
    run("wait 2");
    EXPECT_TRUE(hud().carPenalty);
    // Two seconds of driving must give more than 1.5, which leaves half a second for the penalty
    // to set in.
    EXPECT_GT(hud().penaltyTime, 1.5f);
    EXPECT_EQ(hud().panels.gamePlay.penaltyText->color, Color::red());
    // Stopped off the road, the clock stands.
    controller().set_input(0.0f, 0.0f, 1.0f);
    run("wait 2");
    // Read after two seconds of braking, so the truck stands; from here the clock must not move at
    // all, though it keeps its value.
    const float stopped_at = hud().penaltyTime;
    run("wait 1");
    EXPECT_FALSE(hud().carPenalty);
    EXPECT_EQ(hud().penaltyTime, stopped_at);
}

TEST_F(CityHudRun, AHandbrakeSlideAtSpeedFillsTheMeterAndBanksCoins) {
    run("press Car1");
    run("wait 5");
    // 16 m/s is 57.6 km/h, fast enough for the handbrake to break the tyres loose.
    place_on_lane(false, 16.0f);
    controller().set_input(1.0f, 0.0f, 0.0f);
    run("wait 0.5");
    // The meter can fall back once the slide ends, so its highest value is kept; the multiplier
    // label is likewise noted if it shows in any frame.
    int peak = 0;
    bool shown_multiplier = false;
    for (int i = 0; i < 120; ++i) {
        // 90 frames of sliding, then 30 with the handbrake released, in which the drift can end
        // and its coins be banked.
        controller().set_input(0.6f, 1.0f, 0.0f, i < 90); // full lock with the handbrake, then let go
        ASSERT_TRUE(runner->advance());
        peak = std::max(peak, hud().driftAmount);
        shown_multiplier = shown_multiplier || shown("driftXText");
    }
    EXPECT_GT(peak, 100);
    EXPECT_TRUE(shown_multiplier);
    EXPECT_GT(hud().totalDriftCoins, 0);
    run("frames 1"); // the label shows what was banked by the frame before
    EXPECT_EQ(hud().panels.gamePlay.driftCoins->text,
              "Drift Coins: " + std::to_string(hud().totalDriftCoins));
}

} // namespace
