// The runner in-process on tiny scenes: the output protocol, frame time, presses, dumps, hooks and limits.
#include "app/runner/HeadlessRunner.h"

#include "TestScenes.h"
#include "engine/core/MemoryStore.h"
#include "engine/platform/AppServices.h"
#include "engine/store/SqliteStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using app::HeadlessRunner;
using nlohmann::json;

namespace {

// Runs scripts through a HeadlessRunner inside the test process, on small test scenes, and
// compares the text it prints with exact expected lines. The fixture joins one runtime, a memory
// store, two string streams and a runner; run() feeds a script and the helpers cut the collected
// output into lines, results or JSON dumps. Frame numbers and output go on from one run() to the
// next, while script line numbers start again at 1, so tests clear the output between runs where
// it matters. make() swaps in a runner with other options or hooks on the same runtime.
std::filesystem::path fresh_dir(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("siren-runner-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct RunnerTest : ::testing::Test {
    // Declared before the runtime because members are built in this order: the runtime is then
    // constructed with the new services installed.
    std::shared_ptr<engine::AppServices> previous_services =
        engine::set_app_services(std::make_shared<engine::AppServices>(true));
    engine::Runtime rt{7};
    std::ostringstream out, err;
    std::unique_ptr<HeadlessRunner> runner;

    void SetUp() override {
        testscenes::register_scenes(rt);
        rt.set_store(std::make_shared<engine::MemoryStore>());
        make();
    }
    void TearDown() override {
        // The runner is destroyed before the earlier services come back, so it ends under those it
        // ran with.
        runner.reset();
        engine::set_app_services(previous_services);
    }
    void make(app::RunnerOptions options = {}, app::GameHooks hooks = app::ui_game_hooks()) {
        // Assigning alone would build the new runner before destroying the old one, and two would
        // share the runtime and the streams for a moment. The new runner counts its frames from
        // zero.
        runner.reset();
        runner = std::make_unique<HeadlessRunner>(rt, std::move(hooks), out, err, options);
    }
    int run(const std::string& script) {
        std::istringstream in(script);
        return runner->run_script(in);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }
    bool has_line(const std::string& l) const {
        auto v = lines();
        return std::find(v.begin(), v.end(), l) != v.end();
    }
    // Lines after "#done N-1" (or the start) up to and including the result of line N.
    std::vector<std::string> lines_of(int n) const {
        std::vector<std::string> all = lines(), part;
        bool in = n == 1;
        for (auto& l : all) {
            if (!in && l == "#done " + std::to_string(n - 1)) {
                in = true;
                continue;
            }
            if (!in) continue;
            part.push_back(l);
            // A prefix is enough here because an error result goes on with its message after the
            // number.
            if (l.rfind("#done " + std::to_string(n), 0) == 0 ||
                l.rfind("#error " + std::to_string(n), 0) == 0)
                break;
        }
        return part;
    }
    std::string last_line() const {
        auto v = lines();
        return v.empty() ? "" : v.back();
    }
    std::vector<json> dumps() const {
        std::vector<json> v;
        // parse throws on malformed JSON, which fails the test, so a dump that is returned was
        // readable.
        for (auto& l : lines())
            if (!l.empty() && l[0] == '{') v.push_back(json::parse(l));
        return v;
    }
};

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

TEST_F(RunnerTest, LogLinesCarryGameTimeAndFrameThenEachCommandReportsDone) {
    EXPECT_EQ(run("scene 0\n# comment\n\nframes 2\n"), 0);
    auto v = lines();
    ASSERT_GE(v.size(), 4u);
    // The scene command itself runs one frame, so its log lines carry frame 1 and 1/60 = 0.017 s.
    EXPECT_EQ(v[0], "[0.017 1] beacon start");
    // Only the start of this line is fixed; what follows the word is left open.
    EXPECT_EQ(v[1].rfind("[0.017 1] roll ", 0), 0u) << v[1];
    EXPECT_EQ(v[2], "#done 1");
    EXPECT_EQ(v.back(), "#done 4"); // blank and comment lines report nothing
    EXPECT_EQ(v.size(), 4u);
    // One frame for the scene and two for the last line.
    EXPECT_EQ(runner->frames(), 3u);
    EXPECT_TRUE(err.str().empty());
}

TEST_F(RunnerTest, FramesAndWaitAdvanceFrameTimeAndTimeScaleDoesNotStretchWait) {
    // At 50 frames a second the script takes 10 + 50 + 0 = 60 frames, which is 60/50 = 1.2 s.
    make({1.0f / 50.0f, 0.0});
    EXPECT_EQ(run("frames 10\nwait 1\nwait 0\n"), 0);
    EXPECT_EQ(runner->frames(), 60u);
    EXPECT_NEAR(rt.time().time, 1.2, 1e-5);

    // With game time stopped, the wait still runs 0.5 * 50 = 25 frames, up to 85. The elapsed time
    // counts those too: 85/50 = 1.7 s.
    rt.set_time_scale(0.0f);
    EXPECT_EQ(run("wait 0.5\n"), 0);
    EXPECT_EQ(runner->frames(), 85u);
    EXPECT_NEAR(rt.time().time, 1.2, 1e-5); // game time stood still, the wait did not
    EXPECT_NEAR(runner->elapsed_seconds(), 1.7, 1e-5);
}

TEST_F(RunnerTest, UntilStopsAtTheLineOrFailsAfterItsSeconds) {
    EXPECT_EQ(run("scene 0\nuntil \"beacon ready\" 2\n"), 0);
    EXPECT_EQ(last_line(), "#done 2");
    EXPECT_EQ(runner->frames(), 61u); // ready one game second after the first frame, no frame more

    out.str("");
    EXPECT_EQ(run("until \"never logged\" 0.5\nframes 1\n"), 1);
    EXPECT_EQ(last_line(), "#error 1 no log line containing \"never logged\" within 0.5 s");
    // Half a second is 30 frames after the 61 above. The "frames 1" behind the failed line did not
    // run, or this would be 92.
    EXPECT_EQ(runner->frames(), 91u);
}

TEST_F(RunnerTest, UntilOnlyWatchesLinesLoggedAfterItStarts) {
    EXPECT_EQ(run("scene 0\nuntil \"beacon start\" 0.1\n"), 1);
    EXPECT_EQ(last_line(), "#error 2 no log line containing \"beacon start\" within 0.1 s");
}

TEST_F(RunnerTest, PressToggleAndSliderActInTheNextFrame) {
    // Each command takes one frame, even the second "on" that changes nothing: the scene is frame
    // 1, the press 2, the toggles 3, 4 and 5, and the slider 6, at 6/60 = 0.100 s.
    EXPECT_EQ(run("scene 0\npress AcceptCall\ntoggle Sound on\ntoggle Sound on\ntoggle Sound off\n"
                  "slider Volume 0.25\n"),
              0);
    auto accept = lines_of(2);
    EXPECT_EQ(accept, (std::vector<std::string>{"[0.033 2] call accepted", "#done 2"}));
    EXPECT_EQ(lines_of(3), (std::vector<std::string>{"[0.050 3] sound on", "#done 3"}));
    EXPECT_EQ(lines_of(4), (std::vector<std::string>{"#done 4"})); // no change, no listener
    EXPECT_EQ(lines_of(5), (std::vector<std::string>{"[0.083 5] sound off", "#done 5"}));
    EXPECT_EQ(lines_of(6), (std::vector<std::string>{"[0.100 6] volume 0.25", "#done 6"}));
}

TEST_F(RunnerTest, APressThatLoadsASceneSwitchesAfterItsFrame) {
    EXPECT_EQ(run("scene 0\npress declineCall\nframes 1\n"), 0);
    EXPECT_EQ(rt.scene_build_index(), 1);
    EXPECT_TRUE(contains(lines_of(3), "[0.050 3] scene one started"));
}

TEST_F(RunnerTest, ControlsThatCannotBePressedFailWithTheReason) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"press Nope", "no object named \"Nope\""},
        {"press Hidden", "\"Hidden\" is not active"},
        {"press Locked", "\"Locked\" is not interactable"},
        {"press InGreyed", "\"InGreyed\" is not interactable"},
        {"press Title", "\"Title\" has no live button, toggle or slider"},
        {"toggle AcceptCall on", "\"AcceptCall\" is not a toggle"},
        {"slider Sound 1", "\"Sound\" is not a slider"},
        {"dump object Nope", "no object named \"Nope\""},
        {"scene 5", "no scene 5"},
    };
    run("scene 0\n");
    for (const Case& c : cases) {
        out.str("");
        const std::uint64_t before = runner->frames();
        // "frames 0" gives the tested command line number 2 without running a frame, so the counts
        // before and after can be compared. The last line would print "#done 3" if the script went
        // on after the refusal.
        EXPECT_EQ(run(std::string("frames 0\n") + c.line + "\nframes 1\n"), 1) << c.line;
        EXPECT_EQ(lines(), (std::vector<std::string>{"#done 1", std::string("#error 2 ") + c.error}))
            << c.line;
        EXPECT_EQ(runner->frames(), before) << "a refused command runs no frame: " << c.line;
    }
    EXPECT_FALSE(has_line("hidden pressed"));
}

