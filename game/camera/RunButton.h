// A key that clicks the on-screen button it sits beside, exactly as a tap would. The key comes from the
// controls table the settings rebind (`action`), so one key has one owner: the UI navigator answers it at
// the start of the frame while the button is live and uncovered, and no other consumer sees that key.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Bindings.h"
#include "engine/ui/Navigator.h"

namespace game {

class RunButton : public engine::Behaviour, public engine::KeyButton {
  public:
    explicit RunButton(engine::Action a = engine::Action::Back) : action(a) {}
    engine::Action action;

    // The first key bound to the action now ("keyPress"); Unknown without a runtime.
    engine::Key keyPress() const;

    engine::Action key_action() const override { return action; }
    // Clicks the button of this object.
    void key_pressed() override;
};

} // namespace game
