// A new player's first ten minutes, played headless by the bots from a fresh store: from the menu's START a
// drive straight on until the vehicle is stuck and the hint's way back, then the demo pilot takes calls for
// ten minutes of game time; and the mission bot wins the first district's six story missions, which opens
// the next district. All the while one task at a time: no call ringing over the other dispatcher's call or
// job, never two countdowns up at once, no mission intro over a running job, and no vehicle held on the
// throttle without moving for longer than the stuck hint allows without the hint showing.
#include "app/runner/BotInput.h"
#include "app/runner/DemoPilot.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "app/runner/MissionPilot.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/StuckHint.h"
#include "game/menu/MainMenu.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/TaskGate.h"
#include "kit/AdNetwork.h"
#include "kit/VehicleController.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

using app::bot::shown;

// What the player sees, checked every frame: the faults of the rules above, with the game time of the first
// few, and how many calls each dispatcher made (so "never both" is not met by neither ever ringing).
struct OneTaskWatch {
    int ring_over_other = 0, two_countdowns = 0, intro_over_job = 0, stuck_without_hint = 0;
    int first_calls = 0, second_calls = 0, hints_pressed = 0;
    long frames_watched = 0; // frames of the city seen, so a watch that saw nothing cannot pass
    // Whether the watch takes the hint's way out as a player would; the mission bot has its own (the
    // upright and checkpoint buttons), and a jump onto another lane would take it off its route.
    bool press_hint = true;
    std::string faults;

    void frame(engine::Runtime& rt) {
        game::CALLSYSTEM* first = game::CALLSYSTEM::Instance_CallingSystem.get();
        game::MisisonCallSystem* second = game::MisisonCallSystem::Instance.get();
        game::Mission_Panel_system* mps = game::Mission_Panel_system::instance.get();
        if (!first || !second || !mps) return;
        ++frames_watched;
        const double t = rt.time().time;
        auto fault = [&](int& count, const char* what) {
            if (count++ < 3) faults += std::to_string(t) + " s: " + what + "\n";
        };
        // A call counts from its ring (a bot may answer it within the frame) to its result panel closing.
        const bool busy1 = game::TaskGate::first_dispatcher_busy(),
                   busy2 = game::TaskGate::second_dispatcher_busy();
        first_calls += busy1 && !busy1_;
        second_calls += busy2 && !busy2_;
        busy1_ = busy1;
        busy2_ = busy2;
        // A call never rings while the other dispatcher's call rings, its job runs or its result shows.
        if ((shown(first->CallUI_Object) && busy2) || (shown(second->UI_call_Panel) && busy1))
            fault(ring_over_other, "a call rings over the other dispatcher's call or job");
        const int countdowns = int(shown(first->time_Panel)) + int(shown(second->time_Panel)) +
                               int(shown(mps->Mission1Time_Panel));
        if (countdowns > 1) fault(two_countdowns, "two countdowns on screen");
        const bool job = first->accepted || second->running_site() != nullptr;
        for (const auto& intro : mps->MisisonPanels)
            if (job && shown(intro)) fault(intro_over_job, "a mission intro over a running job");
        watch_stuck(rt, fault);
    }

  private:
    template <class Fault> void watch_stuck(engine::Runtime& rt, Fault& fault) {
        const float dt = rt.time().delta_time;
        kit::VehicleController* vc = app::bot::controller();
        if (!hint_) hint_ = rt.find_any("StuckHintPanel"); // once per level: a search walks every object
        const bool hint = hint_ && hint_->active_self();
        if (!vc || dt <= 0.0f) return;
        if (vc != vehicle_) { // another vehicle or a new level: a fresh count
            vehicle_ = vc;
            still_ = 0.0f;
        }
        const bool trying = std::abs(vc->throttle()) > 0.5f && vc->speed_kmh() < game::StuckHint::kStillKmh;
        still_ = trying ? still_ + dt : (vc->speed_kmh() >= game::StuckHint::kStillKmh ? 0.0f : still_);
        if (still_ > game::StuckHint::kStuckSeconds + 0.1f && !hint)
            fault(stuck_without_hint, "held still on the throttle with no hint");
        // A player reads the hint for a second, then takes its way out.
        hint_for_ = hint ? hint_for_ + dt : 0.0f;
        if (press_hint && hint_for_ > 1.0f && app::bot::press("back_to_road")) {
            ++hints_pressed;
            hint_for_ = 0.0f;
            still_ = 0.0f;
        }
    }

    bool busy1_ = false, busy2_ = false;
    engine::Ref<engine::GameObject> hint_;
    const kit::VehicleController* vehicle_ = nullptr;
    float still_ = 0.0f, hint_for_ = 0.0f;
};

// Each scenario runs on several seeds: the traffic, the calls and their sites differ from seed to seed.
struct FirstTenMinutes : ::testing::TestWithParam<std::uint64_t> {
    std::shared_ptr<engine::AppServices> previous_services =
        engine::set_app_services(std::make_shared<engine::AppServices>(true));
    const std::uint64_t seed = GetParam();
    engine::Runtime rt{seed};
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>(); // a fresh store
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    OneTaskWatch watch;
    std::string timeline;

