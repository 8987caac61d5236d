// Script lines: every command with its arguments, quoting and comments, and a table of lines that must fail.
#include "app/runner/ScriptParser.h"

#include <gtest/gtest.h>

using app::Command;
using app::parse_line;
using K = Command::Kind;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On a failure it
// hands back a default Command, so the caller's checks go on without reading an empty optional.
Command parse_ok(const std::string& line) {
    app::ParsedLine p = parse_line(line);
    EXPECT_TRUE(p.ok()) << line << ": " << p.error;
    EXPECT_TRUE(p.command.has_value()) << line;
    return p.command.value_or(Command{});
}

} // namespace

TEST(ScriptParser, BlankLinesAndCommentsHoldNoCommand) {
    // The lone "\r" is what remains of a blank line from a file with Windows line ends. Such lines
    // are a success without a command, so ok() alone does not mean there is something to run.
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
        app::ParsedLine p = parse_line(line);
        EXPECT_TRUE(p.ok()) << line;
        EXPECT_FALSE(p.command) << line;
    }
}

TEST(ScriptParser, ReadsEveryCommand) {
    Command c = parse_ok("scene 1");
    EXPECT_EQ(c.kind, K::Scene);
    EXPECT_EQ(c.count, 1);

    // The comment must be dropped before the arguments are counted, or its words would make this
    // line fail with too many arguments.
    c = parse_ok("frames 120   # two seconds");
    EXPECT_EQ(c.kind, K::Frames);
    EXPECT_EQ(c.count, 120);

    c = parse_ok("wait 2.5");
    EXPECT_EQ(c.kind, K::Wait);
    EXPECT_FLOAT_EQ(c.seconds, 2.5f);

    c = parse_ok("until \"call accepted\"");
    EXPECT_EQ(c.kind, K::Until);
    EXPECT_EQ(c.name, "call accepted");
    // The time limit is optional: left out, the default applies, and a number after the text
    // replaces it.
    EXPECT_FLOAT_EQ(c.seconds, app::kDefaultUntilSeconds);
    EXPECT_FLOAT_EQ(parse_ok("until ready 3").seconds, 3.0f);

    c = parse_ok("press AcceptCall");
    EXPECT_EQ(c.kind, K::Press);
    EXPECT_EQ(c.name, "AcceptCall");

    // The upper-case OFF here and the lower-case "on" below show that the switch words are read
    // without regard to case.
    c = parse_ok("toggle Sound OFF");
    EXPECT_EQ(c.kind, K::Toggle);
    EXPECT_FALSE(c.on);
    EXPECT_TRUE(parse_ok("toggle Sound on").on);

    c = parse_ok("slider Volume 0.75");
    EXPECT_EQ(c.kind, K::Slider);
    EXPECT_FLOAT_EQ(c.value, 0.75f);

    c = parse_ok("key Escape");
    EXPECT_EQ(c.kind, K::Key);
    EXPECT_EQ(c.key, engine::Key::Escape);

    // count carries the touch number for this command, as it carries the scene number and the
    // frame count for others.
    c = parse_ok("touch 2 Moved 640 360.5");
    EXPECT_EQ(c.kind, K::Touch);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.phase, engine::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(c.point.x, 640.0f);
    EXPECT_FLOAT_EQ(c.point.y, 360.5f);

    // The order is throttle, steer, brake. Three different values are used so that swapped
    // arguments would show up.
    c = parse_ok("drive 1 -0.5 0");
    EXPECT_EQ(c.kind, K::Drive);
    EXPECT_FLOAT_EQ(c.throttle, 1.0f);
    EXPECT_FLOAT_EQ(c.steer, -0.5f);
    EXPECT_FLOAT_EQ(c.brake, 0.0f);

    c = parse_ok("goto \"Fire Station\"");
    EXPECT_EQ(c.kind, K::Goto);
    EXPECT_EQ(c.name, "Fire Station");
    EXPECT_FLOAT_EQ(c.value, app::kDefaultGotoDistance);
    // Zero is a valid distance and must not be mistaken for a missing one, which would give the
    // default; for until and route a zero time is an error instead.
    EXPECT_FLOAT_EQ(parse_ok("goto Station 0").value, 0.0f);

    c = parse_ok("spray on");
    EXPECT_EQ(c.kind, K::Spray);
    EXPECT_TRUE(c.on);

    // One command with two forms: a name sets on to true and keeps the name, while the bare word
    // off clears it.
    c = parse_ok("aim \"Tree_Flames01\"");
    EXPECT_EQ(c.kind, K::Aim);
    EXPECT_EQ(c.name, "Tree_Flames01");
    EXPECT_TRUE(c.on);
    EXPECT_FALSE(parse_ok("aim off").on);
    EXPECT_TRUE(parse_ok("cruise on").on);
    EXPECT_EQ(parse_ok("cruise off").kind, K::Cruise);
    c = parse_ok("route FireMission_2");
    EXPECT_EQ(c.kind, K::Route);
    EXPECT_EQ(c.name, "FireMission_2");
    EXPECT_FLOAT_EQ(c.seconds, app::kDefaultRouteSeconds);
    EXPECT_FLOAT_EQ(parse_ok("route FireMission_2 45").seconds, 45.0f);

    EXPECT_EQ(parse_ok("dump store").kind, K::DumpStore);
    EXPECT_EQ(parse_ok("dump panels").kind, K::DumpPanels);
    EXPECT_EQ(parse_ok("dump stats").kind, K::DumpStats);
    c = parse_ok("dump object \"CallUI_Object\"");
    EXPECT_EQ(c.kind, K::DumpObject);
    EXPECT_EQ(c.name, "CallUI_Object");
}