TEST_F(RunnerTest, ABadLineStopsTheScriptWithItsNumber) {
    // The comment line is counted, so the bad line is number 4; only the scene's frame and one
    // more have run.
    EXPECT_EQ(run("scene 0\n# set up\nframes 1\nfly away\nframes 100\n"), 1);
    EXPECT_EQ(last_line(), "#error 4 unknown command \"fly\"");
    EXPECT_EQ(runner->frames(), 2u);
}

TEST_F(RunnerTest, KeysAndTouchesReachTheFrameTheyAreFor) {
    // The touch falls in frame 4, after the scene, the key and one plain frame. Its y of 200
    // arrives as 720 - 200 = 520, and "began" is logged as phase 0.
    EXPECT_EQ(run("scene 0\nkey g\nframes 1\ntouch 3 began 100 200\n"), 0);
    EXPECT_EQ(lines_of(2), (std::vector<std::string>{"[0.033 2] key g down", "#done 2"}));
    EXPECT_EQ(lines_of(3), (std::vector<std::string>{"#done 3"})); // down for one frame only
    EXPECT_EQ(lines_of(4), (std::vector<std::string>{"[0.067 4] touch 3 0 100 520", "#done 4"}));
}

TEST_F(RunnerTest, DumpObjectAndPanelsPrintOneJsonLineEach) {
    EXPECT_EQ(run("scene 0\ndump object CallUI_Object\ndump object Title\ndump object Hidden\ndump panels\n"),
              0);
    auto d = dumps();
    ASSERT_EQ(d.size(), 4u);
    // Each dump names its kind first, so a reader can dispatch on the start of the line.
    EXPECT_EQ(lines_of(2).at(0).rfind(R"({"object":"CallUI_Object","active":true,)", 0), 0u)
        << lines_of(2).at(0);
    EXPECT_EQ(lines_of(5).at(0).rfind(R"({"panels":[{"name":"CallUI_Object","text":null},)", 0), 0u);
    // Comparing parsed objects ignores the order of their keys, so this cannot replace the check
    // on the start of the line above.
    EXPECT_EQ(d[0], json::parse(R"({"object":"CallUI_Object","active":true,"active_self":true,
        "position":[0.0,0.0,0.0],"rotation":[0.0,0.0,0.0],"text":null,"color":[1.0,0.0,0.0,1.0],
        "children":["AcceptCall","declineCall","Title"]})"));
    EXPECT_EQ(d[1]["text"], "Incoming call");
    EXPECT_EQ(d[1]["color"], json::parse("[0.5,0.25,0.1,1.0]")); // 0.1f prints as 0.1
    EXPECT_EQ(d[2]["active"], false);
    EXPECT_EQ(d[2]["active_self"], false);

    std::vector<std::string> names;
    for (auto& p : d[3]["panels"])
        names.push_back(p["name"]);
    // Inactive objects such as Hidden are left out, while Locked and InGreyed are listed although
    // they cannot be pressed.
    EXPECT_EQ(names, (std::vector<std::string>{"CallUI_Object", "AcceptCall", "declineCall", "Title",
                                               "Locked", "InGreyed", "QuitButton", "WaterSpray_ON"}));
    EXPECT_EQ(d[3]["panels"][3]["text"], "Incoming call");
    EXPECT_TRUE(d[3]["panels"][0]["text"].is_null());
}

