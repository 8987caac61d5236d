// How the built program starts: without a display it says so and plays the demo; without OpenGL 3.3 it names
// what is missing and the software fallback and exits with 2.
#include "app/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Sets environment variables for one child, putting the old values back afterwards.
struct Env {
    // An empty optional marks a variable that did not exist before, which is different from one
    // that was set to an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    // Changes the test process's own environment, so call it before starting the child that should
    // see the change. A null value removes the variable.
    void set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied into a string before the change, because the pointer from getenv
        // may not outlive a setenv or unsetenv.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~Env() {
        // Undone newest first, so a name set twice ends at its first value: unset, then "a", then
        // "b" saves nothing and "a", and the way back sets "a" and then unsets it.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
    }
};

// The process id keeps test processes running side by side apart, while repeated calls within one
// process give the same path, so the clean-up finds the folder the child was given.
std::string data_dir() {
    return (std::filesystem::temp_directory_path() / ("siren-start-" + std::to_string(::getpid()))).string();
}

} // namespace

TEST(Start, WithoutADisplayTheDemoRunsHeadlessAndSaysSo) {
    Env env;
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    testproc::Child child({"--data-dir", data_dir(), "--max-seconds", "0.5"});
    ASSERT_TRUE(child.started());
    child.finish();
    EXPECT_NE(child.err.find("no display"), std::string::npos) << child.err;
    EXPECT_NE(child.err.find("headless demo"), std::string::npos) << child.err;
    EXPECT_NE(child.err.find("demo "), std::string::npos) << child.err;
    std::filesystem::remove_all(data_dir());
}

TEST(Start, WithoutOpenGl33TheWindowNamesWhatIsMissingAndExitsWithTwo) {
    Env env;
    env.set("SDL_VIDEODRIVER", "offscreen");
    // Mesa then reports version 3.0, below the required 3.3, even where the driver could do more.
    env.set("MESA_GL_VERSION_OVERRIDE", "3.0");
    testproc::Child child({"--window", "320x180", "--data-dir", data_dir(), "--max-seconds", "0.5"});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 2);
    EXPECT_NE(child.err.find("OpenGL 3.3"), std::string::npos) << child.err;
    EXPECT_NE(child.err.find("LIBGL_ALWAYS_SOFTWARE=1"), std::string::npos) << child.err;
    std::filesystem::remove_all(data_dir());
}

TEST(Start, WindowFlagsWithoutADisplaySaySoAndExitWithTwo) {
    Env env;
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    // An inherited "offscreen" would let SDL open a window with no display at all.
    env.set("SDL_VIDEODRIVER", nullptr);
    const std::vector<std::vector<std::string>> cases = {
        {"--window", "640x480"}, {"--fullscreen"}, {"--record", data_dir() + "/rec.txt"}};
    for (const auto& flags : cases) {
        std::vector<std::string> args = flags;
        args.insert(args.end(), {"--data-dir", data_dir(), "--max-seconds", "0.5"});
        testproc::Child child(args);
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.finish(), 2) << flags[0];
        EXPECT_NE(child.err.find("no display found"), std::string::npos) << child.err;
    }
    // Must come before the folder is removed, or it would hold whatever the child did.
    EXPECT_FALSE(std::filesystem::exists(data_dir() + "/rec.txt"));
    std::filesystem::remove_all(data_dir());
}

TEST(Start, AScreenshotThatCannotBeWrittenIsAnErrorNotASavedPicture) {
    testproc::Child child(
        {"--headless", "--render", "--size", "64x36", "--data-dir", data_dir(), "--script", "-"});
    ASSERT_TRUE(child.started());
    // Two ways to fail: /dev/full opens but refuses the written bytes for lack of space, while the
    // second path lies in a folder that does not exist.
    child.write("frames 1\nscreenshot /dev/full\nscreenshot " + data_dir() + "/no/such/folder/a.png\n");
    child.close_input();
    EXPECT_EQ(child.finish(), 1);
    EXPECT_NE(child.out.find("#error 2 screenshot failed: /dev/full"), std::string::npos) << child.out;
    EXPECT_EQ(child.out.find("screenshot saved"), std::string::npos) << child.out;
    std::filesystem::remove_all(data_dir());
}
