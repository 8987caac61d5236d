// The scenes' content, read from the data root's scenes/ folder: every file is read and checked (fields,
// colours, rectangles, and every operation a control names against its scene's table) before a scene is
// built, so a broken file stops the game with its name, line and field instead of starting half a scene.
#pragma once

#include "scenes/District.h"
#include "scenes/LookBook.h"
#include "scenes/SiteData.h"
#include "scenes/StoryLayout.h"
#include "scenes/UiSheet.h"
#include "scenes/VehicleData.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace scenes {

// The promotion manager's scene values ("promo" of a scene's file).
struct PromoValues {
    std::string catalogue = "http://127.0.0.1:8719/ad/1.json"; // IAS_AdURL
    std::string catalogue_backscreen = catalogue;              // IAS_AdURL_Backscreen
    std::vector<int> rotating_screens;                         // main screens 1..5 whose isAd flag is set
    std::vector<int> included_screens;                         // includedScreenIDs; empty: all
};

struct Content {
    std::filesystem::path root;                // the data root it was read from
    UiSheet menu_ui;                           // scenes/menu.json
    UiSheet city_ui;                           // scenes/city.json
    UiSheet settings_ui;                       // scenes/settings.json, built in both scenes
    StoryLayout story;                         // scenes/missions.json
    VehicleData vehicles;                      // scenes/vehicles.json
    SiteData sites;                            // scenes/sites.json
    std::vector<DistrictStyle> districts;      // scenes/districts.json, level 0 first
    std::vector<StoryLayout> district_stories; // the missions laid out for levels 1 to 4
    LookBook looks;                            // scenes/looks.json
    PromoValues menu_promo;                    // scenes/menu.json "promo"
    PromoValues city_promo;                    // scenes/city.json "promo"
};

// Reads and checks every data file below `data_root`; throws engine::data::DataError on the first fault.
std::shared_ptr<const Content> read_content(const std::filesystem::path& data_root);

// The content of engine::data::data_root(), read on first use and again when the data root changes.
// Throws engine::data::DataError when it is broken.
const Content& content();

} // namespace scenes
