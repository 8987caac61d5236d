// SDL events to frame input: keys by their key code, fingers and the mouse as numbered touches and UI taps,
// gamepads as axes and keyboard keys.
#include "app/desktop/InputMapper.h"

#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace app::desktop {

using engine::Key;

// Key codes follow the keyboard layout, not the physical position. Keys without a counterpart give
// nullopt, and handle() then drops the event.
std::optional<Key> key_from_sdl(SDL_Keycode k) {
    // SDL numbers letters, digits and F1 to F12 consecutively, and Key has to do the same within
    // each of the three groups: SDLK_c is SDLK_a + 2 and becomes Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE:
    // The Android back button acts as Escape.
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftCtrl;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    default:
        return std::nullopt;
    }
}

// Pad buttons get Key values of their own, so they never share a held state with a keyboard key. A
// button that gives nullopt is ignored by pad_button().
std::optional<Key> key_for_pad_button(SDL_GameControllerButton b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return Key::PadA;
    case SDL_CONTROLLER_BUTTON_B:
        return Key::PadB;
    case SDL_CONTROLLER_BUTTON_X:
        return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y:
        return Key::PadY;
    case SDL_CONTROLLER_BUTTON_BACK:
        return Key::PadBack;
    case SDL_CONTROLLER_BUTTON_START:
        return Key::PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return Key::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return Key::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return Key::PadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return Key::PadRightStick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return Key::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return Key::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Key::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Key::PadRight;
    default:
        return std::nullopt;
    }
}

// Values inside the dead zone become 0 and the rest is stretched to start from 0 at its edge, so
// there is no jump. A raw 16384 is about 0.5, then (0.5 - 0.15) / 0.85 = 0.412, rounded to
// 211/512.
float shape_axis(Sint16 raw, bool trigger) {
    constexpr float kDeadZone = 0.15f;
    // Sint16 reaches -32768, which would give slightly less than -1 without the clamp.
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float mag = std::fabs(v);
    if (mag < kDeadZone) return 0.0f;
    float shaped = (mag - kDeadZone) / (1.0f - kDeadZone);
    if (!trigger && v < 0.0f) shaped = -shaped;
    // Steps of 1/512 turn small jitter of a resting stick into equal values, which set_axis() then
    // drops.
    return std::round(shaped * 512.0f) / 512.0f;
}

// Every key change, from keyboard or pad, passes through here. A key not seen before counts as up,
// so a release without a press adds nothing. A press and release within one frame are both kept,
// in order.
void InputMapper::key(Key k, bool down) {
    bool& held = held_[k];
    if (held == down) return; // auto-repeat and doubled releases
    held = down;
    frame_.keys.push_back({k, down});
    if (down) keys_pressed_.push_back(k);
}

// Only changes reach the frame, with one entry per axis holding the latest value. An axis never
// set counts as 0, so a first report of 0 is dropped.
void InputMapper::set_axis(const char* name, float value) {
    auto it = axes_.find(name);
    const float old = it == axes_.end() ? 0.0f : it->second;
    if (old == value) return;
    axes_[name] = value;
    for (auto& [n, v] : frame_.axes)
        if (n == name) {
            v = value;
            return;
        }
    frame_.axes.emplace_back(name, value);
}

// Gives the smallest id no held finger or mouse button uses: with 0 and 2 held it is 1. An id is
// free again as soon as its touch ends, even within the same frame.
int InputMapper::free_touch_id() const {
    for (int id = 0;; ++id) {
        const bool used =
            (left_down_ && mouse_touch_ == id) ||
            std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
        if (!used) return id;
    }
}

// The search runs backwards because an id can occur twice in a frame, ended and then begun again,
// and the later touch is the live one. A new touch has no position yet; the caller sets it. The
// reference holds only until the next touch is added.
engine::Touch& InputMapper::frame_touch(int id) {
    // One touch per finger and frame, as a touch screen reports it: a move updates this frame's.
    auto it = std::find_if(frame_.touches.rbegin(), frame_.touches.rend(),
                           [&](const engine::Touch& t) { return t.finger_id == id; });
    if (it != frame_.touches.rend()) return *it;
    engine::Touch t;
    t.finger_id = id;
    t.phase = engine::TouchPhase::Stationary;
    frame_.touches.push_back(t);
    return frame_.touches.back();
}

