// The siren-city command line: headless mode, the script or demo to run, seed, data folder and clocks.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct CommandLine {
    enum class Mode { Play, Script, Demo };
    bool headless = false;
    Mode mode = Mode::Play;
    std::string script; // a file, or "-" for standard input
    std::uint64_t seed = 1;
    std::string data_dir;     // empty: the default data folder
    float dt = 1.0f / 60.0f;  // frame time in seconds
    double max_seconds = 0.0; // 0: no limit
    bool help = false;
    int demo_mission = 0; // "--demo mission N": the story mission (1..6) the demo plays; 0 plays a call
};

struct ParsedCommandLine {
    CommandLine line;
    std::string error; // empty when the arguments were good
    bool ok() const { return error.empty(); }
};

// Accepts "--flag VALUE" and "--flag=VALUE".
ParsedCommandLine parse_command_line(int argc, const char* const* argv);
std::string usage();

} // namespace app
