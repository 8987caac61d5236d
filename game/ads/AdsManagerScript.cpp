// Ad manager: creation with the first-instance rule, the delayed start, the three requests and the events.
#include "game/ads/AdsManagerScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/core/AdBridge.h"
#include "game/core/Prefs.h"

namespace game {

// Keeps one manager alive across scenes and runs its adverts through the ad kit. The first
// instance registers itself in awake, start initialises the kit, and a timer then requests the
// interstitial and the banner. Rewarded adverts are not part of that timer: the first one needs a
// call to RequestRewardedVideoAd, after which their own events request replacements. Show and hide
// calls do nothing while the advert they need is missing.
engine::Ref<AdsManagerScript> AdsManagerScript::adsManagerScript;

namespace {
// Handlers reach the manager through a weak handle: an advert event after the manager is gone does nothing.
template <class... A> auto to(engine::Ref<AdsManagerScript> self, void (AdsManagerScript::*fn)(A...)) {
    // Both values are captured by copy and the handle is resolved again at each event, so a
    // handler does not keep the manager alive. For the failure handlers A is deduced as const
    // std::string&, so the message passes through by reference.
    return [self, fn](A... args) {
        if (AdsManagerScript* m = self.get()) (m->*fn)(args...);
    };
}
} // namespace

void AdsManagerScript::awake() {
    // An empty handle lets this instance take over; a second live manager removes itself before
    // touching the persistence or the banner hooks.
    if (adsManagerScript.get() && adsManagerScript.get() != this) {
        removed_ = true;
        scene().destroy(*this);
        return;
    }
    adsManagerScript = this;
    engine::Transform* root = &transform();
    // Climbs to the topmost parent so that the whole hierarchy holding the manager is kept, not
    // just this object.
    while (root->parent())
        root = root->parent();
    runtime().dont_destroy_on_load(root->game_object());
    // The test ids overwrite the configured ones here because start passes appID to the kit and
    // the requests read the others later.
    if (Test_Ad_Ids) {
        appID = kit::ads::kTestAppId;
        interstitialAdId = kit::ads::kTestInterstitialId;
        BannerAd_Id = kit::ads::kTestBannerId;
        RewardedAd_Id = kit::ads::kTestRewardedId;
    }
    // The gameplay panels hide and show the banner through the bridge; it always reaches the instance.
    ad_bridge::set_banner_hooks(
        [] {
            // Looks the manager up at each call instead of capturing this, so the hook holds no
            // pointer that could outlive it.
            if (AdsManagerScript* m = adsManagerScript.get()) m->hidebanner();
        },
        [] {
            if (AdsManagerScript* m = adsManagerScript.get()) m->ShowBanner();
        });
}

void AdsManagerScript::start() {
    if (removed_) return;
    kit::ads::initialize(appID);
    // A player who has never started a level is in a first game: the network's grace keeps adverts away.
    kit::ads::set_first_game(Prefs::get_int(Prefs::kGamePlayCounts) == 0);
    invoke(&AdsManagerScript::Delay_AdsStart, 3.0f);
}

void AdsManagerScript::on_destroy() {
    // A copy that removed itself must leave the hooks alone, as they serve the surviving manager.
    if (!removed_ && adsManagerScript.get() == this) ad_bridge::clear_banner_hooks();
}

void AdsManagerScript::Delay_AdsStart() {
    RequestInterstitial();
    RequestBanner();
}

void AdsManagerScript::RequestInterstitial() {
    interstitial = std::make_shared<kit::ads::InterstitialAd>(interstitialAdId);
    engine::Ref<AdsManagerScript> self(this);
    // Handlers are attached before LoadAd so that an event raised during loading already finds
    // them.
    interstitial->OnAdLoaded = to(self, &AdsManagerScript::HandleOnAdLoaded);
    interstitial->OnAdFailedToLoad = to(self, &AdsManagerScript::HandleOnAdFailedToLoad);
    interstitial->OnAdOpening = to(self, &AdsManagerScript::HandleOnAdOpened);
    interstitial->OnAdClosed = to(self, &AdsManagerScript::HandleOnAdClosed);
    interstitial->OnAdLeavingApplication = to(self, &AdsManagerScript::HandleOnAdLeavingApplication);
    interstitial->LoadAd(kit::ads::AdRequest{});
}

void AdsManagerScript::RequestBanner() {
    bannerView = std::make_shared<kit::ads::BannerView>(BannerAd_Id, kit::ads::AdSize::banner(), adPosition);
    engine::Ref<AdsManagerScript> self(this);
    bannerView->OnAdLoaded = to(self, &AdsManagerScript::HandleOnAdLoaded);
    bannerView->OnAdFailedToLoad = to(self, &AdsManagerScript::HandleOnAdFailedToLoad);
    bannerView->OnAdOpening = to(self, &AdsManagerScript::HandleOnAdOpened);
    // The banner has its own close handler because HandleOnAdClosed would request another
    // interstitial.
    bannerView->OnAdClosed = to(self, &AdsManagerScript::HandleBannerAdClosed);
    bannerView->OnAdLeavingApplication = to(self, &AdsManagerScript::HandleOnAdLeavingApplication);
    bannerView->LoadAd(kit::ads::AdRequest{});
    bannerView->Show();
}

void AdsManagerScript::RequestRewardedVideoAd() {
    rewardedAd = std::make_shared<kit::ads::RewardedAd>(RewardedAd_Id);
    engine::Ref<AdsManagerScript> self(this);
    rewardedAd->OnAdLoaded = to(self, &AdsManagerScript::HandleRewardedAdLoaded);
    rewardedAd->OnAdFailedToLoad = to(self, &AdsManagerScript::HandleRewardedAdFailedToLoad);
    rewardedAd->OnAdOpening = to(self, &AdsManagerScript::HandleRewardedAdOpening);
    rewardedAd->OnAdFailedToShow = to(self, &AdsManagerScript::HandleRewardedAdFailedToShow);
    rewardedAd->OnUserEarnedReward = to(self, &AdsManagerScript::HandleUserEarnedReward);
    rewardedAd->OnAdClosed = to(self, &AdsManagerScript::HandleRewardedAdClosed);
    rewardedAd->LoadAd(kit::ads::AdRequest{});
}

void AdsManagerScript::ShowInterstitialAd() {
    // The loading panel checks is_adLoaded before its three-second wait; this checks again at the
    // moment of showing.
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

bool AdsManagerScript::is_adLoaded() const {
    return interstitial && interstitial->IsLoaded();
}

void AdsManagerScript::ShowBanner() {
    if (bannerView) bannerView->Show();
}

void AdsManagerScript::hidebanner() {
    if (bannerView) bannerView->Hide();
}

void AdsManagerScript::ShowRewarded_videoAd() {
    if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

bool AdsManagerScript::IsLoaded_RewardedVideoAd() const {
    return rewardedAd && rewardedAd->IsLoaded();
}

void AdsManagerScript::HandleOnAdLoaded() {
    engine::log("HandleAdLoaded event received");
}
void AdsManagerScript::HandleOnAdFailedToLoad(const std::string& message) {
    engine::log("HandleFailedToReceiveAd event received with message: " + message);
}
void AdsManagerScript::HandleOnAdOpened() {
    engine::log("HandleAdOpened event received");
}
void AdsManagerScript::HandleOnAdClosed() {
    engine::log("HandleAdClosed event received");
    // An interstitial is used up once closed, so a new one replaces it for the next
    // ShowInterstitialAd.
    RequestInterstitial();
}
void AdsManagerScript::HandleBannerAdClosed() {
    engine::log("HandleAdClosed event received");
}
void AdsManagerScript::HandleOnAdLeavingApplication() {
    engine::log("HandleAdLeavingApplication event received");
}

void AdsManagerScript::HandleRewardedAdLoaded() {
    engine::log("HandleRewardedAdLoaded event received");
}
void AdsManagerScript::HandleRewardedAdFailedToLoad(const std::string& message) {
    RequestRewardedVideoAd();
    engine::log("HandleRewardedAdFailedToLoad event received with message: " + message);
}
void AdsManagerScript::HandleRewardedAdOpening() {
    engine::log("HandleRewardedAdOpening event received");
}
void AdsManagerScript::HandleRewardedAdFailedToShow(const std::string& message) {
    RequestRewardedVideoAd();
    engine::log("HandleRewardedAdFailedToShow event received with message: " + message);
}
void AdsManagerScript::HandleUserEarnedReward(const kit::ads::Reward&) {
    // Only a flag is stored here, so a second reward before it is reset still leaves 1, not 2.
    runtime().store().set_int(Prefs::kGiveReward, 1);
}
void AdsManagerScript::HandleRewardedAdClosed() {
    engine::log("HandleRewardedAdClosed event received");
    // Runs whether or not a reward was earned, since the closed advert is spent either way.
    RequestRewardedVideoAd();
}

} // namespace game
