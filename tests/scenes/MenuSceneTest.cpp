// The menu scene as a player meets it: a fresh store's defaults, buying and painting that survive a restart,
// stepping through the showroom, panels, the quit dialog, settings and the level start behind the fade.
#include "engine/audio/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Material.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdsManagerScript.h"
#include "game/core/Prefs.h"
#include "game/core/StorePages.h"
#include "game/menu/MainMenu.h"
#include "kit/AdNetwork.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace engine;
using game::MainMenu;
using game::Prefs;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct MenuFixture : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::unique_ptr<Runtime> rt;
    LogCapture logs;

    void SetUp() override {
        kit::ads::NetworkSettings ads; // every load fills; the frequency cap has tests of its own
        ads.interstitial_cap = 0.0f;
        ads.first_game_grace = 0.0f;
        kit::ads::configure(ads);
        AudioListener::reset();
        start();
    }
    // A fresh run of the game on the same saved progress, opening at the menu.
    void start() {
        rt.reset();
        rt = std::make_unique<Runtime>(4);
        rt->set_store(store);
        Runtime* r = rt.get();
        rt->add_frame_service([r] { ui::navigator().frame(*r); }); // as the runner does
        scenes::register_all(*rt);
        rt->load_scene(0);
        rt->frame(kDt);
    }
    MainMenu& menu() { return *rt->find_object_of_type<MainMenu>(); }
    void press(const std::string& name) {
        Selectable* c = ui::find_control(name);
        ASSERT_NE(c, nullptr) << name;
        c->press();
        rt->frame(kDt);
    }
    bool shown(const char* name) {
        GameObject* g = rt->find_any(name);
        return g && g->active_in_hierarchy();
    }
    std::string text(const char* name) { return rt->find_any(name)->get_component<Text>()->text; }
    void frames(float seconds) {
        for (float t = 0; t < seconds; t += kDt)
            rt->frame(kDt);
    }
    double now() const { return rt->time().time; }
    // Whole frames, then a short one, so the last frame lands on game time t.
    void land_at(double t) {
        while (now() + kDt < t)
            rt->frame(kDt);
        if (t > now()) rt->frame(static_cast<float>(t - now()));
    }
    // Frames until the full-screen advert is up and closed by its button.
    void close_interstitial() {
        for (int i = 0; i < 600 && kit::ads::full_screen_showing(); ++i) {
            if (Selectable* close = ui::find_control(kit::ads::kInterstitialClose)) close->press();
            rt->frame(kDt);
        }
        ASSERT_FALSE(kit::ads::full_screen_showing());
    }
    void wait_for_scene_switch() {
        for (int i = 0; i < 900 && rt->scene_build_index() == 0; ++i)
            rt->frame(kDt);
    }
};

// How far either side of a boundary the timing tests look: a frame before and a frame after.
constexpr double kEdge = 0.01;

