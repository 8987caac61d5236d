// The ad manager on the simulated network: the delayed start, the three request paths and their event
// handling, the first-instance rule across scene loads, test ids and the payout key.
#include "game/ads/AdsManagerScript.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/AdBridge.h"
#include "kit/AdNetwork.h"

#include <gtest/gtest.h>

using namespace engine;
using game::AdsManagerScript;
namespace ads = kit::ads;

namespace {

// These tests run the ad manager against a simulated network in steps of 0.05 s, so a wait in
// seconds becomes a fixed count of frames. Loading a scene builds a manager with known ids; the
// tests then step time past its start delay and the network's load delay, call its request and
// show methods, and read the result from its ad fields, the captured log, the store and the banner
// panel. The network settings are shared state, so each test starts by setting them and ends by
// putting the defaults back.
constexpr float kDt = 0.05f;

struct ManagerFixture : ::testing::Test {
    Runtime rt{5};
    LogCapture logs;

    void SetUp() override {
        ads::NetworkSettings s;
        s.load_delay = 1.0f;
        s.interstitial_cap = 0.0f; // the frequency cap and the first game's grace have tests of their own
        s.first_game_grace = 0.0f;
        ads::configure(s);
        // The builder runs on each load, so going from scene 0 to scene 1 creates a second manager
        // while the first may still be alive.
        rt.register_scene(0, "Level", [this](Scene& s) { add_manager(s, false); });
        rt.register_scene(1, "Other", [this](Scene& s) { add_manager(s, false); });
    }
    // Settings outlive the fixture's runtime, so a test that turned the network off would
    // otherwise affect the next one.
    void TearDown() override { ads::configure({}); }

