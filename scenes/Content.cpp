// Reading the scenes' data files and checking them against the scenes' operation tables.
#include "scenes/Content.h"

#include "scenes/CityLayout.h"

#include "engine/data/DataFile.h"
#include "engine/data/DataRoot.h"
#include "scenes/CityOperations.h"
#include "scenes/MenuScene.h"

namespace scenes {

namespace {

engine::data::Node open(const std::filesystem::path& root, const std::string& name) {
    return engine::data::DataFile::load(root / name, name)->root();
}

// Both ends of the range are allowed. The first bad number throws, so a caller never sees half a
// list; order and duplicates are kept, and an empty list gives an empty result.
std::vector<int> screen_list(const engine::data::Node& list, int highest) {
    std::vector<int> out;
    for (const engine::data::Node& n : list.items()) {
        const int screen = n.integer();
        if (screen < 1 || screen > highest)
            throw engine::data::DataError(n.file_name(), n.line(), n.path(),
                                          "a screen number from 1 to " + std::to_string(highest));
        out.push_back(screen);
    }
    return out;
}

// Catalogue addresses are plain http or https addresses; anything else would leave the game without one.
std::string catalogue_address(const engine::data::Node& n) {
    const std::string url = n.string();
    if (!(url.starts_with("http://") || url.starts_with("https://")) ||
        url.find_first_of(" \t\r\n") != std::string::npos)
        throw engine::data::DataError(n.file_name(), n.line(), n.path(), "an http:// or https:// address");
    return url;
}

PromoValues read_promo(const engine::data::Node& root) {
    PromoValues p;
    const auto promo = root.get("promo");
    // A file without this section is valid and keeps the defaults of PromoValues.
    if (!promo) return p;
    promo->only({"catalogue", "catalogue_backscreen", "rotating_screens", "included_screens"});
    // One address serves both places unless the file gives the back screen its own. The next line
    // must stay after this one, or the general address would overwrite the special one.
    if (auto c = promo->get("catalogue")) p.catalogue = p.catalogue_backscreen = catalogue_address(*c);
    if (auto c = promo->get("catalogue_backscreen")) p.catalogue_backscreen = catalogue_address(*c);
    if (auto r = promo->get("rotating_screens")) p.rotating_screens = screen_list(*r, 5);
    if (auto i = promo->get("included_screens")) p.included_screens = screen_list(*i, 9);
    return p;
}

} // namespace

// Fills a new object and returns it only when every file has been read and checked. Any error
// leaves by exception, so no half-read content gets out.
std::shared_ptr<const Content> read_content(const std::filesystem::path& data_root) {
    auto c = std::make_shared<Content>();
    c->root = data_root;
    const engine::data::Node menu = open(data_root, "scenes/menu.json");
    c->menu_ui = read_ui_sheet(menu);
    c->menu_promo = read_promo(menu);
    check_ops(c->menu_ui, menu_operations(nullptr));
    const engine::data::Node missions = open(data_root, "scenes/missions.json");
    c->story = read_story_layout(missions);
    c->districts = read_districts(open(data_root, "scenes/districts.json"));
    // Starts at 1 because level 0 uses c->story. The story of level n is therefore
    // district_stories[n - 1], so level 1 is at index 0.
    for (std::size_t level = 1; level < c->districts.size(); ++level) {
        const DistrictStyle& d = c->districts[level];
        const CityLayout city =
            make_city_grid(kStandardGridLines, d.plan, d.diamond_offset, d.start_x, d.start_z);
        c->district_stories.push_back(read_story_layout(missions, d.plan, city));
    }
    c->looks = read_look_book(open(data_root, "scenes/looks.json"));
    // Takes the look book as an argument, so looks.json has to be read before it.
    c->vehicles = read_vehicle_data(open(data_root, "scenes/vehicles.json"), c->looks);
    c->sites = read_site_data(open(data_root, "scenes/sites.json"));
    const engine::data::Node city = open(data_root, "scenes/city.json");
    c->city_ui = read_ui_sheet(city);
    c->city_promo = read_promo(city);
    // The city builds its mission sections once per mission, with the mission's number in the names.
    std::vector<Substitutions> per_mission;
    for (int n = 1; n <= 6; ++n)
        per_mission.push_back({{"number", std::to_string(n)}});
    check_ops(c->city_ui, city_operations(std::make_shared<CityTargets>()), per_mission);
    // The settings panels open in the menu and in a level: both tables must hold their operations.
    c->settings_ui = read_ui_sheet(open(data_root, "scenes/settings.json"));
    check_ops(c->settings_ui, menu_operations(nullptr));
    check_ops(c->settings_ui, city_operations(std::make_shared<CityTargets>()));
    return c;
}

// Reads the files on the first call and again whenever the data root's version changes. A reload
// replaces the object, so references from earlier calls, such as the sheet in CityBuild, must not
// be relied on after one.
const Content& content() {
    static std::shared_ptr<const Content> loaded;
    static unsigned version = 0;
    if (!loaded || version != engine::data::data_root_version()) {
        loaded = read_content(engine::data::data_root());
        // Stored only after a successful read: if reading throws, the old content and version
        // stay, and the next call tries again.
        version = engine::data::data_root_version();
    }
    return *loaded;
}

} // namespace scenes
