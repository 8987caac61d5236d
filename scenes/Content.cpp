// Reading the scenes' data files and checking them against the scenes' operation tables.
#include "scenes/Content.h"

#include "engine/data/DataFile.h"
#include "engine/data/DataRoot.h"
#include "scenes/CityOperations.h"
#include "scenes/MenuScene.h"

namespace scenes {

namespace {

engine::data::Node open(const std::filesystem::path& root, const std::string& name) {
    return engine::data::DataFile::load(root / name, name)->root();
}

} // namespace

std::shared_ptr<const Content> read_content(const std::filesystem::path& data_root) {
    auto c = std::make_shared<Content>();
    c->root = data_root;
    c->menu_ui = read_ui_sheet(open(data_root, "scenes/menu.json"));
    check_ops(c->menu_ui, menu_operations(nullptr));
    c->story = read_story_layout(open(data_root, "scenes/missions.json"));
    c->looks = read_look_book(open(data_root, "scenes/looks.json"));
    c->vehicles = read_vehicle_data(open(data_root, "scenes/vehicles.json"), c->looks);
    c->sites = read_site_data(open(data_root, "scenes/sites.json"));
    c->city_ui = read_ui_sheet(open(data_root, "scenes/city.json"));
    // The city builds its mission sections once per mission, with the mission's number in the names.
    std::vector<Substitutions> per_mission;
    for (int n = 1; n <= 6; ++n)
        per_mission.push_back({{"number", std::to_string(n)}});
    check_ops(c->city_ui, city_operations(std::make_shared<CityTargets>()), per_mission);
    return c;
}

const Content& content() {
    static std::shared_ptr<const Content> loaded;
    static unsigned version = 0;
    if (!loaded || version != engine::data::data_root_version()) {
        loaded = read_content(engine::data::data_root());
        version = engine::data::data_root_version();
    }
    return *loaded;
}

} // namespace scenes
