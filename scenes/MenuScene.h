// The menu scene, build index 0 of the game.
#pragma once

#include "scenes/UiSheet.h"

namespace engine {
class Camera;
class GameObject;
class Scene;
} // namespace engine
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

// MenuPreview.cpp: the district models and the preview camera the level list shows.
void build_district_preview(engine::Scene& s, game::MainMenu& menu, engine::GameObject& level_list,
                            engine::Camera& showroom);

} // namespace scenes