// Turns a press and its release into UI taps. Pressing button A and letting go over button B, or
// over nothing, taps neither, because pressed_ still names A.
void InputMapper::ui_press(engine::Vec2 at, bool down) {
    engine::Selectable* under = engine::ui::hit_test(at);
    if (down) {
        pressed_ = under;
        // A slider jumps to the pressed point at once.
        if (under && dynamic_cast<engine::Slider*>(under)) frame_.taps.push_back(at);
    } else {
        // A button reacts when the press ends on the control it began on, as on a touch screen.
        if (under && under == pressed_.get() && !dynamic_cast<engine::Slider*>(under))
            frame_.taps.push_back(at);
        pressed_.reset();
    }
}

void InputMapper::finger_event(const SDL_Event& e, const UiView& view) {
    const SDL_TouchFingerEvent& f = e.tfinger;
    if (f.touchId == SDL_MOUSE_TOUCHID) return; // made up from the mouse, which speaks for itself
    // SDL gives finger positions as fractions of the window, while the mouse comes in window
    // coordinates. With a width of 1280, x = 0.5 becomes 640 before the conversion to reference
    // units.
    const engine::Vec2 at = view.to_reference({f.x * view.width, f.y * view.height});
    // A finger is known by device and finger id together, since two devices may use the same
    // finger id.
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& g) { return g.device == f.touchId && g.finger == f.fingerId; });
    if (e.type == SDL_FINGERDOWN) {
        if (it != fingers_.end()) return; // seen already
        Finger g{f.touchId, f.fingerId, free_touch_id(), at};
        fingers_.push_back(g);
        down_order_[g.id] = ++downs_;
        engine::Touch t;
        t.finger_id = g.id;
        t.position = at;
        t.phase = engine::TouchPhase::Began;
        frame_.touches.push_back(t);
        // The first finger down works the UI as the left button does (unless the button already does).
        if (ui_finger_ < 0 && !left_down_) {
            // Ownership of the UI is decided only when a finger goes down. If this one lifts while
            // a second is still held, the second does not take over.
            ui_finger_ = g.id;
            ui_press(at, true);
        }
        return;
    }
    if (it == fingers_.end()) return; // a finger that went down before the window saw it
    // Kept even when the frame's touch is left alone below; take_frame() and release_all() read it
    // later.
    it->at = at;
    // Copied because the erase further down invalidates the iterator.
    const int id = it->id;
    if (e.type == SDL_FINGERMOTION) {
        engine::Touch& t = frame_touch(id);
        // A touch that began in this frame keeps its phase and starting point, so the start is not
        // lost. Down at (10, 10) and moved to (14, 10) in one frame stays Began at (10, 10); the
        // next frame reports (14, 10).
        if (t.phase == engine::TouchPhase::Moved || t.phase == engine::TouchPhase::Stationary) {
            t.phase = engine::TouchPhase::Moved;
            t.position = at;
        }
        if (ui_finger_ == id)
            if (auto* s = pressed_.get();
                s && dynamic_cast<engine::Slider*>(s) && engine::ui::hit_test(at) == s)
                frame_.taps.push_back(at);
        return;
    }
    // SDL_FINGERUP
    engine::Touch t;
    // The end is an entry of its own instead of an update through frame_touch(), so a quick tap
    // shows both Began and Ended in one frame.
    t.finger_id = id;
    t.position = at;
    t.phase = engine::TouchPhase::Ended;
    frame_.touches.push_back(t);
    fingers_.erase(it);
    if (ui_finger_ == id) {
        ui_finger_ = -1;
        ui_press(at, false);
    }
}

