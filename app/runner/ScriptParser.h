// Reading one line of a headless script into a command: tokens split on blanks, double quotes around names
// with blanks, '#' starting a comment.
#pragma once

#include "app/runner/FrameInput.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Command {
    enum class Kind {
        Scene,      // scene N
        Frames,     // frames N
        Wait,       // wait S
        Until,      // until TEXT [S]
        Press,      // press NAME
        Toggle,     // toggle NAME on|off
        Slider,     // slider NAME VALUE
        Key,        // key NAME
        Touch,      // touch ID PHASE X Y
        Drive,      // drive THROTTLE STEER BRAKE
        Goto,       // goto NAME [DISTANCE]
        Spray,      // spray on|off
        Aim,        // aim NAME | aim off
        Cruise,     // cruise on|off
        Route,      // route NAME [SECONDS]
        DumpStore,  // dump store
        DumpObject, // dump object NAME
        DumpPanels, // dump panels
        Input,      // input ITEMS...: one frame with this input (see FrameInput.h)
        Screenshot, // screenshot PATH: the current frame as PNG (headless with --render)
        DumpStats,  // dump stats
        DumpPromo,  // dump promo
    };
    Kind kind = Kind::Frames;
    std::string
        name; // object name (press, toggle, slider, goto, aim, route, dump object) or the text to wait for
    int count = 0;        // scene index, frame count or touch id
    float seconds = 0.0f; // wait, until's and route's limit
    float value = 0.0f;   // slider value, goto distance
    bool on = false;      // toggle, spray, cruise; aim (false for aim off)
    float throttle = 0.0f, steer = 0.0f, brake = 0.0f;
    engine::Key key = engine::Key::Unknown;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::Vec2 point{0.0f};
    FrameInput input; // input
};

// What one line holds: a command, nothing (blank or comment), or an error to report.
struct ParsedLine {
    std::optional<Command> command;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The most frames one command or run may ask for: what the runner can count without overflow.
inline constexpr std::uint64_t kMaxFrameCount = 2147483647;

// Defaults of the optional arguments.
inline constexpr float kDefaultUntilSeconds = 60.0f;
inline constexpr float kDefaultGotoDistance = 8.0f;
inline constexpr float kDefaultRouteSeconds = 180.0f;

// Splits a line into tokens; sets `error` for an unterminated quote.
std::vector<std::string> tokenize_line(std::string_view line, std::string& error);
ParsedLine parse_line(std::string_view line);

} // namespace app
