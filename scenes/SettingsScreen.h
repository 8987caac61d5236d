// The panels of the player's settings (volumes, window, key bindings) and of the controls help, the same in
// the menu and in a level: built last, so they lie over every other panel of the scene.
#pragma once

#include "engine/core/Scene.h"

namespace game {
class PlayerSettings;
}

namespace scenes {

// Puts the panels on `settings` (a component of the scene) and wires its fields to them.
void build_settings_screen(engine::Scene& s, game::PlayerSettings& settings);

} // namespace scenes
