// Keyboard and gamepad focus over the UI model. A panel that carries a Modal component takes every key and
// gamepad button while it is up (the topmost one, in draw order): arrows, the d-pad or the left stick move a
// highlight between its controls, Enter or A presses the highlighted one, Left and Right change a
// highlighted slider, and Back (Escape, B) does what the panel says (closes it) or, where the panel has
// nothing to close, is left to the scene's controller (which opens its quit dialog). Nothing behind the
// panel sees a key that frame. With no modal panel up, controls that carry a KeyButton (the game's
// RunButton) answer their action (a ringing call's Accept answers Enter and A) and take its keys from the
// rest of the frame, so the gamepad's A accepts the call instead of also getting out.
//
// Scene controllers mark their panels (`Modal`) when they start, so the rules live with the controllers and
// the UI model, not with where a panel's rectangles come from. The runner calls `navigator().frame()` right
// after the input snapshot, before any behaviour runs.
#pragma once

#include "engine/core/Bindings.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <vector>

namespace engine {

class GameObject;
class Runtime;
class Selectable;

class Modal final : public Component {
  public:
    Modal() { ui_part_ = true; }
    // What Back does on this panel; unset: the panel has nothing to close and Back goes on to the scene.
    std::function<void()> on_back;
    // Actions that do what Back does here (Pause closes the pause menu).
    std::vector<Action> back_actions;
    // Where the highlight starts when the panel shows; unset: its first control in draw order.
    Ref<Selectable> first;
    // False: the panel reads its keys itself, through the input's raw queries (a full-screen advert that
    // closes on Enter only once its close button shows); the navigator then only hides the keys from
    // everything else and answers Back.
    bool navigate = true;
};

// A component that an action's keys press like a tap on its control (the game's RunButton). The navigator
// answers it right after the input snapshot, before any behaviour runs, while no modal panel is up and the
// control is live and not covered; the keys it answered reach nothing else that frame.
class KeyButton {
  public:
    virtual ~KeyButton() = default;
    virtual Action key_action() const = 0;
    virtual void key_pressed() = 0;
};

namespace ui {

class Navigator {
  public:
    // One frame: finds the modal panel on top, moves and presses, masks what the panel took.
    void frame(Runtime& rt);
    // The highlighted control (the window draws a frame around it), or null.
    Selectable* focused() const;
    // The modal panel that has the focus, or null.
    GameObject* panel() const;
    // Puts the highlight on a control of the current panel (a panel that opens a sub-panel and comes back).
    void focus(Selectable* s);

  private:
    Ref<GameObject> panel_;
    Ref<Selectable> focus_;
    int stick_x_ = 0, stick_y_ = 0; // the left stick's last direction, so one push moves one step
};

// The navigator of the running game (one per process, like the runtime).
Navigator& navigator();

// The panel's Modal, added when it has none yet.
Modal& mark_modal(GameObject& panel);

// The controls of a panel that a tap at their centre would press: live, usable, not covered.
std::vector<Selectable*> panel_controls(const GameObject& panel);

} // namespace ui

} // namespace engine
