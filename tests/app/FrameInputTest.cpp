// Frame input lines: what the window records reads back to the same input, bad items are named, and the
// runner's "input" command feeds keys, touches, axes and taps into one frame.
#include "app/runner/FrameInput.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/ScriptParser.h"

#include "TestScenes.h"
#include "engine/core/MemoryStore.h"
#include "engine/platform/AppServices.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the text form of one frame's input in both directions, then its effect on a running game.
// The first tests need no runtime: a filled FrameInput is written with to_script_line and read
// back through parse_line, and malformed lines must give an error naming the bad part. read_back
// returns an empty input when parsing fails, so the error has to be looked at before the values.
// The fixture further down runs such lines through a HeadlessRunner on the small test scenes and
// looks at the log and the input state.
app::FrameInput read_back(const std::string& line, std::string* error = nullptr) {
    app::ParsedLine p = app::parse_line(line);
    if (error) *error = p.error;
    return p.command ? p.command->input : app::FrameInput{};
}

} // namespace

TEST(FrameInput, AWrittenFrameReadsBackExactly) {
    app::FrameInput f;
    f.keys = {{engine::Key::W, true}, {engine::Key::Space, false}, {engine::Key::F12, true}};
    f.axes = {{"Horizontal", -0.3330078125f}, {"Throttle", 1.0f}};
    // Neither value is a short decimal, so the writer must print enough digits for the same float
    // to come back; six would lose the last bits.
    f.pointer = engine::Vec2{640.123456f, 1.0f / 3.0f};
    f.mouse = {{engine::MouseButton::Right, true}, {engine::MouseButton::Left, false}};
    f.scroll = -2.0f;
    engine::Touch t;
    t.finger_id = 0;
    t.phase = engine::TouchPhase::Ended;
    t.position = {100.5f, 719.25f};
    f.touches = {t};
    f.taps = {{100.5f, 719.25f}};

    const std::string line = app::to_script_line(f);
    std::string error;
    app::FrameInput g = read_back(line, &error);
    ASSERT_TRUE(error.empty()) << error << " in " << line;
    EXPECT_EQ(g.keys, f.keys);
    EXPECT_EQ(g.axes, f.axes);
    ASSERT_TRUE(g.pointer);
    EXPECT_EQ(g.pointer->x, f.pointer->x); // bit for bit, so a replay steers exactly as the player did
    EXPECT_EQ(g.pointer->y, f.pointer->y);
    EXPECT_EQ(g.mouse, f.mouse);
    EXPECT_EQ(g.scroll, f.scroll);
    ASSERT_EQ(g.touches.size(), 1u);
    EXPECT_EQ(g.touches[0].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(g.touches[0].position, t.position);
    EXPECT_EQ(g.taps, f.taps);

    // A frame without input is still a line of its own, so a recording keeps its frame count.
    EXPECT_EQ(app::to_script_line({}), "input");
    EXPECT_TRUE(read_back("input").empty());
}

TEST(FrameInput, BadItemsAreNamed) {
    struct Case {
        const char* line;
        const char* error_part;
    };
    const Case cases[] = {
        {"input +warp", "unknown key \"warp\""},
        {"input axis Horizontal", "missing argument: axis NAME VALUE"},
        {"input axis Horizontal 2", "must be in -1..1"},
        {"input axis \"a b\" 0.5", "bad axis name"},
        {"input pointer 1 x", "bad number for y"},
        {"input mouse thumb down", "unknown mouse button"},
        {"input mouse left pressed", "expected down or up"},
        {"input touch 0 poked 1 2", "unknown touch phase"},
        {"input touch 0.5 began 1 2", "touch id"},
        {"input tap 5", "missing argument: tap X Y"},
        {"input jump", "unknown input item \"jump\""},
        {"screenshot", "missing argument: screenshot PATH"},
    };
    for (const Case& c : cases) {
        std::string error;
        read_back(c.line, &error);
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.line << " gave: " << error;
    }
}

struct FrameInputRunnerTest : ::testing::Test {
    // Members are built in the order they are declared, so the new services are in place before
    // the runtime below is constructed.
    std::shared_ptr<engine::AppServices> previous =
        engine::set_app_services(std::make_shared<engine::AppServices>(true));
    engine::Runtime rt{3};
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    void SetUp() override {
        testscenes::register_scenes(rt);
        rt.set_store(std::make_shared<engine::MemoryStore>());
        runner = std::make_unique<app::HeadlessRunner>(rt, app::ui_game_hooks(), out, err);
    }
    void TearDown() override {
        // The runner goes first, while the services it ran with are still installed.
        runner.reset();
        engine::set_app_services(previous);
    }
    int run(const std::string& script) {
        std::istringstream in(script);
        return runner->run_script(in);
    }
};

TEST_F(FrameInputRunnerTest, OneInputLineIsOneFrameWithItsKeysTouchesAxesAndTaps) {
    // The scene command runs frame 1 and the input line frame 2, at 2/60 = 0.033 s.
    ASSERT_EQ(run("scene 0\ninput +g axis Throttle 0.75 touch 0 began 5 6\n"), 0) << out.str();
    const std::string o = out.str();
    EXPECT_NE(o.find("[0.033 2] key g down"), std::string::npos) << o;
    // The script gives y as 6 and the scene sees 714: the vertical axis is turned over on a height
    // of 720.
    EXPECT_NE(o.find("[0.033 2] touch 0 0 5 714"), std::string::npos) << o;
    EXPECT_EQ(rt.input().axis("Throttle"), 0.75f);
    EXPECT_TRUE(rt.input().get_key(engine::Key::G)); // held until a "-g"
    EXPECT_EQ(runner->frames(), 2u);

    // A second script goes on in the same runner, so this is frame 3, at 3/60 = 0.050 s, with G
    // still held from before.
    ASSERT_EQ(run("input -g tap 20 20\nframes 1\n"), 0) << out.str();
    EXPECT_FALSE(rt.input().get_key(engine::Key::G));
    // The tap pressed the topmost control at the point, inside that frame.
    EXPECT_NE(out.str().find("[0.050 3] spray on"), std::string::npos) << out.str();
}

TEST_F(FrameInputRunnerTest, ScreenshotsNeedTheRenderer) {
    EXPECT_EQ(run("screenshot /tmp/never.png\n"), 1);
    // The 1 after "#error" is the script line; the 1 returned above is the status of the run.
    EXPECT_NE(out.str().find("#error 1 screenshot needs --render"), std::string::npos) << out.str();
}