// Adds one event to the frame being gathered. Any number of events may arrive before take_frame()
// hands the result over; the held state stays behind for the next frame.
void InputMapper::handle(const SDL_Event& e, const UiView& view) {
    auto ref_point = [&](int x, int y) {
        return view.to_reference({static_cast<float>(x), static_cast<float>(y)});
    };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) break;
        if (auto k = key_from_sdl(e.key.keysym.sym)) key(*k, e.type == SDL_KEYDOWN);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        finger_event(e, view);
        break;
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // a finger's echo: the finger itself counts
        pointer_ = ref_point(e.motion.x, e.motion.y);
        pointer_inside_ = true;
        frame_.pointer = pointer_;
        if (left_down_) {
            engine::Touch& t = frame_touch(mouse_touch_);
            if (t.phase == engine::TouchPhase::Moved || t.phase == engine::TouchPhase::Stationary) {
                t.phase = engine::TouchPhase::Moved;
                t.position = pointer_;
            }
            // A slider follows the drag while the pointer stays on it.
            if (auto* s = pressed_.get();
                s && dynamic_cast<engine::Slider*>(s) && engine::ui::hit_test(pointer_) == s)
                frame_.taps.push_back(pointer_);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        pointer_ = ref_point(e.button.x, e.button.y);
        pointer_inside_ = true;
        frame_.pointer = pointer_;
        if (e.button.button == SDL_BUTTON_LEFT) {
            if (left_down_ == down) break;
            if (down) {
                // The id is chosen while left_down_ is still false. Otherwise free_touch_id()
                // would count the mouse's previous id as taken. With finger 0 held, the mouse
                // becomes touch 1.
                mouse_touch_ = free_touch_id();
                down_order_[mouse_touch_] = ++downs_;
            }
            left_down_ = down;
            engine::Touch t;
            t.finger_id = mouse_touch_;
            t.position = pointer_;
            t.phase = down ? engine::TouchPhase::Began : engine::TouchPhase::Ended;
            frame_.touches.push_back(t);
            frame_.mouse.push_back({engine::MouseButton::Left, down});
            // While a finger works the UI the mouse stays out of it. If that finger lifts first,
            // the mouse release finds pressed_ empty and taps nothing.
            if (ui_finger_ < 0) ui_press(pointer_, down);
        } else if (e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE) {
            const auto b = e.button.button == SDL_BUTTON_RIGHT ? engine::MouseButton::Right
                                                               : engine::MouseButton::Middle;
            // Right and middle buttons are reported as mouse buttons only: they make no touch and
            // no UI tap.
            bool& held = e.button.button == SDL_BUTTON_RIGHT ? right_down_ : middle_down_;
            if (held == down) break;
            held = down;
            frame_.mouse.push_back({b, down});
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // Wheel steps add up over the frame. A flipped wheel reports the opposite sign, which is
        // undone here: -1 counts as +1.
        frame_.scroll +=
            static_cast<float>(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointer_inside_ = false;
        // Releases made while another window has the focus may not arrive here, so everything held
        // is let go now.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device SDL passes a device index, but for a removed one and for button
        // events the instance id. Pads are therefore stored under the instance id.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id))
                SDL_GameControllerClose(pad); // already open: SDL also reports pads that were there at start
            else
                pads_[id] = pad;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        pad_removed(e.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        pad_button(e.cbutton.which, static_cast<SDL_GameControllerButton>(e.cbutton.button),
                   e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        const Sint16 v = e.caxis.value;
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            set_axis(engine::axes::kSteer, shape_axis(v, false));
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            // SDL counts stick positions downward as positive; the sign is turned so that pushing
            // the stick up gives a positive value. A centred stick gives -0.0, which equals 0.0
            // and so makes no change.
            set_axis(engine::axes::kForward, -shape_axis(v, false));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            set_axis(engine::axes::kAimTurn, shape_axis(v, false));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            set_axis(engine::axes::kAimTilt, -shape_axis(v, false));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            set_axis(engine::axes::kThrottle, shape_axis(v, true));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            set_axis(engine::axes::kBrake, shape_axis(v, true));
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void InputMapper::rumble(float strength, float seconds) {
    // Clamping first keeps the conversion to an unsigned type in range: a strength of 0.5 gives
    // 32767, and 5 seconds are cut to 2000 ms. Both motors get the same level.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 2.0f) * 1000.0f);
    for (auto& [id, pad] : pads_)
        SDL_GameControllerRumble(pad, level, level, ms); // pads without motors just say no
}

void InputMapper::pad_button(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
    // The slot remembers which pad holds which button, so equal buttons on two pads are told apart
    // although they share one Key.
    const auto slot = std::make_pair(pad, static_cast<int>(b));
    if (down) {
        if (pad_keys_.count(slot)) return;
        auto k = key_for_pad_button(b);
        if (!k) return;
        pad_keys_[slot] = *k;
        key(*k, true);
    } else if (auto it = pad_keys_.find(slot); it != pad_keys_.end()) {
        const Key k = it->second;
        // The slot goes before the check below, or the button would find itself still held. With A
        // down on two pads, the first release leaves one slot and PadA stays down; the second
        // sends it up.
        pad_keys_.erase(it);
        // Two pads may hold the same button: it goes up when the last one lets go.
        if (std::none_of(pad_keys_.begin(), pad_keys_.end(), [k](const auto& e) { return e.second == k; }))
            key(k, false);
    }
}

// Takes the instance id, the same one pads_ and pad_keys_ are stored under. The axes are shared
// between pads, so they return to 0 only once no pad is left.
void InputMapper::pad_removed(SDL_JoystickID pad) {
    if (auto it = pads_.find(pad); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }
    for (auto it = pad_keys_.begin(); it != pad_keys_.end();) {
        if (it->first.first == pad) {
            key(it->second, false);
            it = pad_keys_.erase(it);
        } else {
            ++it;
        }
    }
    // The keyboard takes over at once: no stick or trigger stays pressed.
    if (pads_.empty())
        for (const char* a : {engine::axes::kSteer, engine::axes::kForward, engine::axes::kAimTurn,
                              engine::axes::kAimTilt, engine::axes::kThrottle, engine::axes::kBrake})
            set_axis(a, 0.0f);
}

// Lets go of everything held, as changes in the current frame. Touches end as Canceled, and
// pressed_ is cleared without ui_press(), so an interrupted press never taps a control.
void InputMapper::release_all() {
    // key() writes to an entry that already exists, so held_ does not grow while it is being
    // walked.
    for (auto& [k, held] : held_)
        if (held) key(k, false);
    // With the slots gone, the later release of a pad button still held finds nothing and is
    // ignored.
    pad_keys_.clear();
    if (left_down_) {
        left_down_ = false;
        engine::Touch t;
        t.finger_id = mouse_touch_;
        t.position = pointer_;
        t.phase = engine::TouchPhase::Canceled;
        frame_.touches.push_back(t);
        frame_.mouse.push_back({engine::MouseButton::Left, false});
        pressed_.reset();
    }
    for (const Finger& f : fingers_) {
        engine::Touch t;
        t.finger_id = f.id;
        t.position = f.at;
        t.phase = engine::TouchPhase::Canceled;
        frame_.touches.push_back(t);
    }
    fingers_.clear();
    if (ui_finger_ >= 0) pressed_.reset();
    ui_finger_ = -1;
    if (right_down_) frame_.mouse.push_back({engine::MouseButton::Right, false});
    if (middle_down_) frame_.mouse.push_back({engine::MouseButton::Middle, false});
    right_down_ = middle_down_ = false;
    for (const char* a : {engine::axes::kSteer, engine::axes::kForward, engine::axes::kAimTurn,
                          engine::axes::kAimTilt, engine::axes::kThrottle, engine::axes::kBrake})
        set_axis(a, 0.0f);
}

// Opens the pads already connected. SDL may announce the same ones as added devices too, in either
// order, so both places check pads_ first. SDL counts opens, so closing a duplicate gives back
// just the extra one and the stored handle stays valid.
void InputMapper::open_controllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id))
                SDL_GameControllerClose(pad);
            else
                pads_[id] = pad;
        }
    }
}

