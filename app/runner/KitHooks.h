// The game hooks over the ready-made vehicle kit: the player's vehicle is the active vehicle tagged "Player",
// the walker the active walking character.
#pragma once

#include "app/runner/GameHooks.h"

namespace app {

// ui_game_hooks() plus the vehicle, walker, drive and place hooks of the kit.
GameHooks kit_game_hooks();

// The tag the player's vehicle carries.
inline constexpr const char* kPlayerTag = "Player";

} // namespace app
