// The built siren-city program end to end: scripts from a file and from a pipe, exit codes, the output
// protocol and reproducible runs. Written to hold for whatever scenes the program registers.
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built program as a child process and judges it from outside, by its exit status, its
// two output streams and the files it leaves in its data directory. The usual path is common() for
// the arguments, a script from a file or from standard input, then run(), which starts, feeds and
// finishes the child. The captured output is split into lines and checked against the protocol.
// The streaming test drives the child itself, because it has to look at the output between two
// writes. Each test works in its own temporary directory, deleted before and after it.
struct ExecutableTest : ::testing::Test {
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("siren-exe-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(testproc::game_executable()))
            << "build the siren-city target first: " << testproc::game_executable();
        // Process ids are reused, so a run that was killed before TearDown may have left a
        // directory of this name with old progress in it.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string script_file(const std::string& text) {
        auto p = dir / "script.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the child is given its path.
        std::ofstream(p) << text;
        return p.string();
    }
    struct Run {
        int status;
        std::string out, err;
    };
    // Sends the whole input first and copies the output only after finish(), so it suits scripts
    // whose answers need not be read midway.
    Run run(std::vector<std::string> args, const std::string& input = "") {
        testproc::Child child(args);
        EXPECT_TRUE(child.started());
        child.write(input);
        int status = child.finish();
        return {status, child.out, child.err};
    }
    // The seed is fixed, and calls with the same name share one data directory, so a later run in
    // the same test finds what an earlier one stored.
    std::vector<std::string> common(const std::string& data) {
        return {"--headless", "--data-dir", (dir / data).string(), "--seed", "5"};
    }
};

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    // The newline that ends the output adds no entry, but a blank line in the middle comes through
    // as an empty string, which expect_protocol refuses.
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Every output line is a log line, a dump or a command result.
void expect_protocol(const std::string& out) {
    for (const std::string& l : split_lines(out)) {
        // ASSERT returns from this helper only; the calling test is marked as failed but goes on.
        ASSERT_FALSE(l.empty());
        if (l[0] == '{') {
            EXPECT_TRUE(nlohmann::json::accept(l)) << l;
        } else if (l[0] == '[') {
            EXPECT_NE(l.find("] "), std::string::npos) << l;
        } else {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test.
            EXPECT_TRUE(l.rfind("#done ", 0) == 0 || l.rfind("#error ", 0) == 0) << l;
        }
    }
}

} // namespace

TEST_F(ExecutableTest, AScriptFileRunsToItsEnd) {
    auto args = common("data");
    args.insert(args.end(), {"--script", script_file("# smoke test\nframes 3\n\nwait 0.5\ndump store\n")});
    Run r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    expect_protocol(r.out);
    auto lines = split_lines(r.out);
    std::vector<std::string> results;
    // Log lines depend on the scenes the program registers, so they are left out before counting.
    for (auto& l : lines)
        if (l[0] == '#' || l[0] == '{') results.push_back(l);
    ASSERT_EQ(results.size(), 4u) << r.out;
    EXPECT_EQ(results[0], "#done 2");
    EXPECT_EQ(results[1], "#done 4");
    EXPECT_TRUE(nlohmann::json::parse(results[2])["store"].is_array());
    EXPECT_EQ(results[3], "#done 5");
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "progress.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "siren-city.log"));
}

TEST_F(ExecutableTest, ABadLineOrAnUnknownObjectFailsWithOneAndTheLineNumber) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"frames 1\njump over\nframes 1\n", "#error 2 unknown command \"jump\""},
        {"frames 1\nframes lots\n", "#error 2 bad whole number for the frame count: \"lots\""},
        {"frames 1\npress No_Such_Button_Anywhere\nframes 1\n",
         "#error 2 no object named \"No_Such_Button_Anywhere\""},
        {"dump object \"No Such Object\"\n", "#error 1 no object named \"No Such Object\""},
    };
    for (const Case& c : cases) {
        auto args = common("data");
        args.insert(args.end(), {"--script", "-"});
        Run r = run(args, c.script);
        EXPECT_EQ(r.status, 1) << c.script << r.err;
        auto lines = split_lines(r.out);
        ASSERT_FALSE(lines.empty()) << c.script;
        // The error being the last line also shows that the script stopped there: a "frames 1"
        // after it would have added a "#done 3".
        EXPECT_EQ(lines.back(), c.error) << c.script;
        expect_protocol(r.out);
    }
}

