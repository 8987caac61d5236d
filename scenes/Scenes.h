// Registers the game's scenes with a runtime by build index: 0 the menu (the city level until the menu
// exists), 1 the city level.
#pragma once

namespace engine {
class Runtime;
}

namespace scenes {

void register_all(engine::Runtime& rt);

} // namespace scenes
