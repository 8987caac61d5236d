// The siren-city command line: headless mode, the script or demo to run, seed, data folder and clocks.
#pragma once

#include "kit/AdNetwork.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

// More traffic than this is refused: it would only fill memory, the city has no room for it.
inline constexpr int kMaxTraffic = 100000;
// What the demo plays: one call to its reward and the relit site (call), or calls for ever (loop). A mode is
// a word after --demo, followed by the arguments its entry in the mode table asks for.
struct DemoMode {
    enum class Kind { Call, Loop };
    Kind kind = Kind::Call;
};

struct CommandLine {
    enum class Mode { Play, Script, Demo };
    bool headless = false;
    Mode mode = Mode::Play;
    std::string script; // a file, or "-" for standard input
    DemoMode demo;
    std::uint64_t seed = 1;
    std::string data_dir;     // empty: the default data folder
    float dt = 1.0f / 60.0f;  // frame time in seconds
    double max_seconds = 0.0; // 0: no limit
    std::string audio_out;    // a WAV file the sound is rendered into; empty: none
    int traffic = 50;         // traffic vehicles the city holds
    bool help = false;
    kit::ads::NetworkSettings ads; // how the simulated ad network fills and answers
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
