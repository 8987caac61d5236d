// Scene registration by build index.
#include "scenes/Scenes.h"

#include "engine/core/Runtime.h"
#include "game/gameplay/GameManager.h"
#include "scenes/CityLevel.h"
#include "scenes/Content.h"
#include "scenes/District.h"
#include "scenes/MenuScene.h"
#include "scenes/PromoBanners.h"

#include <algorithm>

namespace scenes {

void register_all(engine::Runtime& rt, SceneOptions options) {
    // Read (and checked) now, so a broken data file fails here rather than inside a half-built scene.
    content();
    auto menu = [options](engine::Scene& s) {
        build_menu_scene(s);
        override_promo_catalogue(s, options.promo_catalogue);
    };
    // Build index 0 is the menu; level n of its list is build index n + 1: the five districts, each the city
    // generator's grid with its own plan and character.
    rt.register_scene(0, "Menu", menu);
    for (int level = 0; level < kDistrictCount; ++level) {
        auto city = [options, level](engine::Scene& s) {
            set_current_district(level);
            build_city_level(s);
            if (auto* gm = s.find_object_of_type<game::GameManager>(true))
                for (game::MapSettings& map : gm->Maps)
                    map.TotalTrafficVehicles = std::max(0, options.traffic);
            override_promo_catalogue(s, options.promo_catalogue);
        };
        rt.register_scene(level + 1, level == 0 ? "City" : district(level).name, city);
    }
}

} // namespace scenes
