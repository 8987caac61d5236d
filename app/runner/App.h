// The siren-city program without its window: reads the command line, sets up the runtime, the player's data
// folder and the store, registers the scenes and runs a script, the demo or scene 0 headless.
#pragma once

#include "app/runner/CommandLine.h"
#include "app/runner/GameHooks.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace engine {
class Runtime;
}

namespace app {

class HeadlessRunner;
struct CommandLine;

struct AppSetup {
    // Registers the game's scenes by build index.
    std::function<void(engine::Runtime&)> register_scenes;
    // When set, used instead: registers the scenes with the run's options (the traffic count).
    std::function<void(engine::Runtime&, const CommandLine&)> register_scenes_for_run;
    GameHooks hooks;
    // Plays the demo in the asked mode with the runner; returns the exit status. Empty: the build has no
    // demo.
    std::function<int(HeadlessRunner&, const DemoMode&)> demo;
    // Plays scene 0 in the desktop window; returns the exit status. Empty: the build has no window.
    std::function<int(HeadlessRunner&, const CommandLine&)> window;
    // Draws headless frames offscreen for --render; null (and a message) when it cannot. Empty: no renderer.
    std::function<std::shared_ptr<void>(HeadlessRunner&, const CommandLine&, std::string& error)> offscreen;
    // Whether a window can be shown here; empty: never.
    std::function<bool()> display_available;
    // Called once the command line is read, before anything else starts, for a run that will draw (in the
    // window or offscreen): the renderer can begin readying its programs there. Empty: nothing.
    std::function<void(const CommandLine&)> before_drawing_run;
    // Reads and checks the scenes' data files (throwing engine::data::DataError on a broken one) before
    // anything starts. Empty: the build reads no content.
    std::function<void()> load_content;
};

// Exit status: 0 when the run ended as asked, 1 when a command failed or time ran out, 2 for bad arguments,
// a broken data file, or a data folder whose save another running game holds.
// `in` is the script for "--script -"; `out` carries log lines, dumps and command results, `err` the
// program's own messages.
int run_app(int argc, const char* const* argv, const AppSetup& setup, std::istream& in, std::ostream& out,
            std::ostream& err);

} // namespace app
