// The banner view: invisible until its selection is ready, then the manager's image, opaque.
#include "game/promo/IAS_Handler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/promo/IAS_Manager.h"

namespace game {

namespace {

bool ready(const IAS_Manager& m, bool backscreen) {
    return backscreen ? m.Backscreen_IASReady() : m.Main_IASReady();
}

float updated(const IAS_Manager& m, bool backscreen) {
    return backscreen ? m.BackscreenLastUpdated() : m.MainLastUpdated();
}

} // namespace

void IAS_Handler::awake() {
    TextureIas = game_object().get_component<engine::Image>();
    if (!textureSet)
        if (engine::Image* image = TextureIas.get()) image->color = engine::Color(1, 1, 1, 0);
    sync_button();
}

// The banner's button can be focused and pressed only once the banner shows a picture: a player cannot
// aim at an invisible banner with the keys or the pad.
void IAS_Handler::sync_button() {
    if (engine::Button* button = game_object().get_component<engine::Button>()) button->interactable = shown_;
}

void IAS_Handler::start() {
    if (!textureSet) LoadTexture();
}

void IAS_Handler::update() {
    if (!textureSet) LoadTexture();
    IAS_Manager* m = IAS_Manager::Instance.get();
    if (m && updated(*m, backscreen_ad) >= LastUpdated) {
        LastUpdated = static_cast<float>(runtime().time().realtime_since_startup);
        textureSet = false;
    }
}

void IAS_Handler::LoadTexture() {
    IAS_Manager* m = IAS_Manager::Instance.get();
    if (!m || !ready(*m, backscreen_ad)) return;
    if (!m->GetAdTexture(bannerID, backscreen_ad)) return;
    engine::Image* image = TextureIas.get();
    if (!image) return;
    image->texture = m->GetAdTexture(bannerID, backscreen_ad);
    textureSet = true;
    image->color = engine::Color::white();
    shown_ = true;
    sync_button();
}

void IAS_Handler::FncBtnPress() {
    engine::log(game_object().name() + ": I am clicked.");
    IAS_Manager* m = IAS_Manager::Instance.get();
    if (!m || !ready(*m, backscreen_ad)) return;
    const std::string url = m->GetAdURL(bannerID, backscreen_ad);
    // The address comes from the catalogue server: the app services open only http and https addresses.
    if (!url.empty()) engine::app_services().open_url(url);
}

} // namespace game
