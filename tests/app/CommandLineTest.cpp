// The command line: every flag in both spellings, defaults, and a table of arguments that must be refused.
#include "app/runner/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds word lists to the command-line parser in-process, with no child program, and checks the
// settings or the refusal that comes back. parse() builds an argument array the way a shell would
// and hands back one result carrying both the settings and an error text. The accepting tests
// mostly assert ok() before reading settings, so a refusal prints its reason instead of a string
// of wrong values. The refusing test looks for a fragment of the message, which leaves the rest of
// the wording free to change.
app::ParsedCommandLine parse(std::vector<std::string> args) {
    // The program name takes slot 0, so parse({}) passes a count of 1 and an argument given by a
    // test begins at index 1.
    std::vector<const char*> argv{"siren-city"};
    // The loop must bind by reference: argv keeps pointers into the strings of args, and a copy
    // would die at the end of each pass and leave them dangling. args itself lives until the
    // parser has returned.
    for (auto& a : args)
        argv.push_back(a.c_str());
    return app::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(CommandLine, DefaultsWithoutArguments) {
    auto p = parse({});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_FALSE(p.line.headless);
    EXPECT_EQ(p.line.mode, app::CommandLine::Mode::Play);
    EXPECT_EQ(p.line.seed, 1u);
    EXPECT_FLOAT_EQ(p.line.dt, 1.0f / 60.0f);
    // Zero here comes from leaving the flag out; the table further down refuses an explicit
    // "--max-seconds 0".
    EXPECT_EQ(p.line.max_seconds, 0.0);
    EXPECT_TRUE(p.line.data_dir.empty());
    EXPECT_EQ(p.line.traffic, 50);
}

TEST(CommandLine, ReadsEveryFlagInBothSpellings) {
    // The first pass gives each value as a word of its own ("--seed", "5"), the second joins them
    // ("--seed=5"). Both must end in the same settings.
    for (bool inline_values : {false, true}) {
        auto flag = [&](std::vector<std::string>& v, const std::string& f, const std::string& value) {
            if (inline_values) {
                v.push_back(f + "=" + value);
            } else {
                v.push_back(f);
                v.push_back(value);
            }
        };
        // --headless stays outside the helper because it takes no value; "--headless=yes" is in
        // the refused table.
        std::vector<std::string> args{"--headless"};
        // A lone "-" starts like a flag but has to be accepted as the value of --script.
        flag(args, "--script", "-");
        // This is 2^64 - 1, the largest unsigned 64-bit number. Reading it through a signed
        // integer or a double would not bring back the same value.
        flag(args, "--seed", "18446744073709551615");
        flag(args, "--data-dir", "some dir");
        flag(args, "--dt", "0.02");
        flag(args, "--max-seconds", "90");
        flag(args, "--audio-out", "drive.wav");
        flag(args, "--traffic", "1000");
        auto p = parse(args);
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_TRUE(p.line.headless);
        EXPECT_EQ(p.line.mode, app::CommandLine::Mode::Script);
        EXPECT_EQ(p.line.script, "-");
        EXPECT_EQ(p.line.seed, 18446744073709551615ull);
        EXPECT_EQ(p.line.data_dir, "some dir");
        EXPECT_FLOAT_EQ(p.line.dt, 0.02f);
        EXPECT_DOUBLE_EQ(p.line.max_seconds, 90.0);
        EXPECT_EQ(p.line.audio_out, "drive.wav");
        EXPECT_EQ(p.line.traffic, 1000);
    }
    // --demo as the last word has no mode after it and falls back to Call.
    auto demo = parse({"--headless", "--demo"});
    ASSERT_TRUE(demo.ok());
    EXPECT_EQ(demo.line.mode, app::CommandLine::Mode::Demo);
    EXPECT_EQ(demo.line.demo.kind, app::DemoMode::Kind::Call);
    struct Mode {
        std::vector<std::string> args;
        app::DemoMode::Kind kind;
    };
    // The mode word after --demo is optional. In the last row the next word is "--seed", which
    // must be left to be read as a flag, so the kind stays Call; the third row shows the joined
    // spelling and --demo ahead of --headless.
    for (const Mode& m : {Mode{{"--headless", "--demo", "call", "--seed", "3"}, app::DemoMode::Kind::Call},
                          Mode{{"--headless", "--demo", "loop"}, app::DemoMode::Kind::Loop},
                          Mode{{"--demo=loop", "--headless"}, app::DemoMode::Kind::Loop},
                          Mode{{"--demo", "--seed", "2"}, app::DemoMode::Kind::Call}}) {
        auto p = parse(m.args);
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_EQ(p.line.mode, app::CommandLine::Mode::Demo);
        // The failure label reads the second word, so every row needs at least two.
        EXPECT_EQ(p.line.demo.kind, m.kind) << m.args[1];
    }
    // "mission" takes one more word, its number. The --seed behind it proves that exactly those
    // two words were used up.
    auto mission = parse({"--headless", "--demo", "mission", "4", "--seed", "3"});
    ASSERT_TRUE(mission.ok()) << mission.error;
    EXPECT_EQ(mission.line.mode, app::CommandLine::Mode::Demo);
    EXPECT_EQ(mission.line.demo.kind, app::DemoMode::Kind::Mission);
    EXPECT_EQ(mission.line.demo.mission, 4);
    EXPECT_EQ(mission.line.seed, 3u);
    EXPECT_TRUE(parse({"--help"}).line.help);
}

TEST(CommandLine, WindowAndRenderFlags) {
    auto w = parse({"--window", "1920x1080", "--record", "play.txt", "--dt", "0.02"});
    ASSERT_TRUE(w.ok()) << w.error;
    EXPECT_TRUE(w.line.window);
    EXPECT_EQ(w.line.width, 1920);
    EXPECT_EQ(w.line.height, 1080);
    EXPECT_EQ(w.line.record, "play.txt");
    // Tells a step given on the command line apart from the default step.
    EXPECT_TRUE(w.line.explicit_dt);
    EXPECT_TRUE(parse({"--fullscreen"}).line.fullscreen);

    // --size fills the same width and height as --window but must leave the window flag off.
    auto r = parse({"--headless", "--render", "--size=320x180", "--script", "-"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.line.render);
    EXPECT_FALSE(r.line.window);
    EXPECT_EQ(r.line.width, 320);
    EXPECT_EQ(r.line.height, 180);
}

TEST(CommandLine, RefusesBadArguments) {
    // args.back() serves as the failure label below, so a row must hold at least one word.
    struct Case {
        std::vector<std::string> args;
        const char* error_part;
    };
    // A missing value and an empty one get different messages: "--script" at the end needs a
    // value, "--script" with "" needs a file. The frame limit depends on the step: 2147483647
    // frames at 1/60 s are about 3.57914e+07 s, while at "--dt 1" they are 2147483647 s, which
    // 1e10 still exceeds. The script and demo conflict is listed in both orders, since either flag
    // may be the one that discovers it.
    const Case cases[] = {
        {{"--headless", "--fly"}, "unknown argument \"--fly\""},
        {{"--headless", "level1"}, "unknown argument"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--headless", "--script", ""}, "needs a file"},
        {{"--headless", "--script", "a", "--script", "b"}, "given twice"},
        {{"--headless", "--script", "a", "--demo"}, "exclude each other"},
        {{"--headless", "--demo", "--script", "a"}, "exclude each other"},
        {{"--headless", "--seed", "-3"}, "--seed needs a whole number"},
        {{"--headless", "--seed", "12x"}, "--seed needs a whole number"},
        {{"--headless", "--seed=99999999999999999999"}, "--seed needs a whole number"},
        {{"--headless", "--dt", "0"}, "--dt needs seconds"},
        {{"--headless", "--dt", "2"}, "--dt needs seconds"},
        {{"--headless", "--dt", "fast"}, "--dt needs seconds"},
        {{"--headless", "--max-seconds", "0"}, "--max-seconds needs positive seconds"},
        {{"--headless", "--max-seconds", "-5"}, "--max-seconds needs positive seconds"},
        {{"--headless", "--data-dir"}, "--data-dir needs a value"},
        {{"--headless", "--data-dir="}, "--data-dir needs a folder"},
        {{"--headless=yes"}, "takes no value"},
        {{"--window", "big"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "1280x"}, "--window needs WIDTHxHEIGHT"},
        {{"--headless", "--size", "8x8"}, "--size needs WIDTHxHEIGHT"},
        {{"--headless", "--window", "640x360"}, "--headless excludes"},
        {{"--headless", "--record", "a.txt"}, "--headless excludes"},
        {{"--render"}, "give --headless too"},
        {{"--window", "640x360", "--demo"}, "run headless"},
        {{"--record="}, "--record needs a file"},
        {{"--headless", "--audio-out"}, "--audio-out needs a value"},
        {{"--headless", "--audio-out="}, "--audio-out needs a file"},
        {{"--headless", "--traffic", "-1"}, "--traffic needs a whole number"},
        {{"--headless", "--traffic", "many"}, "--traffic needs a whole number"},
        {{"--headless", "--traffic=100001"}, "--traffic needs a whole number"},
        {{"--headless", "--max-seconds", "1e18"}, "--max-seconds must be at most 3.57914e+07 s"},
        {{"--headless", "--dt", "1", "--max-seconds", "1e10"}, "(2147483647 frames)"},
        {{"--headless", "--demo", "forever"}, "unknown demo mode \"forever\" (call, loop, mission)"},
        {{"--headless", "--demo=sometimes"}, "unknown demo mode"},
        {{"--headless", "--demo", "mission"}, "--demo mission needs a mission number from 1 to 6"},
        {{"--headless", "--demo", "mission", "7"}, "from 1 to 6, got \"7\""},
        {{"--headless", "--demo", "mission", "0"}, "from 1 to 6"},
        {{"--headless", "--demo", "mission", "two"}, "from 1 to 6"},
    };
    // The checks are EXPECT, not ASSERT, so one wrong row does not hide the rows after it.
    for (const Case& c : cases) {
        auto p = parse(c.args);
        EXPECT_FALSE(p.ok()) << c.args.back();
        EXPECT_NE(p.error.find(c.error_part), std::string::npos) << c.args.back() << " gave: " << p.error;
    }
    EXPECT_NE(app::usage().find("--headless"), std::string::npos);
}