TEST_F(RunnerTest, DumpStatsShowsTheLoadTheGameRunsUnder) {
    app::GameHooks hooks = app::ui_game_hooks();
    // Fixed figures stand in for the traffic, so the dump must show just what the hook returned.
    hooks.traffic_load = [] { return app::GameHooks::TrafficLoad{12, 3}; };
    make({}, hooks);
    EXPECT_EQ(run("scene 0\nframes 5\ndump stats\n"), 0);
    json stats = dumps().at(0)["stats"];
    EXPECT_EQ(stats["traffic_vehicles"], 12);
    EXPECT_EQ(stats["failed_spawns"], 3);
    EXPECT_EQ(stats["frames"], 6); // the scene command runs one frame
    // The runtime is read after the script has ended, so these match only because no frame runs
    // after the dump is printed.
    EXPECT_EQ(stats["fixed_steps"], rt.time().fixed_step_count);
    EXPECT_DOUBLE_EQ(stats["game_time"].get<double>(), rt.time().time);
    EXPECT_EQ(stats["behaviours"], rt.live_behaviour_count());
    // These depend on the scene's content, so they are only required to be present and not
    // negative.
    EXPECT_GE(stats["physics_bodies"].get<int>(), 0);
    EXPECT_GE(stats["particles"].get<int>(), 0);
    // Without the game's hook the traffic figures read zero.
    make();
    out.str("");
    EXPECT_EQ(run("dump stats\n"), 0);
    EXPECT_EQ(dumps().at(0)["stats"]["traffic_vehicles"], 0);
}