void InputMapper::close_controllers() {
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad);
    // Leaves no closed handle behind for rumble() or pad_removed() to use.
    pads_.clear();
}

// Completes the gathered frame, hands it over and starts an empty one. Fingers, buttons and axis
// values stay known, so the next frame again lists what is held and only what changed.
FrameInput InputMapper::take_frame() {
    // A held button or finger is a touch that stays where it is.
    if (left_down_) {
        engine::Touch& t = frame_touch(mouse_touch_);
        // Only a touch without news this frame is still Stationary; one that began or moved
        // already has its position.
        if (t.phase == engine::TouchPhase::Stationary) t.position = pointer_;
    }
    for (const Finger& f : fingers_) {
        engine::Touch& t = frame_touch(f.id);
        if (t.phase == engine::TouchPhase::Stationary) t.position = f.at;
    }
    // Listed in the order the fingers went down.
    std::stable_sort(frame_.touches.begin(), frame_.touches.end(),
                     [&](const engine::Touch& a, const engine::Touch& b) {
                         // Ids are reused, so they do not give the order: if finger 0 lifts and a
                         // new one takes id 0 while finger 1 is held, finger 1 comes first. An end
                         // and a new start sharing an id compare equal, and the stable sort keeps
                         // the end in front.
                         return down_order_[a.finger_id] < down_order_[b.finger_id];
                     });
    // Runs after the sort, which still needs the order of touches that ended in this frame.
    // Afterwards only held ids keep an entry.
    for (auto it = down_order_.begin(); it != down_order_.end();) {
        const int id = it->first;
        const bool down =
            (left_down_ && mouse_touch_ == id) ||
            std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
        it = down ? std::next(it) : down_order_.erase(it);
    }
    FrameInput f = std::move(frame_);
    // Moving leaves plain numbers such as the scroll sum in place; without this reset they would
    // count again in the next frame.
    frame_ = FrameInput{};
    keys_pressed_.clear();
    return f;
}

} // namespace app::desktop
