// Loading-advert panel: the 3.2 s sequence around an interstitial, or the minimap back when none is ready.
#include "game/ads/loadingAdvertScript.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Navigator.h"
#include "game/ads/AdsManagerScript.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/MissionSignals.h"

namespace game {

// Covers the wait before an interstitial with a loading panel, then puts the gameplay screen back.
// Callers arrive through the hook set in awake(); a ready advert starts the timed sequence,
// otherwise just the minimap is switched on.
engine::Ref<loadingAdvertScript> loadingAdvertScript::Instance;

namespace {
void set_minimap(bool on) {
    if (GameManager* gm = GameManager::Instance.get())
        if (engine::GameObject* map = gm->miniMap.get()) map->set_active(on);
}
AdsManagerScript* ads() {
    return AdsManagerScript::adsManagerScript.get();
}
} // namespace

void loadingAdvertScript::start() {
    // The panel covers the screen for its few seconds: it takes every key, and Back waits it out.
    if (engine::GameObject* g = LoadingAdvert.get()) engine::ui::mark_modal(*g).on_back = [] {};
}

void loadingAdvertScript::awake() {
    if (Instance.get()) return;
    Instance = this;
    // The call dispatchers close their result panels through this panel.
    scene().signal<ShowLoadingAdvert>().connect(*this, [this](ShowLoadingAdvert&) { ShowLoading_Advert(); });
}

void loadingAdvertScript::ShowLoading_Advert() {
    AdsManagerScript* manager = ads();
    if (manager && manager->is_adLoaded()) {
        engine::log("Ad Call here KELVO");
        start_sequence(panel_sequence());
        return;
    }
    set_minimap(true);
    engine::log("Ad Call here KELVO Else");
}

engine::Sequence loadingAdvertScript::panel_sequence() {
    // Minimap and banner are hidden for the whole sequence and restored at its end. Manager, panel
    // and map are looked up again at each step, since any of them may disappear during the waits.
    set_minimap(false);
    if (AdsManagerScript* m = ads()) m->hidebanner();
    if (engine::GameObject* panel = LoadingAdvert.get()) panel->set_active(true);
    co_await engine::wait_seconds(3.0f);
    // ShowInterstitialAd checks readiness again, so if the advert is no longer loaded after 3
    // seconds, nothing is shown and the steps below still restore the screen.
    if (AdsManagerScript* m = ads()) m->ShowInterstitialAd();
    co_await engine::wait_seconds(0.2f);
    if (engine::GameObject* panel = LoadingAdvert.get()) panel->set_active(false);
    set_minimap(true);
    if (AdsManagerScript* m = ads()) m->ShowBanner();
}

} // namespace game
