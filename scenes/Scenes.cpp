// Scene registration by build index.
#include "scenes/Scenes.h"

#include "engine/core/Runtime.h"
#include "scenes/CityLevel.h"

namespace scenes {

void register_all(engine::Runtime& rt) {
    // Until the menu exists, build index 0 opens the city level as well.
    rt.register_scene(0, "City", build_city_level);
    rt.register_scene(1, "City", build_city_level);
}

} // namespace scenes
