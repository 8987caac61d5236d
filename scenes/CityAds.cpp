// The city's ad manager object and loading-advert panel.
#include "scenes/CityAds.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/ads/ActivateLater.h"
#include "game/ads/AdsManagerScript.h"
#include "game/ads/loadingAdvertScript.h"
#include "scenes/CityParts.h"

namespace scenes {

using engine::GameObject;

void build_city_adverts(CityBuild& b) {
    engine::Scene& s = b.scene;

    // The banner sits at the bottom centre, clear of the speedometer (right), the driving buttons (both
    // sides) and the pause button and timers at the top.
    GameObject& holder = s.create("AdmanagerObject");
    auto& ads = holder.add_component<game::AdsManagerScript>();
    ads.appID = "sca-app-5120~7741";
    ads.interstitialAdId = "sca-unit-5120/interstitial-city";
    ads.BannerAd_Id = "sca-unit-5120/banner-city";
    ads.RewardedAd_Id = "sca-unit-5120/rewarded-city";
    ads.adPosition = kit::ads::AdPosition::Bottom;
    ads.Test_Ad_Ids = false;
    holder.set_active(false);

    GameObject& starter = s.create("AdmanagerStarter");
    starter.add_component<game::ActivateLater>().target = &holder;

    GameObject& panel = b.panels("loading_advert")["LoadingAdvert"];
    GameObject& script = s.create("loadingAdvertScript");
    script.add_component<game::loadingAdvertScript>().LoadingAdvert = &panel;
}

} // namespace scenes
