// The input snapshot of one frame: touches, keys and the pointer. Front ends (the desktop window, the
// headless runner, tests) queue events; the runtime turns them into the snapshot at the start of a frame.
// Front ends queue touch and pointer points in the 1280 x 720 reference frame of the UI (origin top left);
// the snapshot's touches are in the screen's pixels with the origin at the bottom left, as touch cameras
// measure them, numbered by finger and with their movement since the last frame.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Key {
    Unknown,
    Escape,
    Space,
    Enter,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftCtrl,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // A gamepad's buttons arrive as keys of their own ("pad_a" in a recording); the bindings table says
    // what each one does.
    PadA,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadStart,
    PadLeftShoulder,
    PadRightShoulder,
    PadLeftStick,
    PadRightStick,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    Count
};

inline bool is_pad_key(Key k) {
    return k >= Key::PadA && k <= Key::PadRight;
}

// "escape", "g", "space", "up", "1", "f1", "pad_a"...; nullopt for an unknown name.
std::optional<Key> key_from_name(std::string_view name);
std::string key_name(Key k);
// What the player reads on a button or in the help: "W", "Space", "Up", "F1", "Pad A", "D-pad up".
std::string key_label(Key k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
std::optional<TouchPhase> touch_phase_from_name(std::string_view name);

struct Touch {
    int finger_id = 0;
    Vec2 position{0.0f};
    Vec2 delta_position{0.0f}; // movement since last frame (the snapshot works it out)
    TouchPhase phase = TouchPhase::Began;
};

// Analogue axes the front ends set (-1..1; triggers 0..1), read by the scene's controls beside the keys.
namespace axes {
inline constexpr const char* kSteer = "Horizontal";      // left stick sideways: steer, or walk sideways
inline constexpr const char* kForward = "Vertical";      // left stick up: walk forwards
inline constexpr const char* kThrottle = "Throttle";     // right trigger
inline constexpr const char* kBrake = "Brake";           // left trigger: brake, then reverse
inline constexpr const char* kAimTurn = "AimHorizontal"; // right stick sideways: turn the water cannon
inline constexpr const char* kAimTilt = "AimVertical";   // right stick up: tilt the water cannon up
} // namespace axes

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

class Input {
  public:
    // Queries, valid for the current frame.
    // A key taken by the UI this frame (a panel that has the focus) reads as not pressed here.
    bool get_key_down(Key k) const { return down_[idx(k)] && !masked_[idx(k)]; }
    bool get_key_up(Key k) const { return up_[idx(k)] && !masked_[idx(k)]; }
    bool get_key(Key k) const { return held_[idx(k)] && !masked_[idx(k)]; }
    // The same, whether or not the UI took the key (for the UI itself: navigation, capturing a new binding).
    bool raw_key_down(Key k) const { return down_[idx(k)]; }
    bool raw_key(Key k) const { return held_[idx(k)]; }
    // The first key that went down this frame, taken or not; Unknown when none did.
    Key first_key_down() const;
    // Hides a key from the queries above for the rest of this frame.
    void mask_key(Key k) { masked_[idx(k)] = true; }
    bool is_masked(Key k) const { return masked_[idx(k)]; }
    // Hides every key, and the analogue axes, for the rest of this frame (a panel has the focus).
    void mask_all_keys() {
        masked_.fill(true);
        axes_masked_ = true;
    }
    void unmask_key(Key k) { masked_[idx(k)] = false; }
    // Touches in screen pixels, origin bottom left, in the order their fingers went down.
    int touch_count() const { return static_cast<int>(touches_.size()); }
    const Touch& get_touch(int i) const { return touches_.at(i); }
    const std::vector<Touch>& touches() const { return touches_; }
    Vec2 pointer_position() const { return pointer_; } // reference frame, origin top left
    // The pointer in screen pixels, origin bottom left, like the touches.
    Vec2 pointer_pixels() const { return to_screen_pixels(pointer_); }
    Vec2 pointer_delta() const { return pointer_delta_; }
    bool get_mouse_button(MouseButton b) const { return mouse_held_[static_cast<int>(b)]; }
    bool get_mouse_button_down(MouseButton b) const { return mouse_down_[static_cast<int>(b)]; }
    float scroll_delta() const { return scroll_; }
    // Analogue axes a front end may set (-1..1), e.g. "Horizontal", "Vertical" from a gamepad or keys.
    float axis(std::string_view name) const;
    float raw_axis(std::string_view name) const;

    // The screen the touches are measured on: the window's drawable pixels (1280 x 720 until a front end
    // says otherwise). The reference frame sits in it scaled to fit and centred, as the UI is drawn.
    void set_screen(int width, int height);
    int screen_width() const { return screen_w_; }
    int screen_height() const { return screen_h_; }
    // A reference-frame point (origin top left) in screen pixels (origin bottom left).
    Vec2 to_screen_pixels(Vec2 reference) const;
    // The inverse: screen pixels (origin bottom left) back to the reference frame (origin top left).
    Vec2 to_reference(Vec2 pixels) const;

    // Feeding, from front ends; takes effect at the next begin_frame.
    void queue_key_down(Key k); // goes down (and stays held until queue_key_up)
    void queue_key_up(Key k);
    void queue_key_tap(Key k);        // down this frame, up the next
    void queue_touch(const Touch& t); // a touch for the next frame, at a reference-frame point
    void queue_pointer(Vec2 position);
    void queue_mouse_button(MouseButton b, bool down);
    void queue_scroll(float delta);
    void set_axis(std::string name, float value);

    // Called by the runtime at the start of each frame.
    void begin_frame();

  private:
    static int idx(Key k) { return static_cast<int>(k); }
    static constexpr int kKeys = static_cast<int>(Key::Count);
    std::array<bool, kKeys> down_{}, up_{}, held_{}, masked_{};
    bool axes_masked_ = false;
    std::vector<std::pair<Key, bool>> queued_keys_;
    std::vector<Key> release_next_, pending_release_;
    std::vector<Touch> touches_, queued_touches_;
    std::vector<std::pair<int, Vec2>> fingers_; // fingers down, where each was last seen (screen pixels)
    Vec2 pointer_{0.0f}, pointer_delta_{0.0f};
    std::optional<Vec2> queued_pointer_;
    std::array<bool, 3> mouse_held_{}, mouse_down_{};
    std::vector<std::pair<int, bool>> queued_mouse_;
    float scroll_ = 0.0f, queued_scroll_ = 0.0f;
    std::vector<std::pair<std::string, float>> axes_;
    int screen_w_ = 1280, screen_h_ = 720;
};

} // namespace engine
