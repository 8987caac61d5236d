// The game hooks that only press buttons, for builds and tests without the vehicle kit.
#include "app/runner/GameHooks.h"

#include "engine/ui/Ui.h"

namespace app {

GameHooks ui_game_hooks() {
    GameHooks h;
    h.spray = [](bool on) -> std::string {
        const char* name = on ? kSprayOnButton : kSprayOffButton;
        engine::Selectable* button = engine::ui::find_control(name);
        if (!button) return std::string("no active spray button ") + name;
        if (!button->interactable) return std::string("spray button ") + name + " is not interactable";
        button->press();
        return {};
    };
    return h;
}

} // namespace app
