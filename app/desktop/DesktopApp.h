// The desktop player: the game in an SDL2 window with an OpenGL 3.3 core context, played with keyboard,
// mouse and gamepads, and the same drawing into an offscreen framebuffer for headless runs with --render.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Runtime;
}

namespace app {
class HeadlessRunner;
struct CommandLine;
} // namespace app

namespace app::desktop {

// For tests that drive the window without a person: called before each frame's events are read (they may
// push SDL events) and once when the loop has ended.
struct WindowHooks {
    int start_scene = 0; // the menu; tests start in the city (1)
    std::function<void(std::uint64_t frame)> before_frame;
    std::function<void(engine::Runtime&)> at_end;
};

// Opens the window and plays scene 0 in it until the window closes or the game quits. The runner's runtime
// has its store and scenes; its log lines go where the runner prints them. Exit status 0, or 2 (with a
// message on `err`) when there is no window or no OpenGL 3.3.
int run_window(HeadlessRunner& runner, const CommandLine& cl, const WindowHooks& hooks = {});

// Lets the script command "screenshot PATH" draw the current frame (world and UI) into an offscreen
// framebuffer of the command line's --size and write it as PNG. Null, with a message in `error`, without an
// OpenGL 3.3 context. The returned handle keeps the context; the runner must not outlive it while frames run.
std::shared_ptr<void> attach_offscreen(HeadlessRunner& runner, const CommandLine& cl, std::string& error);

// True when a window can be shown here (DISPLAY or WAYLAND_DISPLAY is set).
bool display_available();

} // namespace app::desktop
