// The loading panel before an interstitial: its 3.2 s sequence, the path without an advert, and two calls
// that overlap.
#include "game/ads/loadingAdvertScript.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdsManagerScript.h"
#include "game/gameplay/GameManager.h"
#include "kit/AdNetwork.h"

#include <gtest/gtest.h>

using namespace engine;
namespace ads = kit::ads;

namespace {

constexpr float kDt = 0.05f;

struct PanelFixture : ::testing::Test {
    Runtime rt{2};
    LogCapture logs;
    GameObject* panel = nullptr;
    GameObject* map = nullptr;

    void SetUp() override {
        ads::NetworkSettings s;
        s.load_delay = 0.5f;
        s.interstitial_cap = 0.0f; // the frequency cap has tests of its own
        s.first_game_grace = 0.0f;
        ads::configure(s);
        Scene& s0 = rt.scene();
        GameObject& gmo = s0.create("GameManager");
        GameObject& mapo = s0.create("miniMap");
        gmo.add_component<game::GameManager>().miniMap = &mapo;
        map = &mapo;
        GameObject& loading = s0.create("LoadingAdvert");
        loading.set_active(false);
        panel = &loading;
        s0.create("loadingAdvertScript").add_component<game::loadingAdvertScript>().LoadingAdvert = &loading;
        GameObject& holder = s0.create("AdmanagerObject");
        auto& m = holder.add_component<game::AdsManagerScript>();
        m.appID = "sca-app-9~9";
        m.interstitialAdId = "sca-unit-9/interstitial";
        m.BannerAd_Id = "sca-unit-9/banner";
        rt.frame(kDt);
    }
    void TearDown() override { ads::configure({}); }
    void frames(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kDt)
            rt.frame(kDt);
    }
    game::loadingAdvertScript& script() { return *game::loadingAdvertScript::Instance; }
    bool banner_up() { return rt.find_any(ads::kBannerPanel)->active_self(); }
};

TEST_F(PanelFixture, CoversTheScreenThreeSecondsThenShowsTheInterstitial) {
    frames(3.6f);
    ASSERT_TRUE(game::AdsManagerScript::adsManagerScript->is_adLoaded());
    ASSERT_TRUE(banner_up());
    script().ShowLoading_Advert();
    EXPECT_EQ(logs.count("Ad Call here KELVO"), 1);
    EXPECT_TRUE(panel->active_self());
    EXPECT_FALSE(map->active_self());
    rt.frame(kDt);
    EXPECT_FALSE(banner_up());
    frames(2.9f);
    EXPECT_FALSE(ads::full_screen_showing());
    EXPECT_TRUE(panel->active_self());
    frames(0.1f);
    ASSERT_TRUE(ads::full_screen_showing()); // at 3 s
    frames(2.1f);                            // the advert holds game time still: the panel stays
    EXPECT_TRUE(panel->active_self());
    ui::find_control(ads::kInterstitialClose)->press();
    frames(0.15f);
    EXPECT_TRUE(panel->active_self());
    frames(0.1f);
    EXPECT_FALSE(panel->active_self()); // 0.2 s of game time after the advert call
    EXPECT_TRUE(map->active_self());
    EXPECT_TRUE(banner_up());
}

TEST_F(PanelFixture, WithoutALoadedAdvertOnlyTheMinimapComesBack) {
    map->set_active(false);
    script().ShowLoading_Advert(); // the manager has not asked for an advert yet
    EXPECT_EQ(logs.count("Ad Call here KELVO Else"), 1);
    EXPECT_EQ(logs.count("Ad Call here KELVO"), 0);
    EXPECT_TRUE(map->active_self());
    EXPECT_FALSE(panel->active_self());
}

TEST_F(PanelFixture, TwoCallsOverlapAndThePanelGoesWhenTheFirstEnds) {
    frames(3.6f);
    script().ShowLoading_Advert();
    frames(1.0f);
    script().ShowLoading_Advert();
    frames(2.0f);
    ASSERT_TRUE(ads::full_screen_showing()); // the first sequence's call at 3 s
    frames(2.1f);
    ui::find_control(ads::kInterstitialClose)->press();
    frames(0.25f);
    EXPECT_FALSE(panel->active_self()); // the first sequence ended
    // A fresh interstitial was requested on close and loads in 0.5 s; the second sequence reaches its own
    // 3 s mark a second of game time after the close and shows it, with the panel already gone.
    frames(0.5f);
    EXPECT_FALSE(ads::full_screen_showing());
    frames(0.4f);
    EXPECT_TRUE(ads::full_screen_showing());
    EXPECT_FALSE(panel->active_self());
}

} // namespace