    // The ids are set before a frame has run, so the manager's delayed start already finds them.
    // With test_ids true they are expected to be overwritten.
    AdsManagerScript& add_manager(Scene& s, bool test_ids) {
        GameObject& g = s.create("AdmanagerObject");
        auto& m = g.add_component<AdsManagerScript>();
        m.appID = "sca-app-9~9";
        m.interstitialAdId = "sca-unit-9/interstitial";
        m.BannerAd_Id = "sca-unit-9/banner";
        m.RewardedAd_Id = "sca-unit-9/rewarded";
        m.adPosition = ads::AdPosition::Bottom;
        m.Test_Ad_Ids = test_ids;
        return m;
    }
    void frames(float seconds) {
        // The small margin absorbs float rounding in t: 0.2 s is meant to be 4 frames, and a sum
        // just under 0.2 would otherwise add a fifth.
        for (float t = 0; t < seconds - 1e-4f; t += kDt)
            rt.frame(kDt);
    }
    AdsManagerScript& manager() { return *AdsManagerScript::adsManagerScript; }
    // Waits 2.1 s before it looks for the close button, then runs one more frame so that the
    // manager has handled the close when the caller checks. The assertion leaves only this helper
    // on failure, not the calling test.
    void close_advert() {
        frames(2.1f);
        Selectable* close = ui::find_control(ads::kInterstitialClose);
        ASSERT_NE(close, nullptr);
        close->press();
        rt.frame(kDt);
    }
};

// Frame count: 1 + 58 frames make 2.95 s, just short of the 3 s start, and 4 more make 3.15 s,
// just past it. The adverts then need the 1 s load delay, which the last 1.1 s covers.
TEST_F(ManagerFixture, StartsThreeSecondsAfterItsFirstFrameWithAnInterstitialAndABanner) {
    rt.load_scene(0);
    rt.frame(kDt);
    EXPECT_TRUE(ads::initialized());
    frames(2.9f);
    EXPECT_FALSE(manager().is_adLoaded());
    manager().ShowInterstitialAd(); // nothing to show yet
    manager().hidebanner();         // no banner yet: nothing happens
    EXPECT_FALSE(ads::full_screen_showing());
    EXPECT_EQ(manager().interstitial, nullptr);
    frames(0.2f);
    ASSERT_NE(manager().interstitial, nullptr);
    ASSERT_NE(manager().bannerView, nullptr);
    EXPECT_EQ(manager().rewardedAd, nullptr); // no rewarded advert at start-up
    frames(1.1f);
    EXPECT_TRUE(manager().is_adLoaded());
    // The interstitial and the banner log the same text, hence two.
    EXPECT_EQ(logs.count("HandleAdLoaded event received"), 2);
    EXPECT_TRUE(rt.find_any(ads::kBannerPanel)->active_self()); // shown right after its request
}

TEST_F(ManagerFixture, AClosedInterstitialIsRequestedAgainAndAFailedOneIsNot) {
    rt.load_scene(0);
    // 3 s of start delay plus 1 s of loading, with half a second to spare.
    frames(4.5f);
    ASSERT_TRUE(manager().is_adLoaded());
    auto first = manager().interstitial;
    auto banner = manager().bannerView;
    manager().ShowInterstitialAd();
    EXPECT_TRUE(ads::full_screen_showing());
    close_advert();
    EXPECT_EQ(logs.count("HandleAdClosed event received"), 1);
    EXPECT_NE(manager().interstitial, first); // a fresh one at once
    EXPECT_FALSE(manager().is_adLoaded());
    frames(1.1f);
    EXPECT_TRUE(manager().is_adLoaded());
    EXPECT_EQ(manager().bannerView, banner); // the banner is created once

    // From here requests get no fill, but the interstitial loaded earlier can still be shown.
    // configure takes a whole settings object, so the cap has to be set to zero again or its
    // default would return.
    ads::NetworkSettings none;
    none.enabled = false;
    none.interstitial_cap = 0.0f;
    ads::configure(none);
    manager().ShowInterstitialAd();
    close_advert();
    // Taken after the close, so this is the replacement request, the one that is going to fail. If
    // the manager asked again after a failure, the pointer would differ 3 s later.
    auto failing = manager().interstitial;
    frames(1.1f);
    EXPECT_EQ(logs.count("HandleFailedToReceiveAd event received with message: No fill"), 1);
    frames(3.0f);
    EXPECT_EQ(manager().interstitial, failing); // no new request after a failure
    EXPECT_FALSE(manager().is_adLoaded());
    EXPECT_EQ(manager().bannerView, banner);
}

TEST_F(ManagerFixture, ARewardedFailureAsksAgainBeforeItLogsAndAPayoutWritesGiveReward) {
    rt.load_scene(0);
    frames(0.1f);
    EXPECT_FALSE(manager().IsLoaded_RewardedVideoAd());
    ads::NetworkSettings none;
    none.enabled = false;
    ads::configure(none);
    manager().RequestRewardedVideoAd();
    auto first = manager().rewardedAd;
    bool replaced_before_log = false;
    // The sink runs while the failure handler is logging, so it sees the manager's state at that
    // moment. A check after the frames could not tell whether the new request came before or after
    // the log line.
    int sink = add_log_sink([&](const std::string& line) {
        if (line.rfind("HandleRewardedAdFailedToLoad event received with message: No fill", 0) == 0)
            replaced_before_log = manager().rewardedAd != first;
    });
    frames(1.1f);
    // The sink holds references to locals of this test, so it must go before they do.
    remove_log_sink(sink);
    EXPECT_TRUE(replaced_before_log);

    ads::configure({});
    manager().RequestRewardedVideoAd();
    frames(1.1f);
    ASSERT_TRUE(manager().IsLoaded_RewardedVideoAd());
    EXPECT_TRUE(logs.contains("HandleRewardedAdLoaded event received"));
    manager().ShowRewarded_videoAd();
    // The payout is checked while the advert is still open: GiveReward is written when the reward
    // is earned, not on close.
    frames(5.2f);
    EXPECT_EQ(rt.store().get_int("GiveReward", 0), 1);
    auto shown = manager().rewardedAd;
    ui::find_control(ads::kRewardedClose)->press();
    rt.frame(kDt);
    EXPECT_TRUE(logs.contains("HandleRewardedAdClosed event received"));
    EXPECT_NE(manager().rewardedAd, shown); // closed: a fresh one is requested
}

TEST_F(ManagerFixture, ALaterManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    rt.load_scene(0);
    frames(4.5f);
    AdsManagerScript* first = &manager();
    auto banner = first->bannerView;
    rt.load_scene(1);
    frames(4.5f);
    EXPECT_EQ(&manager(), first);
    EXPECT_EQ(manager().bannerView, banner);
    // The search covers the loaded scene only. Finding nothing shows that the second manager is
    // gone and also that the first one lives outside that scene, which is why the load did not
    // destroy it.
    EXPECT_EQ(rt.scene().find_object_of_type<AdsManagerScript>(), nullptr); // the copy took itself out
    // The gameplay panels reach the survivor through the banner bridge.
    game::ad_bridge::hide_banner();
    // The panel is read one frame after each bridge call.
    rt.frame(kDt);
    EXPECT_FALSE(rt.find_any(ads::kBannerPanel)->active_self());
    game::ad_bridge::show_banner();
    rt.frame(kDt);
    EXPECT_TRUE(rt.find_any(ads::kBannerPanel)->active_self());
}

TEST_F(ManagerFixture, TestIdsReplaceTheScenesIds) {
    rt.register_scene(2, "Tests", [this](Scene& s) { add_manager(s, true); });
    rt.load_scene(2);
    frames(3.1f);
    EXPECT_EQ(manager().appID, ads::kTestAppId);
    EXPECT_EQ(manager().interstitial->ad_unit_id(), ads::kTestInterstitialId);
    EXPECT_EQ(manager().bannerView->ad_unit_id(), ads::kTestBannerId);
    // Start-up requests no rewarded advert, so its id can be checked only after an explicit
    // request.
    manager().RequestRewardedVideoAd();
    EXPECT_EQ(manager().rewardedAd->ad_unit_id(), ads::kTestRewardedId);
    frames(1.1f);
    EXPECT_TRUE(manager().is_adLoaded());
}

} // namespace