TEST(ScriptParser, QuotesKeepBlanksHashesAndEscapes) {
    std::string error;
    // A hash inside quotes is kept, but outside them it starts a comment even in the middle of a
    // word, so x#rest yields x. The empty quotes still count as an argument, which lets a command
    // see and reject an empty text.
    auto t = app::tokenize_line(R"(press "a b" "c # d" "say \"hi\"" "" x#rest)", error);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(t, (std::vector<std::string>{"press", "a b", "c # d", "say \"hi\"", "", "x"}));
}

TEST(ScriptParser, BadLinesNameTheProblem) {
    // Pairs a line with a part of the message it must give, so the wording around that part may
    // change without breaking the test.
    struct Case {
        const char* line;
        const char* error_part;
    };
    // Similar rows fail at different steps: "frames 1.5" is not a whole number at all, while
    // "frames -1" is one and fails the range check. In "touch 1 began 10 y" the first three
    // arguments pass, so the message has to name y. The large values test overflow: 99999999999
    // does not fit a 32-bit int, whose maximum is 2147483647, and 1e40 is above the float maximum
    // of about 3.4e38.
    const Case cases[] = {
        {"fly 3", "unknown command \"fly\""},
        {"frames", "missing argument: frames N"},
        {"frames 1 2", "too many arguments"},
        {"frames ten", "bad whole number"},
        {"frames 1.5", "bad whole number"},
        {"frames -1", "must not be negative"},
        {"wait", "missing argument"},
        {"wait soon", "bad number"},
        {"wait -1", "must not be negative"},
        {"wait nan", "bad number"},
        {"wait inf", "bad number"},
        {"scene", "missing argument"},
        {"scene x", "bad whole number"},
        {"until", "missing argument"},
        {"until \"\"", "needs a text"},
        {"until ready 0", "must be positive"},
        {"until ready soon", "bad number"},
        {"press", "missing argument: press NAME"},
        {"press a b", "too many arguments"},
        {"toggle Sound", "missing argument"},
        {"toggle Sound maybe", "expected on or off"},
        {"slider Volume", "missing argument"},
        {"slider Volume loud", "bad number"},
        {"key", "missing argument"},
        {"key hyperspace", "unknown key"},
        {"touch 1 began 10", "missing argument"},
        {"touch 1 pinched 10 10", "unknown touch phase"},
        {"touch one began 10 10", "bad whole number"},
        {"touch 1 began 10 y", "bad number for y"},
        {"drive 1 0", "missing argument"},
        {"drive 2 0 0", "throttle must be in -1..1"},
        {"drive 0 -1.5 0", "steer must be in -1..1"},
        {"drive 0 0 -0.1", "brake must be in 0..1"},
        {"drive full 0 0", "bad number"},
        {"goto", "missing argument"},
        {"goto Station -2", "must not be negative"},
        {"spray", "missing argument"},
        {"spray maybe", "expected on or off"},
        {"dump", "missing argument"},
        {"dump world", "unknown dump"},
        {"dump object", "missing argument"},
        {"dump object a b", "too many arguments"},
        {"dump store now", "too many arguments"},
        {"press \"open", "unterminated quote"},
        {"frames 99999999999", "the frame count 99999999999 is beyond the limit of 2147483647"},
        {"wait 1e40", "is beyond what the runner can count"},
        {"aim", "missing argument: aim NAME | aim off"},
        {"cruise", "missing argument"},
        {"cruise fast", "expected on or off"},
        {"route", "missing argument: route NAME [SECONDS]"},
        {"route Site 0", "must be positive"},
    };
    for (const Case& c : cases) {
        app::ParsedLine p = parse_line(c.line);
        EXPECT_FALSE(p.ok()) << c.line;
        // A failed line must hold no command, so a caller cannot run one that was only half read.
        EXPECT_FALSE(p.command) << c.line;
        EXPECT_NE(p.error.find(c.error_part), std::string::npos) << c.line << " gave: " << p.error;
    }
}
