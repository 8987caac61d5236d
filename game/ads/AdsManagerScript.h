// The one place the game talks to the ad network: it starts the network, keeps one interstitial, one banner
// and one rewarded advert, asks for new ones when the old are used up, and logs every event.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "kit/AdNetwork.h"

#include <memory>
#include <string>

namespace game {

class AdsManagerScript : public engine::Behaviour {
  public:
    std::shared_ptr<kit::ads::InterstitialAd> interstitial;
    std::shared_ptr<kit::ads::BannerView> bannerView;
    std::shared_ptr<kit::ads::RewardedAd> rewardedAd;
    // The first manager created; it survives every later scene load.
    static engine::Ref<AdsManagerScript> adsManagerScript;
    std::string appID;
    std::string interstitialAdId;
    std::string BannerAd_Id;
    std::string RewardedAd_Id;
    kit::ads::AdPosition adPosition = kit::ads::AdPosition::Top;
    bool Test_Ad_Ids = false;

    void ShowInterstitialAd();
    bool is_adLoaded() const;
    void ShowBanner();
    void hidebanner();
    void ShowRewarded_videoAd();
    bool IsLoaded_RewardedVideoAd() const;
    void RequestRewardedVideoAd();
    void GiveReward() {}
    void AdShowFailed() {}

    void Delay_AdsStart();
    void RequestInterstitial();
    void RequestBanner();

    // Interstitial and banner events (they share their log texts).
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleBannerAdClosed();
    // Rewarded advert events.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(const kit::ads::Reward& reward);
    void HandleRewardedAdClosed();

    void awake() override;
    void start() override;
    void on_destroy() override;

  private:
    bool removed_ = false; // a later copy that took itself out on creation
};

} // namespace game
