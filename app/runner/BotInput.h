// What the bots (the demo pilot, the mission bot, the demo's walk through the menu) reach the game by: the
// player's current vehicle and its controller, whether a panel shows, and pressing an on-screen control by
// its object name, as a player's tap would.
#pragma once

#include "engine/core/Object.h"

#include <string>

namespace engine {
class GameObject;
class Transform;
} // namespace engine
namespace kit {
class VehicleController;
}

namespace app::bot {

engine::Transform* car();
kit::VehicleController* controller();
bool shown(const engine::Ref<engine::GameObject>& object);
// False when no live control has that name.
bool press(const std::string& name);

} // namespace app::bot
