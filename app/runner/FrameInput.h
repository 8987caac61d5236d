// One frame of player input as plain data: keys that went down or up, touches, UI taps, the pointer, mouse
// buttons, the wheel and analogue axes. The window builds one per frame from its devices; a recording writes
// it as the script line "input ..." and the headless runner replays that line into the same frame.
#pragma once

#include "engine/core/Input.h"
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

struct FrameInput {
    struct KeyEvent {
        engine::Key key = engine::Key::Unknown;
        bool down = true;
        bool operator==(const KeyEvent&) const = default;
    };
    struct MouseEvent {
        engine::MouseButton button = engine::MouseButton::Left;
        bool down = true;
        bool operator==(const MouseEvent&) const = default;
    };
    std::vector<KeyEvent> keys; // in the order they happened
    std::vector<engine::Touch> touches;
    std::vector<engine::Vec2>
        taps; // UI presses at reference-resolution points, run as the frame's first update
    std::optional<engine::Vec2> pointer;
    std::vector<MouseEvent> mouse;
    float scroll = 0.0f;
    std::vector<std::pair<std::string, float>> axes; // axes whose value changed this frame

    bool empty() const {
        return keys.empty() && touches.empty() && taps.empty() && !pointer && mouse.empty() &&
               scroll == 0.0f && axes.empty();
    }
};

// Everything but the taps, queued for the runtime's next frame.
void queue_frame_input(engine::Input& input, const FrameInput& frame);

// The script line for one frame: "input" followed by its items, e.g.
//   input +w -space axis Horizontal 0.5 pointer 640 360 mouse right down scroll 1 tap 100 200
//         touch 0 began 100 200
// Numbers are written so that reading them back gives the same floats.
std::string to_script_line(const FrameInput& frame);
// Reads the items after the word "input"; an error names the first item that is wrong.
bool parse_frame_input(const std::vector<std::string>& tokens, std::size_t first, FrameInput& frame,
                       std::string& error);

} // namespace app
