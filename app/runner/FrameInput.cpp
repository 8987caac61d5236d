// Frame input to the runtime's queues and to and from its script line.
#include "app/runner/FrameInput.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {

// Converts one frame of input in three directions: into the engine's queues, into a line of words,
// and from such words back into a FrameInput. The writer and the parser share one grammar, in
// which a keyword is followed by a fixed number of arguments and keys are marked by + or -, so an
// item added to one needs its counterpart in the other. Number formatting and name checks are kept
// in small helpers. Parsing stops at the first bad word with a message, and the limits here bound
// what it accepts.
constexpr float kMaxPoint = 100000.0f;
constexpr float kMaxTouchId = 99.0f;

// Writes the shortest text that reads back as the same float, so a value survives being written
// and parsed again: 0.1f gives "0.1", not a rounded or longer figure.
std::string number(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::optional<float> to_number(std::string_view s) {
    // from_chars does not take a leading plus, so "+0.5" is cut to "0.5" first. A lone "+" is left
    // as it is and fails below.
    if (s.size() > 1 && s[0] == '+') s.remove_prefix(1);
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be used up: "12px" stops at the p and is refused. from_chars also reads
    // "inf" and "nan", which the finite test turns away, so later range checks need not think of
    // them.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

const char* button_name(engine::MouseButton b) {
    switch (b) {
    case engine::MouseButton::Left:
        return "left";
    case engine::MouseButton::Right:
        return "right";
    case engine::MouseButton::Middle:
        return "middle";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new button is not handled.
    return "left";
}

const char* phase_name(engine::TouchPhase p) {
    switch (p) {
    case engine::TouchPhase::Began:
        return "began";
    case engine::TouchPhase::Moved:
        return "moved";
    case engine::TouchPhase::Stationary:
        return "stationary";
    case engine::TouchPhase::Ended:
        return "ended";
    case engine::TouchPhase::Canceled:
        return "canceled";
    }
    return "began";
}

// An axis name is one token: letters, digits and underscores.
bool plain_name(std::string_view s) {
    if (s.empty()) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

} // namespace

// The pointer is queued before the mouse buttons, so a click in the same frame follows the move to
// its position. Axes are set directly instead of queued. The frame's taps are not read here.
void queue_frame_input(engine::Input& input, const FrameInput& frame) {
    for (const auto& k : frame.keys)
        k.down ? input.queue_key_down(k.key) : input.queue_key_up(k.key);
    for (const auto& t : frame.touches)
        input.queue_touch(t);
    if (frame.pointer) input.queue_pointer(*frame.pointer);
    for (const auto& m : frame.mouse)
        input.queue_mouse_button(m.button, m.down);
    if (frame.scroll != 0.0f) input.queue_scroll(frame.scroll);
    for (const auto& [name, value] : frame.axes)
        input.set_axis(name, value);
}

// An empty frame gives just "input". Optional items are written only when present and scroll only
// when it is not zero, which loses nothing because the parser adds scroll to what the frame
// already holds.
std::string to_script_line(const FrameInput& f) {
    std::string s = "input";
    for (const auto& k : f.keys)
        s += (k.down ? " +" : " -") + engine::key_name(k.key);
    // An axis whose name has a space would come apart into several words and spoil the rest of the
    // line, so such names are left out.
    for (const auto& [name, value] : f.axes)
        if (plain_name(name)) s += " axis " + name + " " + number(value);
    if (f.pointer) s += " pointer " + number(f.pointer->x) + " " + number(f.pointer->y);
    for (const auto& m : f.mouse)
        s += std::string(" mouse ") + button_name(m.button) + (m.down ? " down" : " up");
    if (f.scroll != 0.0f) s += " scroll " + number(f.scroll);
    for (const auto& t : f.touches)
        s += " touch " + std::to_string(t.finger_id) + " " + phase_name(t.phase) + " " +
             number(t.position.x) + " " + number(t.position.y);
    for (const auto& p : f.taps)
        s += " tap " + number(p.x) + " " + number(p.y);
    return s;
}

// Reads from index i to the end, which lets the caller step over a leading command word. Items are
// added to f as they are read, so after a false return f may hold the ones before the error; use
// it only on true.
bool parse_frame_input(const std::vector<std::string>& t, std::size_t i, FrameInput& f, std::string& error) {
    // Has to succeed before t[i + n] is read, as num and point index without a check. For "tap 5"
    // with the tap at index 1, i + 2 is 3 and the size is 3, so the second number is missing.
    auto need = [&](std::size_t n, const char* usage) {
        if (i + n < t.size()) return true;
        error = std::string("missing argument: ") + usage;
        return false;
    };
    auto num = [&](std::size_t at, const char* what) -> std::optional<float> {
        auto v = to_number(t[at]);
        if (!v) error = std::string("bad number for ") + what + ": \"" + t[at] + "\"";
        return v;
    };
    // Screen points far outside any window would overflow when they become pixels.
    auto point = [&](std::size_t at, const char* what) -> std::optional<float> {
        auto v = num(at, what);
        if (v && std::fabs(*v) > kMaxPoint) {
            error = std::string(what) + " " + t[at] + " is outside -100000..100000";
            return std::nullopt;
        }
        return v;
    };
    for (; i < t.size(); ++i) {
        const std::string& w = t[i];
        // A + or - alone falls through to the unknown item message. Signed numbers do not get here
        // as keys, because each item steps over its own arguments: in "axis steer -0.5" the i += 2
        // lands on -0.5 and the loop's own step moves past it.
        if ((w[0] == '+' || w[0] == '-') && w.size() > 1) {
            auto k = engine::key_from_name(std::string_view(w).substr(1));
            if (!k || *k == engine::Key::Unknown) {
                error = "unknown key \"" + w.substr(1) + "\"";
                return false;
            }
            f.keys.push_back({*k, w[0] == '+'});
        } else if (w == "axis") {
            if (!need(2, "axis NAME VALUE")) return false;
            if (!plain_name(t[i + 1])) {
                error = "bad axis name \"" + t[i + 1] + "\"";
                return false;
            }
            auto v = num(i + 2, "the axis");
            if (!v) return false;
            if (*v < -1.0f || *v > 1.0f) {
                error = "axis values must be in -1..1, got \"" + t[i + 2] + "\"";
                return false;
            }
            f.axes.emplace_back(t[i + 1], *v);
            i += 2;
        } else if (w == "pointer" || w == "tap") {
            if (!need(2, w == "tap" ? "tap X Y" : "pointer X Y")) return false;
            auto x = point(i + 1, "x");
            if (!x) return false;
            auto y = point(i + 2, "y");
            if (!y) return false;
            if (w == "tap")
                f.taps.push_back({*x, *y});
            else
                f.pointer = engine::Vec2{*x, *y};
            i += 2;
        } else if (w == "mouse") {
            if (!need(2, "mouse left|right|middle down|up")) return false;
            FrameInput::MouseEvent m;
            const std::string& b = t[i + 1];
            if (b == "left")
                m.button = engine::MouseButton::Left;
            else if (b == "right")
                m.button = engine::MouseButton::Right;
            else if (b == "middle")
                m.button = engine::MouseButton::Middle;
            else {
                error = "unknown mouse button \"" + b + "\" (left, right, middle)";
                return false;
            }
            if (t[i + 2] != "down" && t[i + 2] != "up") {
                error = "expected down or up, got \"" + t[i + 2] + "\"";
                return false;
            }
            m.down = t[i + 2] == "down";
            f.mouse.push_back(m);
            i += 2;
        } else if (w == "scroll") {
            if (!need(1, "scroll AMOUNT")) return false;
            auto v = num(i + 1, "the scroll");
            if (!v) return false;
            // Adds up: "scroll 1 scroll 2" gives 3, and a scroll of 1 followed by -1 gives zero,
            // which queues nothing.
            f.scroll += *v;
            i += 1;
        } else if (w == "touch") {
            if (!need(4, "touch ID PHASE X Y")) return false;
            engine::Touch touch;
            auto id = num(i + 1, "the touch id");
            if (!id) return false;
            // Checked while still a float, so that the cast below cannot overflow or silently cut
            // 1.5 down to 1.
            if (*id != std::floor(*id) || *id < 0.0f || *id > kMaxTouchId) {
                error = "the touch id must be a whole number in 0..99, got \"" + t[i + 1] + "\"";
                return false;
            }
            touch.finger_id = static_cast<int>(*id);
            auto phase = engine::touch_phase_from_name(t[i + 2]);
            if (!phase) {
                error =
                    "unknown touch phase \"" + t[i + 2] + "\" (began, moved, stationary, ended, canceled)";
                return false;
            }
            touch.phase = *phase;
            auto x = point(i + 3, "x");
            if (!x) return false;
            auto y = point(i + 4, "y");
            if (!y) return false;
            touch.position = {*x, *y};
            f.touches.push_back(touch);
            i += 4;
        } else {
            // Also catches surplus arguments: in "tap 5 7 9" the 9 stands where an item should
            // begin and is reported here.
            error = "unknown input item \"" + w + "\" (+KEY, -KEY, axis, pointer, mouse, scroll, touch, tap)";
            return false;
        }
    }
    return true;
}

} // namespace app