TEST_F(RunnerTest, DumpStoreListsTheStoreSortedAndAnEmptyOneAsEmpty) {
    EXPECT_EQ(run("dump store\n"), 0);
    EXPECT_EQ(dumps().at(0), json::parse(R"({"store":[]})"));

    auto dir = fresh_dir("dump-store");
    rt.set_store(engine::SqliteStore::open(dir / "progress.sqlite"));
    rt.store().set_string("name", "Ana \"the\" driver");
    rt.store().set_float("volume", 0.1f);
    // Written last but listed first: the dump goes by key, giving cash, name, volume and not the
    // order of writing.
    rt.store().set_int("cash", 250);
    out.str("");
    EXPECT_EQ(run("dump store\n"), 0);
    EXPECT_EQ(dumps().at(0), json::parse(R"({"store":[{"key":"cash","kind":"int","value":250},
        {"key":"name","kind":"text","value":"Ana \"the\" driver"},{"key":"volume","kind":"float","value":0.1}]})"));
    // The runtime gets another store before the directory with the database file is deleted.
    rt.set_store(std::make_shared<engine::MemoryStore>());
    std::filesystem::remove_all(dir);
}

TEST_F(RunnerTest, TheTimeLimitStopsTheRunOnTheCurrentLine) {
    make({1.0f / 60.0f, 0.5});
    EXPECT_EQ(run("frames 10\nwait 1\nframes 1\n"), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"#done 1", "#error 2 time limit"}));
    EXPECT_EQ(runner->frames(), 30u);
    EXPECT_NE(err.str().find("time limit"), std::string::npos);
    EXPECT_NE(err.str().find("line 2"), std::string::npos);
}

TEST_F(RunnerTest, ASceneRunsUntilTheTimeLimitWithoutAScript) {
    make({1.0f / 60.0f, 0.5});
    // Without a script, reaching the limit is the normal end and returns 0; a script cut off by it
    // returns 1.
    EXPECT_EQ(runner->run_scene(0), 0);
    EXPECT_EQ(runner->frames(), 30u);
    EXPECT_TRUE(has_line("[0.017 1] beacon start"));
    // A fresh runner starts with its whole time limit again.
    make({1.0f / 60.0f, 0.5});
    EXPECT_EQ(runner->run_scene(9), 1);
    EXPECT_NE(err.str().find("no scene 9"), std::string::npos);
}

