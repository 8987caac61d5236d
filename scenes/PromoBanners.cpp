// Promotion manager and banner views for the menu and the city.
#include "scenes/PromoBanners.h"

#include "engine/ui/Ui.h"
#include "game/promo/IAS_Handler.h"
#include "game/promo/IAS_Manager.h"

namespace scenes {

using namespace engine;

// Puts a scene's promotion values on one manager component and marks built pictures as banner
// views by number; the two are not linked here. The catalogue override edits managers already in
// the scene, so it has to run after the scene is built.
game::IAS_Manager& add_promo_manager(Scene& s, const std::string& own_app_id, const PromoValues& values) {
    auto& m = s.create("IAS_Manager").add_component<game::IAS_Manager>();
    m.BundleID = own_app_id;
    m.IAS_AdURL = values.catalogue;
    m.IAS_AdURL_Backscreen = values.catalogue_backscreen;
    m.includedScreenIDs = values.included_screens;
    bool* flags[] = {&m.isAd1, &m.isAd2, &m.isAd3, &m.isAd4, &m.isAd5};
    // Screens count from 1 and the array from 0, so 3 sets flags[2], isAd3; numbers outside 1 to 5
    // are skipped.
    for (int screen : values.rotating_screens)
        if (screen >= 1 && screen <= 5) *flags[screen - 1] = true;
    return m;
}

void make_banner_view(GameObject& picture, int banner_id, bool backscreen) {
    auto& view = picture.add_component<game::IAS_Handler>();
    view.bannerID = banner_id;
    view.backscreen_ad = backscreen;
}

void override_promo_catalogue(Scene& s, const std::optional<std::string>& catalogue) {
    // An empty string is still a value and replaces both addresses.
    if (!catalogue) return;
    for (const auto& object : s.objects())
        for (game::IAS_Manager* m : object->get_components<game::IAS_Manager>()) {
            m->IAS_AdURL = *catalogue;
            m->IAS_AdURL_Backscreen = *catalogue;
        }
}

} // namespace scenes
