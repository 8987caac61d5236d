// Registers the game's scenes with a runtime by build index: 0 the menu (the city level until the menu
// exists), 1 the city level.
#pragma once

#include <optional>
#include <string>

namespace engine {
class Runtime;
}

namespace scenes {

// What a run may change about the scenes.
struct SceneOptions {
    int traffic = 50; // traffic vehicles the city holds (its maps' count)
    // The promotion catalogue address of every scene instead of the scene's own; "" means none.
    std::optional<std::string> promo_catalogue;
};

void register_all(engine::Runtime& rt, SceneOptions options = {});

} // namespace scenes