TEST_F(RunnerTest, TheGameQuittingEndsTheScriptCleanly) {
    // The press completes its frame and still reports; the five frames after it are dropped, and
    // the run counts as a success.
    EXPECT_EQ(run("scene 0\npress QuitButton\nframes 5\n"), 0);
    EXPECT_EQ(last_line(), "#done 2");
    EXPECT_EQ(runner->frames(), 2u);
    EXPECT_NE(err.str().find("quit"), std::string::npos);
}

TEST_F(RunnerTest, SprayPressesTheJetButtons) {
    EXPECT_EQ(run("scene 0\nspray on\nspray off\n"), 1);
    EXPECT_EQ(lines_of(2), (std::vector<std::string>{"[0.033 2] spray on", "#done 2"}));
    EXPECT_EQ(last_line(), "#error 3 no active spray button Water_Spray_OFF");
}

TEST_F(RunnerTest, WithoutGameHooksDrivingAndPlacingFailClearly) {
    // With no hook set, each of these commands must be refused with a message and not call an
    // empty function.
    make({}, app::GameHooks{});
    run("scene 0\n");
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c : {Case{"drive 1 0 0", "driving is not available in this build"},
                          Case{"goto Station", "placing is not available in this build"},
                          Case{"spray on", "spraying is not available in this build"}}) {
        out.str("");
        EXPECT_EQ(run(c.line), 1);
        EXPECT_EQ(last_line(), std::string("#error 1 ") + c.error);
    }
}

TEST_F(RunnerTest, DriveAndGotoUseTheHooksForTheCurrentBody) {
    struct Seen {
        // 9 is none of the values the script sends, so a field the hook did not receive shows up
        // in the comparison.
        float throttle = 9, steer = 9, brake = 9;
        bool on_foot = false;
        bool has_vehicle = true;
        float yaw = 0;
    } seen;
    // The lambdas refer to the local state and do not copy it, so changing it further down changes
    // what the runner sees without building a new one.
    app::GameHooks hooks;
    hooks.current_vehicle = [&]() -> engine::GameObject* {
        return seen.has_vehicle ? rt.find("Car") : nullptr;
    };
    hooks.walker = [&] { return rt.find("Walker"); };
    hooks.on_foot = [&] { return seen.on_foot; };
    hooks.drive = [&](engine::GameObject&, float t, float s, float b) {
        seen.throttle = t;
        seen.steer = s;
        seen.brake = b;
        return true;
    };
    hooks.place = [&](engine::GameObject& g, const engine::Vec3& p, float yaw) {
        g.transform().set_position(p);
        seen.yaw = yaw;
    };
    make({}, hooks);
    EXPECT_EQ(run("scene 0\ndrive 0.5 -0.25 0.1\ngoto Station\n"), 0);
    EXPECT_FLOAT_EQ(seen.throttle, 0.5f);
    EXPECT_FLOAT_EQ(seen.steer, -0.25f);
    EXPECT_FLOAT_EQ(seen.brake, 0.1f);
    // The station looks along +x: the car stops 8 m beyond it, keeps its height and faces back (-x).
    engine::Vec3 car = rt.find("Car")->transform().position();
    // The station stands at x = 10: the default distance gives 10 + 8 = 18, and "goto Station 2"
    // further down gives 10 + 2 = 12.
    EXPECT_NEAR(car.x, 18.0f, 1e-4f);
    EXPECT_NEAR(car.y, 0.5f, 1e-4f);
    EXPECT_NEAR(car.z, 0.0f, 1e-4f);
    // -90 and 270 degrees are the same heading; adding a full turn before fmod brings both to 270.
    EXPECT_NEAR(std::fmod(seen.yaw + 360.0f, 360.0f), 270.0f, 1e-3f);

    out.str("");
    EXPECT_EQ(run("goto Nope\n"), 1);
    EXPECT_EQ(last_line(), "#error 1 no object named \"Nope\"");

    seen.on_foot = true;
    out.str("");
    // On foot, goto moves the walker instead of the car, while drive on the next line is refused.
    EXPECT_EQ(run("goto Station 2\ndrive 1 0 0\n"), 1);
    engine::Vec3 walker = rt.find("Walker")->transform().position();
    EXPECT_NEAR(walker.x, 12.0f, 1e-4f);
    // The walker keeps its own height, as the car did with 0.5.
    EXPECT_NEAR(walker.y, 0.9f, 1e-4f);
    EXPECT_EQ(last_line(), "#error 2 the player is on foot");

    seen.on_foot = false;
    seen.has_vehicle = false;
    out.str("");
    EXPECT_EQ(run("drive 1 0 0\n"), 1);
    EXPECT_EQ(last_line(), "#error 1 no current vehicle");
}

