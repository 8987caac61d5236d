// The whole headless program in-process: arguments and exit codes, the data folder, scripts from the input
// stream and reproducible output.
#include "app/runner/App.h"
#include "app/runner/HeadlessRunner.h"
#include "engine/platform/DataFolderLock.h"

#include "TestScenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs the program's entry point inside the test process and judges it by exit status and by the
// text left on its two output streams. The fixture gives a test its own data folder and one setup,
// and its helpers turn an argument list plus script text into a Result. Runs within one test share
// that folder, so the store, the logs and the folder lock carry over from one call to the next
// unless the test wipes it. The expected statuses are 0 for a finished run, 1 for a script or demo
// that fails and 2 for a run refused at the start.
struct Result {
    int status;
    std::string out, err;
};

struct RunAppTest : ::testing::Test {
    // The process id and test name keep tests running in parallel out of each other's folders. The
    // initializer runs when the fixture is constructed, by which time GoogleTest has set the
    // current test.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("siren-runapp-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    app::AppSetup setup;

    void SetUp() override {
        // A process id can be reused, so a folder left by a crashed run is cleared before it could
        // supply an old store or logs.
        std::filesystem::remove_all(dir);
        setup.register_scenes = testscenes::register_scenes;
        setup.hooks = app::ui_game_hooks();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // argv holds pointers into the strings of args. Taking args by value keeps them alive until
    // run_app returns, so the vector must not change after the loop.
    Result run(std::vector<std::string> args, const std::string& input = "") {
        std::vector<const char*> argv{"siren-city"};
        for (auto& a : args)
            argv.push_back(a.c_str());
        std::istringstream in(input);
        std::ostringstream out, err;
        int status = app::run_app(static_cast<int>(argv.size()), argv.data(), setup, in, out, err);
        return {status, out.str(), err.str()};
    }
    // Puts the test's own folder in front of the given arguments. A run without it would not use
    // the folder that the tests inspect and delete.
    std::vector<std::string> headless(std::vector<std::string> more) {
        std::vector<std::string> args{"--headless", "--data-dir", dir.string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

} // namespace

TEST_F(RunAppTest, BadArgumentsExitWithTwoAndTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--seed", "abc"},
        {"--headless", "--bogus"},
        {"--headless", "--dt", "0"},
        {"--headless", "--script"},
        {"--headless", "--script", "x", "--demo"},
        {"--headless", "--max-seconds", "-1"},
    };
    for (const auto& args : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(r.out.empty()) << args.back();
        EXPECT_NE(r.err.find("usage: siren-city --headless"), std::string::npos) << args.back();
    }
    // These arguments are well formed, but an unreadable script still gives 2, not the 1 of a
    // script that starts and then fails.
    Result missing = run(headless({"--script", (dir / "no-such-script.txt").string()}));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos);
}

TEST_F(RunAppTest, AScriptFromTheInputRunsAndTheDataFolderHoldsStoreAndLog) {
    Result r = run(headless({"--script", "-"}), "scene 0\nframes 2\ndump store\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // The stamp is game time and frame number: one frame of 1/60 s is 0.0167, printed as 0.017.
    EXPECT_NE(r.out.find("[0.017 1] beacon start\n"), std::string::npos);
    EXPECT_NE(r.out.find(R"({"store":[{"key":"runs","kind":"int","value":1}]})"), std::string::npos) << r.out;
    // The number after #done is the count of script lines, here three.
    EXPECT_NE(r.out.find("#done 3\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "progress.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir / "siren-city.log"));

    // The store outlives the run: a second run counts on from it.
    Result again = run(headless({"--script", "-"}), "scene 0\ndump store\n");
    EXPECT_NE(again.out.find(R"({"key":"runs","kind":"int","value":2})"), std::string::npos) << again.out;
}

TEST_F(RunAppTest, TheSameScriptAndSeedPrintTheSameAndAnotherSeedDiffers) {
    const std::string script = "scene 0\nuntil \"beacon ready\"\npress AcceptCall\nwait 0.5\ndump panels\n";
    // Wiping the folder first matters because the run counter in the store survives a run, and a
    // second run would otherwise start from different saved state.
    auto fresh_run = [&](const std::string& seed) {
        std::filesystem::remove_all(dir);
        return run(headless({"--script", "-", "--seed", seed}), script);
    };
    Result a = fresh_run("42"), b = fresh_run("42"), c = fresh_run("43");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("#done 5"), std::string::npos);
    EXPECT_NE(a.out, c.out); // the seeded roll differs
}

TEST_F(RunAppTest, WithoutAScriptSceneZeroRunsUntilTheTimeLimit) {
    Result r = run(headless({"--max-seconds", "0.5", "--dt", "0.05"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[0.050 1] beacon start"), std::string::npos) << r.out;
    // At 0.05 s a frame, 0.5 s is about 10 frames, while the ready line comes at frame 21 (21 x
    // 0.05 = 1.05 s). The limit of 2 s below reaches it.
    EXPECT_EQ(r.out.find("beacon ready"), std::string::npos); // 0.5 s is too short for it

    Result longer = run(headless({"--max-seconds", "2", "--dt", "0.05"}));
    EXPECT_NE(longer.out.find("[1.050 21] beacon ready"), std::string::npos) << longer.out;
}

TEST_F(RunAppTest, AFailingCommandOrTheTimeLimitExitWithOne) {
    Result bad = run(headless({"--script", "-"}), "scene 0\npress Nope\n");
    EXPECT_EQ(bad.status, 1);
    // Script lines count from 1, so the failing press on the second line is reported as 2.
    EXPECT_NE(bad.out.find("#error 2 no object named \"Nope\"\n"), std::string::npos);

    // With a script still waiting, the time limit is a failure. Without a script it is the normal
    // end and gives 0.
    Result slow = run(headless({"--script", "-", "--max-seconds", "1"}), "wait 2\n");
    EXPECT_EQ(slow.status, 1);
    EXPECT_NE(slow.out.find("#error 1 time limit"), std::string::npos);
    EXPECT_NE(slow.err.find("time limit"), std::string::npos);
}

TEST_F(RunAppTest, DemoAndDesktopRequestsAreAnsweredHonestly) {
    Result demo = run(headless({"--demo", "--max-seconds", "1"}));
    EXPECT_EQ(demo.status, 1);
    EXPECT_NE(demo.err.find("no demo"), std::string::npos);

    // The setup is passed anew to each run, so a hook assigned here takes effect from the next
    // call. Its script result decides the exit status.
    setup.demo = [](app::HeadlessRunner& runner, const app::DemoMode&) {
        std::istringstream script("scene 0\nframes 3\n");
        return runner.run_script(script);
    };
    Result played = run(headless({"--demo"}));
    EXPECT_EQ(played.status, 0);
    EXPECT_NE(played.out.find("#done 2"), std::string::npos);

    // Calls run directly because the headless helper would add the very flag this case leaves out.
    Result windowless = run({"--data-dir", dir.string(), "--max-seconds", "0.1"});
    EXPECT_EQ(windowless.status, 0);
    EXPECT_NE(windowless.err.find("running headless"), std::string::npos);
}

TEST_F(RunAppTest, ASecondGameOnTheSameDataFolderSaysSoAndExitsWithTwo) {
    // The lock is taken in this same process, so it must also exclude a second holder there. As a
    // local it lasts through the run below and is gone before TearDown deletes the folder.
    engine::DataFolderLock first(dir); // as another running game holds it
    ASSERT_EQ(first.state(), engine::DataFolderLock::State::held);
    Result r = run(headless({"--script", "-"}), "scene 0\nframes 2\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the save in " + dir.string() + " is in use by another running game"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // The refusal has to come before the store is opened, or the second game would touch the first
    // one's save.
    EXPECT_FALSE(std::filesystem::exists(dir / "progress.sqlite"));
}

TEST_F(RunAppTest, FilesTheRunCannotWriteFailTheRunWithThePathAndTheReason) {
    std::filesystem::create_directories(dir / "folder");
    // On Linux /dev/full opens normally and fails on writing, so its expected message rests on the
    // kind of file, not on a failed open.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--audio-out", (dir / "missing" / "mix.wav").string()}, "No such file or directory"},
        {{"--audio-out", "/dev/full"}, "/dev/full: is not a regular file"},
        {{"--audio-out", (dir / "folder").string()}, "is a folder"},
        {{"--script", (dir / "folder").string()}, "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The audio cases need a script from the input to run. The script case already brings its
        // own.
        if (c.args[0] != "--script") args.insert(args.end(), {"--script", "-"});
        Result r = run(headless(args), "frames 2\n");
        EXPECT_EQ(r.status, 2) << c.args[1] << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A missing parent folder is reported, not created.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(RunAppTest, ScriptLinesAndNumbersBeyondTheLimitsAreErrorsNamingTheLine) {
    // The second case is a valid command behind 70 KiB of spaces, so the cap applies to the raw
    // line before blanks are skipped. Values such as 1e30 and 3e38 still fit a float, so a check
    // for finite numbers alone would let them through.
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"frames 1\n" + std::string(80 * 1024, 'x'), "#error 2 line longer than 64 KiB"},
        {std::string(70 * 1024, ' ') + "frames 1\n", "#error 1 line longer than 64 KiB"},
        {"input touch 0 began 1e30 10\n", "#error 1 x 1e30 is outside"},
        {"input pointer 10 -1e20\n", "#error 1 y -1e20 is outside"},
        {"input touch 1e9 began 10 10\n", "#error 1 the touch id must be a whole number"},
        {"touch 0 began 10 3e38\n", "#error 1 y must be in"},
        {"touch 500 began 10 10\n", "#error 1 the touch id must be in"},
    };
    for (const auto& c : cases) {
        Result r = run(headless({"--script", "-"}), c.script);
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out.substr(0, 300);
    }
    // A line just inside the cap still runs.
    Result fits = run(headless({"--script", "-"}), "frames 1" + std::string(60 * 1024, ' ') + "\n");
    EXPECT_EQ(fits.status, 0) << fits.out.substr(0, 300);
}

TEST_F(RunAppTest, EachRunStartsAFreshLogAndKeepsTheLastThreeAsEarlierLogs) {
    // A file that cannot be opened reads as an empty string, so a missing log shows up below as a
    // count of 0.
    auto read = [&](const std::string& name) {
        std::ifstream f(dir / name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    // Scene 0 logs this text once per run, so the count tells how many runs share a file. A log
    // that was appended to would give more than 1.
    auto runs_in = [&](const std::string& name) {
        const std::string text = read(name);
        int n = 0;
        for (auto at = text.find("beacon start"); at != std::string::npos;
             at = text.find("beacon start", at + 1))
            ++n;
        return n;
    };
    // Five runs meet four kept names, so the oldest log must have been dropped. The two frames let
    // the beacon start, which happens in frame 1.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(run(headless({"--script", "-"}), "scene 0\nframes 2\n").status, 0);
    for (const char* name : {"siren-city.log", "siren-city.1.log", "siren-city.2.log", "siren-city.3.log"})
        EXPECT_EQ(runs_in(name), 1) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / "siren-city.4.log"));
}
