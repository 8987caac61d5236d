// The siren-city command line: headless mode, the script or demo to run, seed, data folder and clocks.
#pragma once

#include "kit/AdNetwork.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// More traffic than this is refused: it would only fill memory, the city has no room for it.
inline constexpr int kMaxTraffic = 100000;
// What the demo plays: one call to its reward and the relit site (call), calls for ever (loop), or one story
// mission to its complete panel (mission N). A mode is a word after --demo, followed by the arguments its
// entry in the mode table asks for.
struct DemoMode {
    enum class Kind { Call, Loop, Mission };
    Kind kind = Kind::Call;
    int mission = 0; // 1..6 for Kind::Mission
};

struct CommandLine {
    enum class Mode { Play, Script, Demo };
    bool headless = false;
    Mode mode = Mode::Play;
    std::string script; // a file, or "-" for standard input
    DemoMode demo;
    std::uint64_t seed = 1;
    std::string data_dir;     // empty: the default data folder
    std::string data_root;    // the game's content folder (--data-root); empty: found beside the binary
    float dt = 1.0f / 60.0f;  // frame time in seconds
    double max_seconds = 0.0; // 0: no limit
    std::string audio_out;    // a WAV file the sound is rendered into; empty: none
    int traffic = 50;         // traffic vehicles the city holds
    bool help = false;
    bool verbose = false; // --verbose: the diagnostic log goes to the terminal too, not only to its file
    // The desktop window and the headless renderer.
    bool window = false;            // --window WxH given
    bool fullscreen = false;        // --fullscreen
    int width = 1280, height = 720; // window size (--window) or offscreen size (--size)
    bool render = false;            // --render: headless frames are drawn offscreen
    std::string record;             // --record FILE: the window writes the player's input as a script
    bool explicit_dt = false;       // --dt was given
    kit::ads::NetworkSettings ads;  // how the simulated ad network fills and answers
    // --promo: the promotion catalogue address instead of the scenes' own; "" (--promo off) for none.
    std::optional<std::string> promo;
};

struct ParsedCommandLine {
    CommandLine line;
    std::string error; // empty when the arguments were good
    bool ok() const { return error.empty(); }
};

// Accepts "--flag VALUE" and "--flag=VALUE".
ParsedCommandLine parse_command_line(int argc, const char* const* argv);
std::string usage();
// The value of --promo: "off" gives "", an http or https address itself, and a server address ending in
// its host's "/" the catalogue path "ad/1.json" on it. Nothing, with `why` set, for anything else.
std::optional<std::string> parse_promo(std::string_view text, std::string& why);
// "1280x720" into its two numbers (each 16..16384); false when it is not of that form.
bool parse_size(std::string_view text, int& width, int& height);

} // namespace app
