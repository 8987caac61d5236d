// Registers the game's scenes with a runtime by build index: 0 the menu (the city level until the menu
// exists), 1 the city level.
#pragma once

namespace engine {
class Runtime;
}

namespace scenes {

// What a run may change about the scenes.
struct SceneOptions {
    int traffic = 50; // traffic vehicles the city holds (its maps' count)
};

void register_all(engine::Runtime& rt, SceneOptions options = {});

} // namespace scenes
