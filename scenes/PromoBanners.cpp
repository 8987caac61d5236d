// Promotion manager and banner views for the menu and the city.
#include "scenes/PromoBanners.h"

#include "engine/ui/Ui.h"
#include "game/promo/IAS_Handler.h"
#include "game/promo/IAS_Manager.h"
#include "scenes/Builders.h"

namespace scenes {

using namespace engine;

game::IAS_Manager& add_promo_manager(Scene& s, const std::string& own_app_id, const PromoValues& values) {
    auto& m = s.create("IAS_Manager").add_component<game::IAS_Manager>();
    m.BundleID = own_app_id;
    m.IAS_AdURL = values.catalogue;
    m.IAS_AdURL_Backscreen = values.catalogue_backscreen;
    m.includedScreenIDs = values.included_screens;
    bool* flags[] = {&m.isAd1, &m.isAd2, &m.isAd3, &m.isAd4, &m.isAd5};
    for (int screen : values.rotating_screens)
        if (screen >= 1 && screen <= 5) *flags[screen - 1] = true;
    return m;
}

void make_banner_view(GameObject& picture, int banner_id, bool backscreen) {
    auto& view = picture.add_component<game::IAS_Handler>();
    view.bannerID = banner_id;
    view.backscreen_ad = backscreen;
}

GameObject& add_banner_view(Scene& s, const std::string& name, float x, float y, float w, float h,
                            int banner_id, bool backscreen, Transform* parent) {
    GameObject& g = make_panel(s, name, x, y, w, h, Color::white(), parent);
    auto& button = g.add_component<Button>();
    make_banner_view(g, banner_id, backscreen);
    Ref<game::IAS_Handler> ref(g.get_component<game::IAS_Handler>());
    button.add_listener([ref] {
        if (game::IAS_Handler* v = ref.get()) v->FncBtnPress();
    });
    return g;
}

GameObject& add_backscreen_row(Scene& s, float x, float y, float width, Transform* parent) {
    const float gap = 12.0f;
    const float w = (width - 2.0f * gap) / 3.0f;
    const float h = w / 2.0f; // the banners are twice as wide as they are high
    // A dark band behind the row keeps it apart from whatever lies under the dialog.
    GameObject& row = make_panel(s, "PromoBackscreen", x - 8, y - 8, width + 16, h + 16,
                                 Color(0.08f, 0.1f, 0.16f, 0.97f), parent);
    for (int i = 1; i <= 3; ++i)
        add_banner_view(s, "BackscreenBanner" + std::to_string(i), x + static_cast<float>(i - 1) * (w + gap),
                        y, w, h, i, true, &row.transform());
    return row;
}

void override_promo_catalogue(Scene& s, const std::optional<std::string>& catalogue) {
    if (!catalogue) return;
    for (const auto& object : s.objects())
        for (game::IAS_Manager* m : object->get_components<game::IAS_Manager>()) {
            m->IAS_AdURL = *catalogue;
            m->IAS_AdURL_Backscreen = *catalogue;
        }
}

} // namespace scenes