TEST_F(MenuFixture, AFreshStoreOpensOnTheTitleWithTheFirstVehicleOwnedAndTheDefaultsStored) {
    EXPECT_TRUE(shown("MainMenu"));
    EXPECT_FALSE(shown("SelectVehicle"));
    EXPECT_EQ(text("GameScore"), "999999");
    EXPECT_EQ(store->get_int("GameScore"), 999999);
    EXPECT_EQ(store->get_int("BoughtVehicle0"), 1);
    EXPECT_EQ(store->get_int("CurrentVehicle"), 0);
    EXPECT_EQ(store->get_int("QualitySettings"), 4);
    EXPECT_EQ(app_services().quality_level(), 3);
    EXPECT_FLOAT_EQ(store->get_float("Sensitivity"), 1.0f);
    EXPECT_EQ(store->get_string("ControlMode"), "Buttons");
    // Settings controls show the stored values once the panel opens.
    press("SettingsButton");
    auto* buttons = dynamic_cast<Toggle*>(ui::find_control("ControlModeButtons"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->is_on());
    EXPECT_TRUE(dynamic_cast<Toggle*>(ui::find_control("DisableAudioButton"))->is_on());
    EXPECT_TRUE(dynamic_cast<Toggle*>(ui::find_control("DisableMusicButton"))->is_on());
    EXPECT_FLOAT_EQ(dynamic_cast<Slider*>(ui::find_control("EditSensitivity"))->value(), 1.0f);
    EXPECT_FALSE(shown("MainMenu"));
    // Only the first district is open; the others are marked locked.
    press("SettingsClose");
    press("PlayButton");
    EXPECT_FALSE(menu().levelSetting[0].locked);
    EXPECT_TRUE(menu().levelSetting[1].locked);
    EXPECT_FALSE(shown("Lock1"));
    EXPECT_TRUE(shown("Lock2"));
    // A locked card names its district once: its cover hides the card's own label beneath, and the name,
    // the lock and the reason sit one under the other.
    for (int k = 2; k <= 5; ++k) {
        const std::string n = std::to_string(k);
        GameObject* cover = rt->find_any("Lock" + n);
        ASSERT_NE(cover, nullptr);
        EXPECT_FLOAT_EQ(cover->get_component<Image>()->color.a, 1.0f) << k;
        GameObject* name_text = rt->find_any("LockName" + n);
        ASSERT_NE(name_text, nullptr) << k;
        const UiRect* name = name_text->get_component<UiRect>();
        const UiRect* icon = rt->find_any("LockIcon" + n)->get_component<UiRect>();
        const UiRect* why = rt->find_any("LockText" + n)->get_component<UiRect>();
        EXPECT_EQ(name_text->get_component<Text>()->text,
                  rt->find_any("Level" + n + "_Label")->get_component<Text>()->text);
        EXPECT_LE(name->y + name->h, icon->y) << k;
        EXPECT_LE(icon->y + icon->h, why->y) << k;
    }
}

TEST_F(MenuFixture, BuyingSpendsScoreOnceAndPaintSurvivesARestart) {
    press("GarageButton");
    press("PreviousVehicle"); // wraps from the first to the last
    EXPECT_EQ(menu().currentVehicleNumber, 4);
    press("NextVehicle");
    press("NextVehicle");
    EXPECT_EQ(menu().currentVehicleNumber, 1);
    EXPECT_EQ(text("VehiclePrice"), "COST: 20000");
    EXPECT_TRUE(shown("BuyVehicle"));
    EXPECT_FALSE(shown("customizeVehicle"));
    EXPECT_EQ(store->get_int("CurrentVehicle"), 0); // an unowned vehicle on display is not the current one
    press("BuyVehicle");
    EXPECT_EQ(store->get_int("GameScore"), 999999 - 20000);
    EXPECT_EQ(store->get_int("BoughtVehicle1"), 1);
    EXPECT_EQ(text("VehiclePrice"), "BOUGHT");
    EXPECT_EQ(store->get_int("CurrentVehicle"), 1);
    EXPECT_FALSE(shown("BuyVehicle")); // owned: no buy button, and buying anyway charges nothing
    menu().BuyVehicle();
    rt->frame(kDt);
    EXPECT_TRUE(shown("EnoughMoney"));
    EXPECT_EQ(store->get_int("GameScore"), 999999 - 20000);
    press("EnoughMoneyOK");

    // Paint the rims and the smoke with swatches.
    EXPECT_TRUE(shown("customizeVehicle"));
    press("ActiveWheelColor");
    press("Swatch1");
    const Color blue = rt->find_any("Swatch1")->get_component<Image>()->color;
    EXPECT_EQ(Prefs::GetColor("VehicleWheelsColor1"), blue);
    press("ActiveSmokeColor");
    press("Swatch0");
    const Color red = rt->find_any("Swatch0")->get_component<Image>()->color;
    EXPECT_EQ(Prefs::GetColor("VehicleSmokeColor1"), Color(red.r, red.g, red.b, 0.2f));

    start(); // a restart: the purchase, the choice and the paint are all still there
    EXPECT_EQ(text("GameScore"), std::to_string(999999 - 20000));
    EXPECT_TRUE(menu().vehicleSetting[1].Bought);
    EXPECT_EQ(menu().currentVehicleNumber, 1);
    EXPECT_EQ(menu().vehicleSetting[1].ringMat->get_color("_DiffuseColor"), blue);
    press("GarageButton");
    EXPECT_EQ(menu().vehicleSetting[1].ringMat->color(), blue); // and the rims show it
    menu().BuyVehicle();
    EXPECT_EQ(store->get_int("GameScore"), 999999 - 20000);
}

TEST_F(MenuFixture, APriceTheScoreJustCoversLeavesOneAndOneBelowIsRefused) {
    struct Case {
        int score;
        int left; // 0: refused
    };
    for (const Case c : {Case{20000, 1}, Case{19999, 0}, Case{20001, 1}, Case{20002, 2}}) {
        store->delete_all();
        store->set_int("GameScore", c.score);
        start();
        press("GarageButton");
        press("NextVehicle");
        press("BuyVehicle");
        EXPECT_EQ(store->get_int("GameScore"), c.left ? c.left : c.score) << c.score;
        EXPECT_EQ(store->get_int("BoughtVehicle1"), c.left ? 1 : 0) << c.score;
        EXPECT_EQ(shown("EnoughMoney"), c.left == 0) << c.score;
    }
}

TEST_F(MenuFixture, AStoredVehicleOutsideTheListShowsTheFirstAndLogsOnce) {
    store->set_int("CurrentVehicle", 9);
    start();
    EXPECT_EQ(menu().currentVehicleNumber, 0);
    EXPECT_EQ(logs.count_containing("is not one of the 5 showroom vehicles"), 1);
    EXPECT_TRUE(rt->find_any("ShowroomVehicle0")->active_self());
    EXPECT_FALSE(rt->find_any("ShowroomVehicle4")->active_self());
}

TEST_F(MenuFixture, PanelsQuitDialogAndSettingsBehaveAsTheirButtonsSay) {
    // Leaving the showroom with an unowned vehicle on display puts the owned one back.
    press("GarageButton");
    press("NextVehicle");
    press("ShowroomPlay");
    EXPECT_EQ(menu().currentVehicleNumber, 0);
    EXPECT_TRUE(shown("SelectLevel"));
    menu().CurrentPanel(3);
    EXPECT_FALSE(shown("MainMenu"));
    EXPECT_FALSE(shown("SelectVehicle"));
    EXPECT_FALSE(shown("SelectLevel"));
    EXPECT_FALSE(shown("Settings"));
    menu().SettingActive(true);
    rt->frame(kDt);
    EXPECT_TRUE(shown("Settings"));

    // The back key closes the settings first, back to the title; there it toggles the quit dialog, one press
    // one change.
    rt->input().queue_key_tap(Key::Escape);
    rt->frame(kDt);
    EXPECT_FALSE(shown("Settings"));
    EXPECT_TRUE(shown("MainMenu"));
    EXPECT_FALSE(shown("ExitPanel"));
    for (bool expect : {true, false, true}) {
        rt->input().queue_key_tap(Key::Escape);
        rt->frame(kDt);
        EXPECT_EQ(shown("ExitPanel"), expect);
    }
    press("NO_Button");
    EXPECT_FALSE(shown("ExitPanel"));
    press("SettingsButton");

    press("QualitySetting1");
    EXPECT_EQ(app_services().quality_level(), 0);
    EXPECT_EQ(store->get_int("QualitySettings"), 1);
    press("DisableAudioButton");
    EXPECT_EQ(store->get_int("AudioActive"), 1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    press("DisableMusicButton");
    EXPECT_EQ(store->get_int("MusicActive"), 1);
    EXPECT_TRUE(rt->find_any("menuMusic")->get_component<AudioSource>()->mute);
    press("DisableVibration");
    EXPECT_EQ(store->get_int("VibrationActive"), 1);
    press("ControlModeAccel");
    EXPECT_EQ(store->get_string("ControlMode"), "Accel");
    auto* slider = dynamic_cast<Slider*>(ui::find_control("EditSensitivity"));
    slider->set_value(1.5f);
    EXPECT_FLOAT_EQ(store->get_float("Sensitivity"), 1.5f);

    start(); // the switches come back as stored
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(app_services().quality_level(), 0);
    press("SettingsButton");
    EXPECT_FALSE(dynamic_cast<Toggle*>(ui::find_control("DisableAudioButton"))->is_on());
    EXPECT_TRUE(dynamic_cast<Toggle*>(ui::find_control("ControlModeAccel"))->is_on());
    EXPECT_FLOAT_EQ(dynamic_cast<Slider*>(ui::find_control("EditSensitivity"))->value(), 1.5f);
}

TEST_F(MenuFixture, ArrowKeysAndEnterReachTheControlsWithoutAMouse) {
    auto key = [&](Key k) {
        rt->input().queue_key_tap(k);
        rt->frame(kDt);
    };
    // The highlight starts on the title's first button, PLAY; one arrow down reaches the showroom's.
    rt->frame(kDt);
    EXPECT_EQ(ui::navigator().focused(), ui::find_control("PlayButton"));
    key(Key::Down);
    key(Key::Enter);
    EXPECT_TRUE(shown("SelectVehicle"));
    EXPECT_NE(ui::navigator().focused(), nullptr);
    key(Key::Right);
    key(Key::Enter);
    EXPECT_NE(menu().currentVehicleNumber, 0); // a step through the showroom by keys alone
}

TEST_F(MenuFixture, ErasingTheSaveLeavesWhatAFirstMenuStartWrites) {
    press("GarageButton");
    press("NextVehicle");
    press("BuyVehicle");
    press("ActiveWheelColor");
    press("Swatch2");
    store->set_int("total_diamond_collected", 300);
    auto rims = menu().vehicleSetting[1].ringMat;
    press("ShowroomBack");
    press("SettingsButton");
    press("EraseSave");
    EXPECT_EQ(rims->color(), Color(0.7f, 0.7f, 0.7f, 1.0f));
    rt->frame(kDt);
    for (const char* gone : {"BoughtVehicle1", "VehicleWheelsColor1", "total_diamond_collected"})
        EXPECT_FALSE(store->has_key(gone)) << gone;
    EXPECT_EQ(store->get_int("GameScore"), 999999);
    EXPECT_EQ(store->get_int("BoughtVehicle0"), 1);
    EXPECT_EQ(store->get_int("BoughtVehicle1"), 0);
    EXPECT_EQ(store->get_int("total_diamond_collected"), 0);
    EXPECT_EQ(store->get_int("QualitySettings"), 4);
    EXPECT_EQ(store->get_string("ControlMode"), "Buttons");
    EXPECT_EQ(store->get_int("CurrentVehicle"), 0);
    EXPECT_TRUE(shown("MainMenu"));
}

TEST_F(MenuFixture, TheFirstLevelLoadsBehindTheFadeTheLoadingScreenAndTheBar) {
    frames(4.5f); // the ad manager starts 3 s in and asks for its adverts 3 s after that
    ASSERT_NE(game::AdsManagerScript::adsManagerScript.get(), nullptr);
    frames(3.0f);
    ASSERT_TRUE(game::AdsManagerScript::adsManagerScript->is_adLoaded());
    press("PlayButton");
    press("StartGame");
    press("StartGame"); // a second press only runs the advert panel again
    EXPECT_TRUE(menu().startingGame);
    EXPECT_TRUE(menu().FadeBackGround->get_bool("FadeOut"));
    EXPECT_TRUE(shown("LoadingAdvert"));
    frames(1.6f);
    EXPECT_TRUE(shown("loading"));
    auto* bar = rt->find_any("loadingBar")->get_component<Image>();
    float last = bar->fill_amount;
    int rose = 0;
    for (int i = 0; i < 600 && rt->scene_build_index() == 0; ++i) {
        if (kit::ads::full_screen_showing() && ui::find_control(kit::ads::kInterstitialClose))
            ui::find_control(kit::ads::kInterstitialClose)->press();
        rt->frame(kDt);
        if (rt->scene_build_index() == 0) {
            bar = rt->find_any("loadingBar")->get_component<Image>();
            if (bar->fill_amount > last) ++rose;
            last = bar->fill_amount;
        }
    }
    EXPECT_EQ(rt->scene_build_index(), 1);
    EXPECT_GT(rose, 10); // the bar filled over many frames
    // The menu's ad manager came along; the level's own copy took itself out.
    rt->run_frames(400, kDt);
    EXPECT_EQ(rt->scene().find_object_of_type<game::AdsManagerScript>(), nullptr);
    EXPECT_NE(game::AdsManagerScript::adsManagerScript.get(), nullptr);
}

} // namespace

namespace {

TEST_F(MenuFixture, ReduceFlashingIsOffAtFirstStoredWhenTickedAndShownTickedAfterARestart) {
    press("SettingsButton");
    press("OpenPlayerSettings");
    auto* gentle = dynamic_cast<Toggle*>(ui::find_control("ReduceFlashing"));
    ASSERT_NE(gentle, nullptr);
    EXPECT_FALSE(gentle->is_on());
    EXPECT_FALSE(store->has_key("ReduceFlashing"));
    press("ReduceFlashing");
    EXPECT_EQ(store->get_int("ReduceFlashing", 0), 1);
    start();
    press("SettingsButton");
    press("OpenPlayerSettings");
    gentle = dynamic_cast<Toggle*>(ui::find_control("ReduceFlashing"));
    ASSERT_NE(gentle, nullptr);
    EXPECT_TRUE(gentle->is_on());
    press("ReduceFlashing");
    EXPECT_EQ(store->get_int("ReduceFlashing", 1), 0);
}

TEST_F(MenuFixture, TheControlsHelpLinksToTheGamesWebPage) {
    press("SettingsButton");
    press("OpenControls");
    const std::size_t before = app_services().opened_urls().size();
    press("OpenGameWebPage");
    ASSERT_EQ(app_services().opened_urls().size(), before + 1);
    EXPECT_EQ(app_services().opened_urls().back(), "https://sirencity.games/");
}

// The level list: a picked unlocked entry is what START loads and is stored as the district last started;
// a locked one cannot be picked; a stored level number that names no built level starts district 1.
TEST_F(MenuFixture, TheLevelListPicksWhatStartLoadsAndAStrayLevelNumberStartsTheFirst) {
    store->set_int("CurrentLevelUnlocked", 1);
    start();
    press("PlayButton");
    menu().currentLevel(3); // locked
    EXPECT_EQ(menu().currentLevelNumber, 0);
    press("Level2");
    EXPECT_EQ(menu().currentLevelNumber, 1);
    press("StartGame");
    for (int i = 0; i < 900 && rt->scene_build_index() == 0; ++i)
        rt->frame(kDt);
    EXPECT_EQ(rt->scene_build_index(), 2);
    EXPECT_EQ(store->get_int("CurrentLevelNumber"), 1);

    store->set_int("CurrentLevelNumber", 41);
    start();
    press("PlayButton");
    press("StartGame");
    for (int i = 0; i < 900 && rt->scene_build_index() == 0; ++i)
        rt->frame(kDt);
    EXPECT_EQ(rt->scene_build_index(), 1);
    EXPECT_EQ(store->get_int("CurrentLevelNumber"), 0);
    EXPECT_EQ(logs.count("No level 41 in this build (scene 42); starting level 0"), 1);
}

} // namespace

namespace {

TEST_F(MenuFixture, TheAdManagerWakesThreeSecondsAfterTheMenusFirstFrame) {
    GameObject* holder = menu().AdmanagerObject.get();
    ASSERT_NE(holder, nullptr);
    const double first = now(); // the menu's first frame has run
    land_at(first + 3.0 - kEdge);
    EXPECT_FALSE(holder->active_self());
    land_at(first + 3.0 + kEdge);
    EXPECT_TRUE(holder->active_self());
}

// START without an advert ready: the fade at once, the loading screen 1.5 s later, the background load 0.4 s
// after that.
TEST_F(MenuFixture, StartFadesThenShowsTheLoadingScreenThenLoads) {
    press("PlayButton");
    const double pressed = now();
    press("StartGame");
    EXPECT_TRUE(menu().FadeBackGround->get_bool("FadeOut"));
    EXPECT_FALSE(shown("LoadingAdvert"));
    land_at(pressed + 1.5 - kEdge);
    EXPECT_FALSE(shown("loading"));
    land_at(pressed + 1.5 + kEdge);
    EXPECT_TRUE(shown("loading"));
    EXPECT_EQ(menu().sceneLoadingOperation, nullptr);
    const double loading = now();
    land_at(loading + 0.4 - kEdge);
    EXPECT_EQ(menu().sceneLoadingOperation, nullptr);
    land_at(loading + 0.4 + kEdge);
    EXPECT_NE(menu().sceneLoadingOperation, nullptr);
    EXPECT_FALSE(shown("LoadingAdvert"));
}

// With an advert ready every START press shows the loading-advert panel, while the fade and the load run
// once, from the first press.
TEST_F(MenuFixture, EveryStartPressWithAnAdvertReadyShowsTheAdvertPanelButTheLoadRunsOnce) {
    kit::ads::NetworkSettings quick; // a new advert comes in soon after the first one closes
    quick.interstitial_cap = 0.0f;
    quick.first_game_grace = 0.0f;
    quick.load_delay = 0.05f;
    kit::ads::configure(quick);
    frames(7.5f); // the ad manager wakes at 3 s and asks for its adverts 3 s later
    ASSERT_TRUE(game::AdsManagerScript::adsManagerScript->is_adLoaded());
    press("PlayButton");
    const double first = now();
    press("StartGame");
    EXPECT_TRUE(shown("LoadingAdvert"));
    land_at(first + 1.9 + kEdge);
    const std::shared_ptr<AsyncLoad> load = menu().sceneLoadingOperation;
    ASSERT_NE(load, nullptr);
    land_at(first + 3.0 + kEdge);
    EXPECT_TRUE(kit::ads::full_screen_showing());
    const double advert = now();
    close_interstitial();
    land_at(advert + 0.2 + kEdge);
    EXPECT_FALSE(shown("LoadingAdvert")); // the first press's panel is over
    ASSERT_TRUE(game::AdsManagerScript::adsManagerScript->is_adLoaded());
    ASSERT_EQ(rt->scene_build_index(), 0);
    press("StartGame");
    EXPECT_TRUE(shown("LoadingAdvert"));
    EXPECT_TRUE(shown("loading"));
    EXPECT_EQ(menu().sceneLoadingOperation, load);
}

// Entries 0 to the stored "CurrentLevelUnlocked" are open, the rest locked and shown with their lock.
TEST_F(MenuFixture, TheLevelsUpToTheStoredUnlockedOneAreOpen) {
    for (const int unlocked : {0, 1, 3, 4}) {
        SCOPED_TRACE(unlocked);
        store->delete_all();
        store->set_int("CurrentLevelUnlocked", unlocked);
        start();
        press("PlayButton");
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(menu().levelSetting[i].locked, i > unlocked) << i;
            EXPECT_EQ(shown(("Lock" + std::to_string(i + 1)).c_str()), i > unlocked) << i;
        }
    }
}

// START loads the level last started, as stored, without a pick in the list.
TEST_F(MenuFixture, StartLoadsTheStoredLevel) {
    for (const int level : {2, 4}) {
        SCOPED_TRACE(level);
        store->delete_all();
        store->set_int("CurrentLevelUnlocked", level);
        store->set_int("CurrentLevelNumber", level);
        start();
        EXPECT_EQ(menu().currentLevelNumber, level);
        press("PlayButton");
        press("StartGame");
        wait_for_scene_switch();
        EXPECT_EQ(rt->scene_build_index(), level + 1);
        EXPECT_EQ(store->get_int("CurrentLevelNumber"), level);
    }
}

TEST_F(MenuFixture, TheStoreButtonsOpenTheGamesPageAndTheMakersPage) {
    const std::string host(game::StorePages::kStoreHost);
    for (const auto& [button, url] : {std::pair<const char*, std::string>{
                                          "RateUs", host + "/store/apps/details?id=com.Velbrook.SirenCity"},
                                      {"MoreGames", host + "/store/apps/developer?id=Velbrook"}}) {
        const std::size_t before = app_services().opened_urls().size();
        press(button);
        ASSERT_EQ(app_services().opened_urls().size(), before + 1) << button;
        EXPECT_EQ(app_services().opened_urls().back(), url) << button;
    }
}

TEST_F(MenuFixture, RandomPaintGivesOpaqueRimsAndSmokeAtAlphaPointTwoAndStoresBoth) {
    press("GarageButton");
    float highest_rims = 0.0f, highest_smoke = 0.0f;
    for (int i = 0; i < 40; ++i) {
        press("RandomColor");
        const auto& v = menu().vehicleSetting[0];
        const Color rims = v.ringMat->color();
        const Color smoke = v.smokeMat->get_color("_TintColor");
        EXPECT_FLOAT_EQ(rims.a, 1.0f);
        EXPECT_FLOAT_EQ(smoke.a, 0.2f);
        EXPECT_EQ(Prefs::GetColor("VehicleWheelsColor0"), rims);
        EXPECT_EQ(Prefs::GetColor("VehicleSmokeColor0"), smoke);
        for (const float c : {rims.r, rims.g, rims.b, smoke.r, smoke.g, smoke.b}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LE(c, 1.1f);
        }
        highest_rims = std::max({highest_rims, rims.r, rims.g, rims.b});
        highest_smoke = std::max({highest_smoke, smoke.r, smoke.g, smoke.b});
        EXPECT_FALSE(shown("WheelMarker"));
        EXPECT_FALSE(shown("SmokeMarker"));
    }
    // The draws reach past 1, for either material.
    EXPECT_GT(highest_rims, 1.0f);
    EXPECT_GT(highest_smoke, 1.0f);
}

// The tyre-smoke preview stays while the smoke is being painted or random paint was last; otherwise the next
// frame hides it.
TEST_F(MenuFixture, TheSmokePreviewStaysOnlyWhileTheSmokeIsPaintedOrRandom) {
    for (const auto& [button, stays] :
         {std::pair{"ActiveSmokeColor", true}, std::pair{"RandomColor", true},
          std::pair{"ActiveWheelColor", false}, std::pair{"OutCustomizeVehicle", false}}) {
        SCOPED_TRACE(button);
        start();
        press("GarageButton");
        press("ActiveSmokeColor"); // shows the preview
        GameObject* smoke = menu().currentVehicle->wheelSmokes.get();
        ASSERT_TRUE(smoke->active_self());
        press(button);
        rt->frame(kDt);
        EXPECT_EQ(smoke->active_self(), stays);
    }
}

// A stored rim colour of transparent black, like no colour at all, gives white rims; any other is applied,
// opaque black and a transparent colour alike.
TEST_F(MenuFixture, UnpaintedRimsAreWhiteAndPaintedOnesKeepTheirColour) {
    struct Case {
        std::optional<Color> stored;
        Color rims;
    };
    const Color white(1, 1, 1, 1);
    for (const Case& c : {Case{std::nullopt, white}, Case{Color(0, 0, 0, 0), white},
                          Case{Color(0, 0, 0, 1), Color(0, 0, 0, 1)},
                          Case{Color(0.2f, 0.4f, 0.6f, 1), Color(0.2f, 0.4f, 0.6f, 1)},
                          Case{Color(0.2f, 0.4f, 0.6f, 0), Color(0.2f, 0.4f, 0.6f, 0)}}) {
        store->delete_all();
        if (c.stored) Prefs::SetColor("VehicleWheelsColor0", *c.stored);
        start();
        const auto& rim = menu().vehicleSetting[0].ringMat;
        EXPECT_EQ(rim->get_color("_DiffuseColor"), c.rims);
        rt->frame(kDt);
        EXPECT_EQ(rim->color(), c.rims); // what the showroom model shows
    }
}

// Stepping to another vehicle takes the rims out of painting: a swatch then paints nothing.
TEST_F(MenuFixture, SteppingThroughTheShowroomHidesTheWheelMarker) {
    for (const char* step : {"NextVehicle", "PreviousVehicle"}) {
        SCOPED_TRACE(step);
        store->delete_all();
        for (int i = 0; i < 5; ++i)
            store->set_int("BoughtVehicle" + std::to_string(i), 1);
        start();
        press("GarageButton");
        press("ActiveWheelColor");
        ASSERT_TRUE(shown("WheelMarker"));
        press(step);
        EXPECT_FALSE(shown("WheelMarker"));
        press("Swatch1");
        EXPECT_FALSE(store->has_key("VehicleWheelsColor" + std::to_string(menu().currentVehicleNumber)));
    }
}

// The showroom camera orbits the stand by cameraRotateSpeed x 0.02 = 0.1 degree a frame unless one finger
// swipes the showroom, which turns it by up to 10 degrees a frame.
TEST_F(MenuFixture, TheShowroomCameraOrbitsATenthOfADegreeAFrameUnlessOneFingerSwipes) {
    struct Case {
        const char* what;
        int panel;
        int fingers;
        float degrees;
    };
    for (const Case& c :
         {Case{"no touch", 1, 0, 0.1f}, Case{"two fingers", 1, 2, 0.1f},
          Case{"one finger on the level list", 2, 1, 0.1f}, Case{"one finger swiping right", 1, 1, 10.0f}}) {
        SCOPED_TRACE(c.what);
        start();
        EXPECT_FLOAT_EQ(menu().cameraRotateSpeed, 5.0f);
        menu().CurrentPanel(c.panel);
        int step = 0;
        auto touch_frame = [&] {
            for (int f = 0; f < c.fingers; ++f) {
                Touch t;
                t.finger_id = f;
                t.position = Vec2(600.0f + 3.0f * static_cast<float>(step % 40), 60.0f + 30.0f * f);
                t.phase = step == 0 ? TouchPhase::Began : TouchPhase::Moved;
                if (step % 40 == 0) t.phase = TouchPhase::Began;
                rt->input().queue_touch(t);
            }
            ++step;
            rt->frame(kDt);
        };
        for (int i = 0; i < 300; ++i)
            touch_frame();
        EXPECT_NEAR(menu().x, c.degrees, c.degrees * 0.01f);
        auto yaw = [&] { return static_cast<double>(menu().transform().euler_angles().y); };
        const double before = yaw();
        touch_frame();
        double turned = yaw() - before;
        if (turned > 180.0) turned -= 360.0;
        if (turned < -180.0) turned += 360.0;
        EXPECT_NEAR(std::abs(turned), c.degrees, c.degrees * 0.02);
    }
}

} // namespace
