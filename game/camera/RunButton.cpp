// The bound key of an on-screen button, clicking it.
#include "game/camera/RunButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

namespace game {

engine::Key RunButton::keyPress() const {
    engine::Runtime* rt = engine::Runtime::current_ptr();
    return rt ? rt->bindings().key(action, 0) : engine::Key::Unknown;
}

void RunButton::key_pressed() {
    if (auto* button = game_object().get_component<engine::Button>()) button->press();
}

} // namespace game
