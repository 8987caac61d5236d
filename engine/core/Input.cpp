// Turning queued front-end events into one frame's input snapshot.
#include "engine/core/Input.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
// Turns events queued between frames into a one-frame snapshot, and converts keys to and from
// text. The queue calls only store pending state; begin_frame drains it, clearing the down and up
// flags first while held_ carries over from frame to frame. Touch points are converted to screen
// pixels on the way in, whereas the pointer stays in the reference frame. Axis values skip the
// queue and persist until they are set again.
struct KeyName {
    Key key;
    const char* name;
};
// Names must be lower case, because key_from_name lowers its input before comparing. Letters and
// digits are left out: both lookups compute them from their place in the enum.
constexpr KeyName kNames[] = {
    {Key::Escape, "escape"},
    {Key::Space, "space"},
    {Key::Enter, "enter"},
    {Key::Tab, "tab"},
    {Key::Backspace, "backspace"},
    {Key::LeftShift, "shift"},
    {Key::RightShift, "rshift"},
    {Key::LeftCtrl, "ctrl"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::F1, "f1"},
    {Key::F2, "f2"},
    {Key::F3, "f3"},
    {Key::F4, "f4"},
    {Key::F5, "f5"},
    {Key::F6, "f6"},
    {Key::F7, "f7"},
    {Key::F8, "f8"},
    {Key::F9, "f9"},
    {Key::F10, "f10"},
    {Key::F11, "f11"},
    {Key::F12, "f12"},
    {Key::PadA, "pad_a"},
    {Key::PadB, "pad_b"},
    {Key::PadX, "pad_x"},
    {Key::PadY, "pad_y"},
    {Key::PadBack, "pad_back"},
    {Key::PadStart, "pad_start"},
    {Key::PadLeftShoulder, "pad_lb"},
    {Key::PadRightShoulder, "pad_rb"},
    {Key::PadLeftStick, "pad_ls"},
    {Key::PadRightStick, "pad_rs"},
    {Key::PadUp, "pad_up"},
    {Key::PadDown, "pad_down"},
    {Key::PadLeft, "pad_left"},
    {Key::PadRight, "pad_right"},
};

struct KeyLabel {
    Key key;
    const char* label;
};
// Function keys, letters and digits have no entry here; key_label falls back to their key_name in
// upper case, so "f1" reads "F1".
constexpr KeyLabel kLabels[] = {
    {Key::Escape, "Escape"},
    {Key::Space, "Space"},
    {Key::Enter, "Enter"},
    {Key::Tab, "Tab"},
    {Key::Backspace, "Backspace"},
    {Key::LeftShift, "Shift"},
    {Key::RightShift, "Right Shift"},
    {Key::LeftCtrl, "Ctrl"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::PadA, "Pad A"},
    {Key::PadB, "Pad B"},
    {Key::PadX, "Pad X"},
    {Key::PadY, "Pad Y"},
    {Key::PadBack, "Pad Back"},
    {Key::PadStart, "Pad Start"},
    {Key::PadLeftShoulder, "Pad LB"},
    {Key::PadRightShoulder, "Pad RB"},
    {Key::PadLeftStick, "Pad L3"},
    {Key::PadRightStick, "Pad R3"},
    {Key::PadUp, "D-pad up"},
    {Key::PadDown, "D-pad down"},
    {Key::PadLeft, "D-pad left"},
    {Key::PadRight, "D-pad right"},
};
} // namespace

std::optional<Key> key_from_name(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    // Aliases match the whole word, so "backspace" is not caught by "back".
    if (n == "back" || n == "esc") n = "escape";
    if (n == "return") n = "enter";
    for (auto& k : kNames)
        if (n == k.name) return k.key;
    // Relies on A to Z being consecutive in Key: "c" gives Key::A + 2, which is Key::C. The digits
    // below rely on the same for Num0 to Num9.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (n[0] - '0'));
    return std::nullopt;
}

std::string key_name(Key k) {
    for (auto& e : kNames)
        if (e.key == k) return e.name;
    int i = static_cast<int>(k);
    if (k >= Key::A && k <= Key::Z) return std::string(1, char('a' + (i - int(Key::A))));
    if (k >= Key::Num0 && k <= Key::Num9) return std::string(1, char('0' + (i - int(Key::Num0))));
    return "unknown";
}

