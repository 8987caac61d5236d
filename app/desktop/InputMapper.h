// Turns the window's SDL events (keyboard, mouse, touch screen, game controllers) into one FrameInput per
// frame, the same data a recording writes and a replay feeds back. Fingers on a touch screen become touches
// numbered 0, 1, ... (the smallest number free when the finger went down), listed in the order they went
// down; the left mouse button is one more such touch (touch 0 when no finger is down). The first finger
// and the left button tap UI controls. Mouse events that SDL makes up from a finger are dropped, so a tap
// is seen once. A gamepad's sticks and triggers become input axes and its buttons keys of their own
// (Key::PadA...), which the controls table (engine/core/Bindings.h) gives their meaning.
#pragma once

#include "app/desktop/UiView.h"
#include "app/runner/FrameInput.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Runtime;
class Selectable;
} // namespace engine

namespace app::desktop {

// The engine key for an SDL key, or nullopt for keys the game has no name for.
std::optional<engine::Key> key_from_sdl(SDL_Keycode key);

// The input key of a gamepad button, or nullopt for buttons the game has no name for.
std::optional<engine::Key> key_for_pad_button(SDL_GameControllerButton button);

// Stick and trigger values past the dead zone, rescaled to the full range and rounded to 1/512 so a
// recording holds short numbers.
float shape_axis(Sint16 raw, bool trigger);

class InputMapper {
  public:
    // Takes one event; `view` maps window pixels to the reference UI.
    void handle(const SDL_Event& e, const UiView& view);
    // The input gathered since the last call, ready for the next frame.
    FrameInput take_frame();
    // A key that goes down and up within the next frame (the game sees it pressed once).
    void tap_key(engine::Key k) {
        frame_.keys.push_back({k, true});
        frame_.keys.push_back({k, false});
    }
    // The window lost focus: everything held is let go.
    void release_all();
    // Opens the controllers already plugged in (later ones arrive as events).
    void open_controllers();
    void close_controllers();
    int controller_count() const { return static_cast<int>(pads_.size()); }
    // Shakes every connected pad (strength 0..1) for the given time.
    void rumble(float strength, float seconds);

    bool pointer_inside() const { return pointer_inside_; }
    engine::Vec2 pointer() const { return pointer_; }
    // The control the left button (or the finger working the UI) went down on, while it stays down.
    const engine::Selectable* pressed() const {
        return left_down_ || ui_finger_ >= 0 ? pressed_.get() : nullptr;
    }
    // Keys that went down since the last take_frame (for the window's own F-keys).
    const std::vector<engine::Key>& keys_pressed() const { return keys_pressed_; }

  private:
    struct Finger {
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
        int id = 0;
        engine::Vec2 at{0.0f}; // reference frame
    };
    void key(engine::Key k, bool down);
    int free_touch_id() const;
    // This frame's entry for a touch that is already down (moved or stationary), made when missing.
    engine::Touch& frame_touch(int id);
    void finger_event(const SDL_Event& e, const UiView& view);
    // The UI side of a press: a button reacts when the press ends on the control it began on.
    void ui_press(engine::Vec2 at, bool down);
    void set_axis(const char* name, float value);
    void pad_button(SDL_JoystickID pad, SDL_GameControllerButton b, bool down);
    void pad_removed(SDL_JoystickID pad);

    FrameInput frame_;
    std::vector<engine::Key> keys_pressed_;
    std::map<engine::Key, bool> held_;
    std::map<std::string, float> axes_; // last value sent to the game
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<std::pair<SDL_JoystickID, int>, engine::Key> pad_keys_; // held pad buttons and their keys
    bool pointer_inside_ = false;
    engine::Vec2 pointer_{0.0f};
    bool left_down_ = false;
    int mouse_touch_ = 0;         // the left button's touch number while it is down
    std::vector<Finger> fingers_; // on the screen, in the order they went down
    int ui_finger_ = -1;          // the touch number of the finger working the UI, -1: none
    // When each touch of this frame went down, to list them in that order.
    std::map<int, std::uint64_t> down_order_;
    std::uint64_t downs_ = 0;
    bool right_down_ = false;
    bool middle_down_ = false;
    engine::Ref<engine::Selectable> pressed_;
};

} // namespace app::desktop
