// The bots' reach into the game, in one place.
#include "app/runner/BotInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/VehicleController.h"

namespace app::bot {

// Looks up the player's current vehicle through the GameManager instance and presses on-screen
// controls by name. A missing manager, vehicle or object comes back as null or false, so a bot can
// simply ask again on a later frame.
engine::Transform* car() {
    game::GameManager* g = game::GameManager::Instance.get();
    return g ? g->Current_Player.get() : nullptr;
}

kit::VehicleController* controller() {
    engine::Transform* t = car();
    return t ? t->game_object().get_component<kit::VehicleController>() : nullptr;
}

bool shown(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* g = object.get();
    return g && g->active_in_hierarchy();
}

bool press(const std::string& name) {
    // False means only that no control was found; what the press led to is not reported.
    if (engine::Selectable* c = engine::ui::find_control(name)) {
        c->press();
        return true;
    }
    return false;
}

} // namespace app::bot
