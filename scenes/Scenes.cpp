// Scene registration by build index.
#include "scenes/Scenes.h"

#include "engine/core/Runtime.h"
#include "scenes/CityLevel.h"
#include "scenes/MenuScene.h"

namespace scenes {

void register_all(engine::Runtime& rt) {
    // Build index 0 is the menu; level n of its list is build index n + 1.
    rt.register_scene(0, "Menu", build_menu_scene);
    rt.register_scene(1, "City", build_city_level);
}

} // namespace scenes