TEST_F(RunnerTest, TheLogFileGetsTheSameLines) {
    auto dir = fresh_dir("log-file");
    // The folder "sub" does not exist yet, so setting the log file has to create it.
    ASSERT_TRUE(runner->set_log_file(dir / "sub" / "siren-city.log"));
    run("scene 0\n");
    // The runner still has the log open here, so the line is found only if it was written out
    // during the run.
    std::ifstream f(dir / "sub" / "siren-city.log");
    std::string first;
    std::getline(f, first);
    EXPECT_EQ(first, "[0.017 1] beacon start");
    std::filesystem::remove_all(dir);
}

TEST_F(RunnerTest, MultiLineLogTextStaysOnOneOutputLine) {
    // Logged before any frame has run, hence time and frame 0. The line break becomes a space,
    // because a second line without the bracketed prefix would break the protocol.
    engine::log("two\nlines");
    EXPECT_EQ(lines(), (std::vector<std::string>{"[0.000 0] two lines"}));
}

TEST_F(RunnerTest, TimesAndFrameCountsBeyondWhatTheRunnerCountsAreAnErrorNamingTheLimit) {
    // The limit in seconds is the frame limit times the frame length: 2147483647/60 is about
    // 3.579e7 s, far below 1e18.
    EXPECT_EQ(run("scene 0\nwait 1e18\n"), 1);
    EXPECT_EQ(last_line(), "#error 2 wait of 1e+18 s is beyond the runner's limit of 2147483647 frames "
                           "(3.57914e+07 s at 0.0166667 s a frame)");
    EXPECT_EQ(runner->frames(), 1u); // only the scene's frame ran
    out.str("");
    EXPECT_EQ(run("until ready 1e18\n"), 1);
    EXPECT_NE(last_line().find("until's limit of 1e+18 s is beyond the runner's limit of 2147483647 frames"),
              std::string::npos)
        << last_line();
    out.str("");
    // 4294967296 is 2 to the 32nd, which would turn into 0 if it were cut to 32 bits and pass as a
    // run of no frames.
    EXPECT_EQ(run("frames 4294967296\n"), 1);
    EXPECT_NE(last_line().find("is beyond the limit of 2147483647"), std::string::npos) << last_line();

    // A limit above the count that a caller passes anyway runs on instead of stopping at once.
    make(app::RunnerOptions{1.0f / 60.0f, 1e18});
    out.str("");
    EXPECT_EQ(run("scene 0\nframes 3\n"), 0);
    EXPECT_EQ(runner->frames(), 4u);
}

TEST_F(RunnerTest, AimCruiseAndRouteSayWhenTheBuildCannotDoThem) {
    struct Case {
        const char* line;
        const char* error;
    };
    for (Case c : {Case{"aim Station", "aiming is not available in this build"},
                   Case{"cruise on", "cruising is not available in this build"},
                   Case{"route Station", "driving by road is not available in this build"}}) {
        out.str("");
        EXPECT_EQ(run(std::string("scene 0\n") + c.line + "\n"), 1) << c.line;
        EXPECT_EQ(last_line(), std::string("#error 2 ") + c.error);
    }
}
