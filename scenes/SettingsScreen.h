// The panels of the player's settings (volumes, window, key bindings) and of the controls help, the same in
// the menu and in a level: built last, so they lie over every other panel of the scene.
#pragma once

#include "engine/core/Scene.h"
#include "scenes/UiSheet.h"

#include <functional>

namespace game {
class PlayerSettings;
}

namespace scenes {

// Puts the panels of data/scenes/settings.json on `settings` (a component of the scene) and wires its fields
// to them; their controls call the scene's operations `ops`.
void build_settings_screen(engine::Scene& s, game::PlayerSettings& settings, const OpTable& ops);

// The settings panels' operations, for each scene's table: they reach the player's settings through
// `settings` (nullptr: the call does nothing).
void add_settings_operations(OpTable& ops, std::function<game::PlayerSettings*()> settings);

} // namespace scenes
