// Scene registration by build index.
#include "scenes/Scenes.h"

#include "engine/core/Runtime.h"
#include "game/gameplay/GameManager.h"
#include "scenes/CityLevel.h"

#include <algorithm>

namespace scenes {

void register_all(engine::Runtime& rt, SceneOptions options) {
    auto city = [options](engine::Scene& s) {
        build_city_level(s);
        if (auto* gm = s.find_object_of_type<game::GameManager>(true))
            for (game::MapSettings& map : gm->Maps)
                map.TotalTrafficVehicles = std::max(0, options.traffic);
    };
    // Until the menu exists, build index 0 opens the city level as well.
    rt.register_scene(0, "City", city);
    rt.register_scene(1, "City", city);
}

} // namespace scenes
