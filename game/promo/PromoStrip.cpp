// Showing the banner strip's backing only with a banner in it.
#include "game/promo/PromoStrip.h"

#include "engine/ui/Ui.h"
#include "game/promo/IAS_Handler.h"

namespace game {

void PromoStrip::awake() {
    if (auto* image = game_object().get_component<engine::Image>()) colour_ = image->color;
    show(false);
}

bool PromoStrip::any_banner_shown() const {
    for (const auto& b : banners)
        if (IAS_Handler* view = b.get())
            if (engine::Image* image = view->TextureIas.get();
                image && image->texture && image->color.a > 0.0f)
                return true;
    return false;
}

void PromoStrip::update() {
    const bool want = any_banner_shown();
    if (want != showing_ || !settled_) show(want);
    settled_ = true; // the heading, given after awake, is set once too
}

void PromoStrip::show(bool on) {
    showing_ = on;
    if (auto* image = game_object().get_component<engine::Image>()) {
        engine::Color c = colour_;
        if (!on) c.a = 0.0f;
        image->color = c;
        image->raycast_target = on;
    }
    if (engine::GameObject* h = heading.get()) h->set_active(on);
}

} // namespace game
