// The menu scene, build index 0 of the game.
#pragma once

#include "scenes/UiSheet.h"

namespace engine {
class Scene;
}
namespace game {
class MainMenu;
class PlayerSettings;
} // namespace game

namespace scenes {

void build_menu_scene(engine::Scene& s);

// The operations the menu's controls call, by the name the menu's panels file gives them. With no menu the
// table only names them (the content check reads it so). `settings` opens the player's settings and the
// controls help.
OpTable menu_operations(game::MainMenu* menu, game::PlayerSettings* settings = nullptr);

} // namespace scenes