TEST_F(ExecutableTest, BadArgumentsExitWithTwo) {
    // Each set has one fault: a seed that is no number, an unknown option, and a script together
    // with the demo.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--headless", "--seed", "x"},
          std::vector<std::string>{"--headless", "--frobnicate"},
          std::vector<std::string>{"--headless", "--script", "a", "--demo"}}) {
        Run r = run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    }
}

TEST_F(ExecutableTest, TheTimeLimitEndsAScriptWithOne) {
    auto args = common("data");
    args.insert(args.end(), {"--script", "-", "--max-seconds", "0.5"});
    // The first wait uses 0.25 s of the 0.5 s and completes, so the limit falls in the second. The
    // 2 in the error is that script line, not the exit status.
    Run r = run(args, "wait 0.25\nwait 5\n");
    EXPECT_EQ(r.status, 1);
    auto lines = split_lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "#error 2 time limit");
    EXPECT_NE(r.err.find("time limit"), std::string::npos);
}

TEST_F(ExecutableTest, TheSameScriptAndSeedGiveIdenticalOutput) {
    const std::string script = "scene 0\nwait 2\ndump panels\ndump store\nframes 30\n";
    auto once = [&] {
        // Without this the second run would start from the progress the first one stored, and the
        // store dump could differ.
        std::filesystem::remove_all(dir / "data");
        auto args = common("data");
        args.insert(args.end(), {"--script", script_file(script)});
        return run(args);
    };
    // The two initialisers run in order, so the first child has finished before its data directory
    // is deleted for the second.
    Run a = once(), b = once();
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
    // Two runs that printed nothing would also compare equal.
    EXPECT_FALSE(a.out.empty());
    expect_protocol(a.out);
}

TEST_F(ExecutableTest, StandardInputIsRunLineByLineAsItArrives) {
    auto args = common("data");
    args.insert(args.end(), {"--script", "-"});
    testproc::Child child(args);
    ASSERT_TRUE(child.started());
    child.write("frames 2\n");
    // The input is still open here, so a program that read its whole script before running it
    // would not answer yet, and the test would fail.
    ASSERT_TRUE(child.read_until("#done 1\n")) << child.out << child.err;
    EXPECT_EQ(child.out.find("#done 2"), std::string::npos);
    child.write("# a comment, then a wait\nwait 0.1\n");
    ASSERT_TRUE(child.read_until("#done 3\n")) << child.out << child.err;
    child.write("dump store\n");
    ASSERT_TRUE(child.read_until("#done 4\n")) << child.out << child.err;
    EXPECT_EQ(child.finish(), 0) << child.err;
    expect_protocol(child.out);
}

TEST_F(ExecutableTest, ABrokenDataFileStopsTheGameWithTwoAndNamesTheField) {
    // A copy of the shipped content with one button calling an operation no scene has.
    const std::filesystem::path shipped = testproc::game_executable().parent_path().parent_path() / "data";
    const std::filesystem::path root = dir / "content";
    std::filesystem::copy(shipped, root, std::filesystem::copy_options::recursive);
    std::ifstream in(root / "scenes" / "menu.json");
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string s = text.str();
    auto at = s.find("\"op\": \"StartGame\"");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of the text found, quotes included. The replacement is just as long, so the
    // rest of the file keeps its place.
    s.replace(at, 17, "\"op\": \"StartGaem\"");
    std::ofstream(root / "scenes" / "menu.json", std::ios::trunc) << s;
    const int line = 1 + static_cast<int>(std::count(s.begin(), s.begin() + at, '\n'));

    auto args = common("data");
    args.insert(args.end(), {"--data-root", root.string(), "--script", "-"});
    Run r = run(args, "frames 1\n");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out; // no scene started, not one frame ran
    EXPECT_NE(r.err.find("scenes/menu.json:" + std::to_string(line) + ": panels/menu/"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("no operation \"StartGaem\""), std::string::npos) << r.err;
}