std::string key_label(Key k) {
    for (auto& e : kLabels)
        if (e.key == k) return e.label;
    // Without this check both values would fall through to key_name and read "UNKNOWN".
    if (k == Key::Unknown || k == Key::Count) return "-";
    std::string n = key_name(k);
    for (char& c : n)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

Key Input::first_key_down() const {
    // Starts at 1 to skip Key::Unknown. When several keys go down in one frame, the lowest in enum
    // order wins, not the earliest event.
    for (int i = 1; i < kKeys; ++i)
        if (down_[i]) return static_cast<Key>(i);
    return Key::Unknown;
}

std::optional<TouchPhase> touch_phase_from_name(std::string_view n) {
    if (n == "began") return TouchPhase::Began;
    if (n == "moved") return TouchPhase::Moved;
    if (n == "stationary") return TouchPhase::Stationary;
    if (n == "ended") return TouchPhase::Ended;
    if (n == "canceled" || n == "cancelled") return TouchPhase::Canceled;
    return std::nullopt;
}

float Input::axis(std::string_view name) const {
    return axes_masked_ ? 0.0f : raw_axis(name);
}

float Input::raw_axis(std::string_view name) const {
    for (auto& [n, v] : axes_)
        if (n == name) return v;
    return 0.0f;
}

void Input::queue_key_down(Key k) {
    queued_keys_.emplace_back(k, true);
}
void Input::queue_key_up(Key k) {
    queued_keys_.emplace_back(k, false);
}
void Input::queue_key_tap(Key k) {
    queued_keys_.emplace_back(k, true);
    release_next_.push_back(k); // released at the start of the frame after the one that sees it down
}
void Input::queue_touch(const Touch& t) {
    queued_touches_.push_back(t);
}
void Input::queue_pointer(Vec2 p) {
    queued_pointer_ = p;
}
void Input::queue_mouse_button(MouseButton b, bool down) {
    queued_mouse_.emplace_back(static_cast<int>(b), down);
}
void Input::queue_scroll(float d) {
    queued_scroll_ += d;
}
void Input::set_axis(std::string name, float value) {
    // Replacing in place keeps one entry per name, which raw_axis needs because it returns the
    // first match.
    for (auto& [n, v] : axes_)
        if (n == name) {
            v = value;
            return;
        }
    axes_.emplace_back(std::move(name), value);
}

void Input::set_screen(int width, int height) {
    // At least one pixel each way keeps the scale above zero, since to_reference divides by it.
    screen_w_ = std::max(width, 1);
    screen_h_ = std::max(height, 1);
}

namespace {
constexpr float kRefW = 1280.0f, kRefH = 720.0f; // the UI's reference frame
}

// Scales the reference frame to fit, centres it, then flips y. On a 1920 x 1200 screen the scale
// is 1.5 and the frame fills 1920 x 1080 with 60 pixels spare above and below, so the point (0, 0)
// becomes (0, 1140).
Vec2 Input::to_screen_pixels(Vec2 ref) const {
    const float w = static_cast<float>(screen_w_), h = static_cast<float>(screen_h_);
    const float scale = std::min(w / kRefW, h / kRefH);
    const float px = (w - kRefW * scale) * 0.5f + ref.x * scale;
    const float py = (h - kRefH * scale) * 0.5f + ref.y * scale;
    return {px, h - py};
}

Vec2 Input::to_reference(Vec2 px) const {
    const float w = static_cast<float>(screen_w_), h = static_cast<float>(screen_h_);
    const float scale = std::min(w / kRefW, h / kRefH);
    // Undoes the steps in reverse: flip y, take off the margin, divide by the scale. On a 1920 x
    // 1200 screen (0, 1140) gives 1200 - 1140 - 60 = 0 for y.
    return {(px.x - (w - kRefW * scale) * 0.5f) / scale, ((h - px.y) - (h - kRefH * scale) * 0.5f) / scale};
}

void Input::begin_frame() {
    down_.fill(false);
    up_.fill(false);
    // Masks last one frame, so whoever hides keys must do it again after each begin_frame.
    masked_.fill(false);
    axes_masked_ = false;
    // Taps seen down last frame are released now, before this frame's events.
    for (Key k : pending_release_) {
        // The key may already have come up through a queued key up; the check avoids reporting a
        // second release.
        if (held_[idx(k)]) {
            held_[idx(k)] = false;
            up_[idx(k)] = true;
        }
    }
    pending_release_.clear();
    for (auto& [k, d] : queued_keys_) {
        if (d) {
            // A repeated down event for a held key raises no new edge. A down and an up in the
            // same batch set both down_ and up_ and leave held_ false, so a quick press still
            // shows in get_key_down.
            if (!held_[idx(k)]) down_[idx(k)] = true;
            held_[idx(k)] = true;
        } else if (held_[idx(k)]) {
            held_[idx(k)] = false;
            up_[idx(k)] = true;
        }
    }
    queued_keys_.clear();
    // Handed over only after the release pass above. Done before it, the release would be used up
    // while the key is not yet held, and the tap would leave the key stuck down.
    pending_release_ = std::move(release_next_);
    release_next_.clear();

    // Movement since the finger was last seen; one that just went down has not moved. A finger is
    // forgotten once it ends.
    touches_ = std::move(queued_touches_);
    queued_touches_.clear();
    for (Touch& t : touches_) {
        t.position = to_screen_pixels(t.position);
        // Discards any delta the front end queued; the snapshot's own is worked out from fingers_.
        t.delta_position = Vec2(0.0f);
        auto seen =
            std::find_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.first == t.finger_id; });
        // A finger last seen at (100, 200) and now at (110, 195) moved (10, -5). A Began whose id
        // is still listed keeps a zero delta, and its stored position is replaced below.
        if (seen != fingers_.end() && t.phase != TouchPhase::Began)
            t.delta_position = t.position - seen->second;
        const bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (gone) {
            // The delta is already taken, so an ended touch still reports its last movement; seen
            // is invalid after the erase.
            if (seen != fingers_.end()) fingers_.erase(seen);
        } else if (seen != fingers_.end()) {
            seen->second = t.position;
        } else {
            fingers_.emplace_back(t.finger_id, t.position);
        }
    }

    if (queued_pointer_) {
        // Only the last queued position of the frame counts, and the delta must be taken before
        // pointer_ is overwritten.
        pointer_delta_ = *queued_pointer_ - pointer_;
        pointer_ = *queued_pointer_;
        queued_pointer_.reset();
    } else {
        pointer_delta_ = Vec2(0.0f);
    }
    mouse_down_.fill(false);
    for (auto& [b, d] : queued_mouse_) {
        // The edge is tested against the old held state, so the order of these two lines matters.
        // A click pressed and released within one batch leaves mouse_down_ true and mouse_held_
        // false.
        if (d && !mouse_held_[b]) mouse_down_[b] = true;
        mouse_held_[b] = d;
    }
    queued_mouse_.clear();
    scroll_ = queued_scroll_;
    queued_scroll_ = 0.0f;
}

} // namespace engine
