// The simulated ad network: settings, answers that come later on the main loop, ids it refuses, fill, and
// the house adverts that freeze the game while they cover it.
#include "kit/AdNetwork.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

using namespace engine;
namespace ads = kit::ads;

namespace {

constexpr float kDt = 0.05f;

// Settings and audio state are reached through static calls and outlive a test, so SetUp gives
// them known values and TearDown puts the default settings back. The tests move time on by hand
// with frames(); the callbacks set by watch() add to `events` in the order they arrive.
struct NetworkFixture : ::testing::Test {
    Runtime rt{7};
    LogCapture logs;
    std::vector<std::string> events;

    void SetUp() override {
        ads::NetworkSettings s;
        s.load_delay = 1.0f;
        s.interstitial_cap = 0.0f; // the cap has tests of its own
        ads::configure(s);
        AudioListener::reset();
    }
    void TearDown() override { ads::configure({}); }
    void frames(float seconds) {
        // Stops a hair early so that rounding in the summed steps cannot add a frame: 0.6 s is 12
        // frames of 0.05 s.
        for (float t = 0; t < seconds - 1e-4f; t += kDt)
            rt.frame(kDt);
    }
    void watch(ads::InterstitialAd& ad) {
        ad.OnAdLoaded = [this] { events.push_back("loaded"); };
        ad.OnAdFailedToLoad = [this](const std::string& m) { events.push_back("failed: " + m); };
        ad.OnAdOpening = [this] { events.push_back("opening"); };
        ad.OnAdClosed = [this] { events.push_back("closed"); };
        ad.OnAdLeavingApplication = [this] { events.push_back("leaving"); };
    }
    // Finds a control that can be used now, so a close button not yet on show gives null. object()
    // finds inactive objects as well, which lets tests check that a panel is hidden.
    bool live(const char* name) { return ui::find_control(name) != nullptr; }
    GameObject* object(const char* name) { return rt.find_any(name); }
};

TEST(AdSettings, ReadsWhatTheCommandLineGives) {
    struct Case {
        const char* text;
        bool ok;
        bool enabled;
        float fill, delay;
        const char* message;
    };
    // The refused rows cover a value out of range, a key without '=', an unknown key and text that
    // is no finite number. Their remaining columns are not looked at, as the loop moves on after
    // checking the error.
    const Case cases[] = {
        {"off", true, false, 1.0f, 1.0f, "No fill"},
        {"fill=0.5,delay=1.2", true, true, 0.5f, 1.2f, "No fill"},
        {"delay=0,message=Out of adverts", true, true, 1.0f, 0.0f, "Out of adverts"},
        {"fill=1.5", false, true, 0, 0, ""},
        {"delay=-1", false, true, 0, 0, ""},
        {"fill", false, true, 0, 0, ""},
        {"colour=red", false, true, 0, 0, ""},
        {"fill=abc", false, true, 0, 0, ""},
        {"fill=nan", false, true, 0, 0, ""},
        {"cap=-5", false, true, 0, 0, ""},
        {"grace=x", false, true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto s = ads::parse_settings(c.text, error);
        // Must stop the test on a mismatch, since reading through an empty optional below would be
        // undefined.
        ASSERT_EQ(s.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(s->enabled, c.enabled) << c.text;
        EXPECT_FLOAT_EQ(s->fill_rate, c.fill) << c.text;
        EXPECT_FLOAT_EQ(s->load_delay, c.delay) << c.text;
        EXPECT_EQ(s->failure_message, c.message) << c.text;
    }
}

TEST(AdSettings, TheFrequencyCapAndTheFirstGamesGraceDefaultToThreeAndTwoMinutes) {
    std::string error;
    // Naming one key leaves the others at their defaults, here 180 s and 120 s.
    auto defaults = ads::parse_settings("fill=1", error);
    ASSERT_TRUE(defaults);
    EXPECT_FLOAT_EQ(defaults->interstitial_cap, 180.0f);
    EXPECT_FLOAT_EQ(defaults->first_game_grace, 120.0f);
    // Zero is accepted, unlike the negative cap refused above.
    auto set = ads::parse_settings("cap=60,grace=0", error);
    ASSERT_TRUE(set) << error;
    EXPECT_FLOAT_EQ(set->interstitial_cap, 60.0f);
    EXPECT_FLOAT_EQ(set->first_game_grace, 0.0f);
}

// After an interstitial has shown, the next one reports loaded only once the cap's game time has passed;
// time frozen (a paused game) does not count.
TEST_F(NetworkFixture, AnInterstitialIsHeldBackUntilTheCapHasPassedInGameTime) {
    ads::NetworkSettings s;
    // Replaces the fixture's settings, whose cap is zero.
    s.load_delay = 0.5f;
    s.interstitial_cap = 30.0f;
    ads::configure(s);
    ads::initialize("sca-app-1~1");
    auto ad = std::make_unique<ads::InterstitialAd>("sca-unit-1/interstitial");
    ad->LoadAd({});
    frames(0.6f);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    // The close button comes after 2 s. The advert's own clock runs on while the game is frozen,
    // so these 2.1 s bring the button but no game time towards the cap.
    frames(2.1f);
    ui::find_control(ads::kInterstitialClose)->press();
    rt.frame(kDt);
    ad = std::make_unique<ads::InterstitialAd>("sca-unit-1/interstitial");
    ad->LoadAd({});
    frames(0.6f);
    EXPECT_FALSE(ad->IsLoaded()); // loaded, but within the cap
    // Show() inside the cap puts nothing on screen.
    ad->Show();
    EXPECT_FALSE(ads::full_screen_showing());
    rt.set_time_scale(0.0f);
    // Longer than the whole 30 s cap, so counting real frames instead of game time would make the
    // advert ready here.
    frames(40.0f);
    EXPECT_FALSE(ad->IsLoaded()); // frozen game time does not count
    rt.set_time_scale(1.0f);
    // Game time since the first advert is one frame (0.05 s) plus 0.6 s plus these 28 s, about
    // 28.65 s and still short of 30. The 1.5 s that follow bring it to 30.15 s.
    frames(28.0f);
    EXPECT_FALSE(ad->IsLoaded());
    frames(1.5f);
    EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(NetworkFixture, AFirstGameHasNoInterstitialInItsGrace) {
    ads::NetworkSettings s;
    s.load_delay = 0.5f;
    s.first_game_grace = 20.0f;
    ads::configure(s);
    ads::initialize("sca-app-1~1");
    ads::set_first_game(true);
    ads::InterstitialAd ad("sca-unit-1/interstitial");
    ad.LoadAd({});
    // The load is answered after 0.5 s, so from then on the grace alone holds the advert back:
    // 19.5 s is inside the 20 s, 20.1 s is past it.
    frames(19.5f);
    EXPECT_FALSE(ad.IsLoaded());
    frames(0.6f);
    EXPECT_TRUE(ad.IsLoaded());
    ads::set_first_game(false); // a later game: no grace
    EXPECT_TRUE(ad.IsLoaded());
}

TEST_F(NetworkFixture, AnswersOnTheMainLoopAfterTheDelayNeverInsideTheCall) {
    ads::initialize("sca-app-1~1");
    ads::InterstitialAd ad("sca-unit-1/interstitial");
    watch(ad);
    ad.LoadAd({});
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad.IsLoaded());
    // The fixture's delay is 1 s: 0.9 s is just short of it and the next 0.2 s cross it.
    frames(0.9f);
    EXPECT_TRUE(events.empty());
    frames(0.2f);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad.IsLoaded());
}

TEST(AdIds, RefusedIdsAndAnUnstartedNetworkFailWithAMessage) {
    ads::configure({});
    struct Case {
        const char* app;
        const char* unit;
        const char* message;
    };
    // A null app id means initialize() is not called at all. The last row is a well-formed unit of
    // the wrong kind: a banner id given to an interstitial.
    const Case cases[] = {
        {nullptr, "sca-unit-1/interstitial", "Ad network is not initialised"},
        {"not-ours", "sca-unit-1/interstitial", "Ad network is not initialised"},
        {"sca-app-1~1", "", "Ad unit id is empty"},
        {"sca-app-1~1", "ca-app-pub-123/456", "is not a interstitial unit of this network"},
        {"sca-app-1~1", "sca-unit-1/banner", "is not a interstitial unit of this network"},
    };
    for (const Case& c : cases) {
        // A new runtime for each row, so that no network started by one row serves the next.
        Runtime local{1};
        if (c.app) ads::initialize(c.app);
        std::vector<std::string> seen;
        ads::InterstitialAd ad(c.unit);
        ad.OnAdFailedToLoad = [&](const std::string& m) { seen.push_back(m); };
        ad.LoadAd({});
        // 30 frames are 1.5 s, enough to pass the default delay of 1 s.
        for (int i = 0; i < 30; ++i)
            local.frame(kDt);
        // Exactly one failure must come, and the check has to stop the test, as seen[0] is read
        // next.
        ASSERT_EQ(seen.size(), 1u) << c.unit;
        EXPECT_NE(seen[0].find(c.message), std::string::npos) << seen[0];
        EXPECT_FALSE(ad.IsLoaded());
    }
}

TEST(AdFill, FillRateDecidesAndRepeatsForTheSameSeed) {
    // Asks for 40 adverts one after another on a new runtime and gives the answers as a string,
    // 'Y' for filled and 'n' for not; '?' marks a failure with some other message.
    auto fills = [](std::uint64_t seed) {
        Runtime local{seed};
        ads::NetworkSettings s;
        s.fill_rate = 0.5f;
        // With no delay, the one frame run after each request brings its answer, so the letters
        // stand in the order of asking.
        s.load_delay = 0.0f;
        s.failure_message = "Nothing to show";
        ads::configure(s);
        ads::initialize("sca-app-1~1");
        std::string outcome;
        // Keeps the adverts alive, since a dropped one hears nothing. Declared after `outcome`,
        // which their callbacks write to, so it is destroyed first.
        std::vector<std::unique_ptr<ads::RewardedAd>> all;
        for (int i = 0; i < 40; ++i) {
            auto ad = std::make_unique<ads::RewardedAd>("sca-unit-1/rewarded");
            ad->OnAdLoaded = [&outcome] { outcome += 'Y'; };
            ad->OnAdFailedToLoad = [&outcome](const std::string& m) {
                outcome += m == "Nothing to show" ? 'n' : '?';
            };
            ad->LoadAd({});
            local.frame(kDt);
            all.push_back(std::move(ad));
        }
        return outcome;
    };
    const std::string a = fills(3);
    EXPECT_EQ(a.size(), 40u);
    EXPECT_EQ(a, fills(3));
    EXPECT_EQ(a.find('?'), std::string::npos);
    // About 20 of 40 are expected at a rate of 0.5; 9 to 31 pass. The seed is fixed, so the count
    // does not change from run to run.
    const auto yes = std::count(a.begin(), a.end(), 'Y');
    EXPECT_GT(yes, 8);
    EXPECT_LT(yes, 32);
    // No fixture here, so the test puts the default settings back itself.
    ads::configure({});
}

TEST_F(NetworkFixture, SwitchedOffEveryLoadFailsWithNoFill) {
    ads::NetworkSettings off;
    off.enabled = false;
    ads::configure(off);
    ads::initialize("sca-app-1~1");
    ads::InterstitialAd ad("sca-unit-1/interstitial");
    watch(ad);
    ad.LoadAd({});
    // Being switched off is reported like any other answer, on the main loop after the default
    // delay, and not inside LoadAd().
    frames(1.1f);
    EXPECT_EQ(events, std::vector<std::string>{"failed: No fill"});
}

TEST_F(NetworkFixture, AnInterstitialFreezesTheGameUntilItsCloseButtonIsPressed) {
    ads::initialize("sca-app-1~1");
    ads::InterstitialAd ad("sca-unit-1/interstitial");
    watch(ad);
    ad.Show(); // not loaded yet: nothing
    EXPECT_FALSE(ads::full_screen_showing());
    ad.LoadAd({});
    frames(1.1f);
    // Gives the time scale a known value, which closing the advert must bring back.
    rt.set_time_scale(1.0f);
    ad.Show();
    EXPECT_TRUE(ads::full_screen_showing());
    // The freeze, the silence and the panel take effect inside Show(), while the "opening" event
    // waits for the next frame.
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(object(ads::kInterstitialPanel)->active_self());
    EXPECT_FALSE(live(ads::kInterstitialClose));
    rt.frame(kDt);
    EXPECT_EQ(events.back(), "opening");
    // With the frame above this makes 1.85 s; the next 0.3 s reach 2.15 s, past the 2 s mark.
    frames(1.8f);
    EXPECT_FALSE(live(ads::kInterstitialClose)); // not before 2 s
    frames(0.3f);
    ASSERT_TRUE(live(ads::kInterstitialClose));
    // Following the advert does not close it: the close button is still there to press afterwards.
    ui::find_control(ads::kInterstitialOpen)->press();
    rt.frame(kDt);
    EXPECT_EQ(events.back(), "leaving");
    ui::find_control(ads::kInterstitialClose)->press();
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_FALSE(object(ads::kInterstitialPanel)->active_self());
    EXPECT_EQ(events.back(), "leaving"); // closed comes on the loop, not inside the press
    rt.frame(kDt);
    EXPECT_EQ(events.back(), "closed");
    EXPECT_FALSE(ad.IsLoaded()); // an interstitial shows once

    // Enter (a gamepad's A) closes the next one too, but only once its close button shows.
    ads::InterstitialAd next("sca-unit-1/interstitial");
    next.LoadAd({});
    frames(1.1f);
    next.Show();
    // The tap falls on the advert's first frame, while the close button is still hidden, and must
    // do nothing.
    rt.input().queue_key_tap(Key::Enter);
    rt.frame(kDt);
    EXPECT_TRUE(ads::full_screen_showing());
    frames(2.1f);
    rt.input().queue_key_tap(Key::Enter);
    rt.frame(kDt);
    EXPECT_FALSE(ads::full_screen_showing());
}

TEST_F(NetworkFixture, ARewardedVideoPaysAfterItsCountdownAndSkippingForfeits) {
    ads::initialize("sca-app-1~1");
    // First watched to the end, then skipped, each time with an advert of its own.
    for (bool skip : {false, true}) {
        std::vector<std::string> seen;
        ads::RewardedAd ad("sca-unit-1/rewarded");
        ad.OnAdFailedToShow = [&](const std::string& m) { seen.push_back("failed to show: " + m); };
        ad.OnUserEarnedReward = [&](const ads::Reward& r) { seen.push_back("reward " + r.type); };
        ad.OnAdClosed = [&] { seen.push_back("closed"); };
        ad.Show();
        rt.frame(kDt);
        ASSERT_EQ(seen, std::vector<std::string>{"failed to show: The ad is not loaded"});
        seen.clear();
        ad.LoadAd({});
        frames(1.1f);
        ad.Show();
        // The countdown is five seconds: after 2 s the text reads 3, and the 3.1 s further down
        // take it past the end.
        frames(2.0f);
        auto* countdown = object(ads::kRewardedCountdown)->get_component<Text>();
        EXPECT_EQ(countdown->text, "Reward in 3");
        if (skip) {
            // Skipping closes the advert with "closed" as its one event, so no reward is paid.
            ui::find_control(ads::kRewardedSkip)->press();
            rt.frame(kDt);
            EXPECT_EQ(seen, std::vector<std::string>{"closed"});
            continue;
        }
        frames(3.1f);
        // The reward comes when the countdown ends, with the advert still up; "closed" follows
        // once the close button is pressed.
        EXPECT_EQ(seen, std::vector<std::string>{"reward Diamonds"});
        EXPECT_FALSE(live(ads::kRewardedSkip));
        ui::find_control(ads::kRewardedClose)->press();
        rt.frame(kDt);
        EXPECT_EQ(seen, (std::vector<std::string>{"reward Diamonds", "closed"}));
        EXPECT_EQ(rt.time().time_scale, 1.0f);
    }
}

TEST_F(NetworkFixture, TheBannerShowsOnceLoadedAndWantedAndNeverOverAFullScreenAdvert) {
    ads::initialize("sca-app-1~1");
    ads::BannerView banner("sca-unit-1/banner", ads::AdSize::banner(), ads::AdPosition::Bottom);
    GameObject* strip = object(ads::kBannerPanel);
    ASSERT_NE(strip, nullptr);
    auto* rect = strip->get_component<UiRect>();
    // The strip is 320 x 50 in reference units, centred across the screen and resting on its
    // bottom edge.
    EXPECT_FLOAT_EQ(rect->x, (UiRect::kReferenceWidth - 320) / 2);
    EXPECT_FLOAT_EQ(rect->y, UiRect::kReferenceHeight - 50);
    banner.LoadAd({});
    // The wish to show is remembered: the strip appears once the load is answered, with no second
    // Show().
    banner.Show();
    rt.frame(kDt);
    EXPECT_FALSE(strip->active_self()); // shown before it has loaded
    frames(1.1f);
    EXPECT_TRUE(strip->active_self());
    banner.Hide();
    rt.frame(kDt);
    EXPECT_FALSE(strip->active_self());
    banner.Show();
    ads::InterstitialAd ad("sca-unit-1/interstitial");
    ad.LoadAd({});
    frames(1.1f);
    ad.Show();
    rt.frame(kDt);
    // Still loaded and wanted, but hidden for as long as the interstitial covers the screen.
    EXPECT_FALSE(strip->active_self());
}

TEST_F(NetworkFixture, ADroppedAdvertHearsNothingMore) {
    ads::initialize("sca-app-1~1");
    // Lives outside the block below, because the callback holds a reference to it.
    int heard = 0;
    {
        ads::InterstitialAd ad("sca-unit-1/interstitial");
        ad.OnAdLoaded = [&] { ++heard; };
        ad.LoadAd({});
    }
    // Runs past the 1 s delay, when the answer would have come had the advert not been destroyed
    // first.
    frames(1.5f);
    EXPECT_EQ(heard, 0);
}

} // namespace