    void SetUp() override {
        rt.set_store(store);
        runner = std::make_unique<app::HeadlessRunner>(rt, app::kit_game_hooks(), out, err);
        scenes::register_all(rt);
    }
    void TearDown() override {
        runner.reset();
        engine::set_app_services(previous_services);
    }
    std::function<void(const std::string&)> note() {
        return [this](const std::string& e) { timeline += std::to_string(rt.time().time) + " " + e + "\n"; };
    }
    // One frame, the watch, and the adverts closed as a player closes them once their button shows.
    bool frame() {
        if (!runner->advance()) return false;
        watch.frame(rt);
        if (rt.time().frame_count % 15 == 0) // a player closes it within a quarter of a second
            for (const char* close : {kit::ads::kInterstitialClose, "AdRewardedSkip", "AdRewardedClose"})
                app::bot::press(close);
        return true;
    }
    // Frames until `done` or `seconds` of game time (bounded by frames too, so a frozen game fails).
    bool play(const std::function<bool()>& done, double seconds) {
        const double end = rt.time().time + seconds;
        for (long frames = long(seconds * 60.0 * 2.0); !done() && rt.time().time < end && frames > 0;
             --frames)
            if (!frame()) return false;
        return done();
    }
    // The title's PLAY, then START on the level list, as a new player does.
    void start_from_the_menu() {
        rt.load_scene(0);
        play([] { return false; }, 1.0);
        ASSERT_TRUE(app::bot::press("PlayButton"));
        ASSERT_TRUE(runner->advance());
        ASSERT_TRUE(app::bot::press("StartGame"));
        ASSERT_TRUE(play([&] { return rt.scene_build_index() == 1; }, 30.0));
        ASSERT_TRUE(runner->advance());
    }
    void play_missions(int first, int last);
    void expect_one_task_at_a_time() {
        EXPECT_GT(watch.frames_watched, 3000);
        EXPECT_EQ(watch.ring_over_other, 0) << watch.faults << timeline;
        EXPECT_EQ(watch.two_countdowns, 0) << watch.faults << timeline;
        EXPECT_EQ(watch.intro_over_job, 0) << watch.faults << timeline;
        EXPECT_EQ(watch.stuck_without_hint, 0) << watch.faults << timeline;
    }
};

TEST_P(FirstTenMinutes, DemoLoopTakesCallsForTenMinutesOneTaskAtATime) {
    start_from_the_menu();
    // A new player's first drive: the fire engine, then W held straight on until it can go no further; the
    // hint offers the way back to the road, which the watch takes as a player would.
    ASSERT_TRUE(app::bot::press("Car1"));
    ASSERT_TRUE(play(
        [&] {
            if (kit::VehicleController* vc = app::bot::controller()) vc->set_input(1.0f, 0.0f, 0.0f);
            return watch.hints_pressed > 0;
        },
        120.0))
        << watch.faults;
    // Back to the garage, from where the demo pilot plays on.
    ASSERT_TRUE(app::bot::press("HomeActive"));
    ASSERT_TRUE(runner->advance());
    auto& pilot = rt.scene().create("DemoPilot").add_component<app::DemoPilot>();
    pilot.keep_going = true;
    pilot.on_event = note();
    const double start = rt.time().time;
    play([] { return false; }, 600.0);
    EXPECT_GE(rt.time().time - start, 599.0) << "the game froze";
    expect_one_task_at_a_time();
    // Both dispatchers rang, one after the other, and jobs were paid.
    EXPECT_GE(watch.first_calls, 3) << timeline;
    EXPECT_GE(watch.second_calls, 1) << timeline;
    EXPECT_GE(pilot.jobs_paid(), 2) << timeline;
    EXPECT_EQ(store->get_int("CurrentLevelNumber"), 0);
}

// The mission bot plays the first district's six missions one after another in one store, each from the
// level's start as a player coming back to it would: three in each half of the run. Only the sixth win opens
// the next district in the level list.
void FirstTenMinutes::play_missions(int first, int last) {
    watch.press_hint = false;
    for (int k = first; k <= last; ++k) {
        SCOPED_TRACE("mission " + std::to_string(k));
        // The level afresh for each mission, the store and the random source going on from mission to
        // mission.
        rt.load_scene(1);
        ASSERT_TRUE(runner->advance());
        auto& pilot = rt.scene().create("MissionPilot").add_component<app::MissionPilot>();
        pilot.mission = k;
        pilot.on_event = note();
        ASSERT_TRUE(play([&] { return pilot.finished(); }, 300.0)) << timeline;
        ASSERT_TRUE(pilot.succeeded()) << timeline;
        EXPECT_EQ(store->get_int("DistrictMissionsWon0"), (1 << k) - 1);
        EXPECT_EQ(store->get_int("CurrentLevelUnlocked"), k < 6 ? 0 : 1);
    }
    expect_one_task_at_a_time();
    // Back at the menu, the level list offers the second district only after the sixth.
    rt.load_scene(0);
    ASSERT_TRUE(runner->advance());
    game::MainMenu* menu = rt.scene().find_object_of_type<game::MainMenu>(true);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->levelSetting.size(), 3u);
    EXPECT_EQ(menu->levelSetting[1].locked, last < 6);
    EXPECT_TRUE(menu->levelSetting[2].locked);
}

TEST_P(FirstTenMinutes, StoryRunOfTheFirstThreeMissionsKeepsTheNextDistrictShut) {
    EXPECT_EQ(store->get_int("CurrentLevelUnlocked"), 0);
    play_missions(1, 3);
}

TEST_P(FirstTenMinutes, StoryRunOfTheLastThreeMissionsOpensTheNextDistrict) {
    store->set_int("DistrictMissionsWon0", 7); // what the first three wins wrote, as the test above shows
    play_missions(4, 6);
    EXPECT_NE(out.str().find("All six missions of district 0 won: district 1 unlocked"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FirstTenMinutes, ::testing::Values(1, 2, 3, 4, 5, 6));

} // namespace
