// The HUD controller on a small level of its own: time formatting, the drift meter's bands and banking, the
// best-time label, the countdown, the pause menu's switches, leaving the level once, and the sound-effect
// player that survives scene loads.
#include "game/gameplay/GameUI.h"
#include "engine/audio/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/Prefs.h"
#include "game/gameplay/Audio_Manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;
using game::GameUI;

// Drives the HUD controller frame by frame on a level assembled in code and checks its labels,
// panels, stored settings and audio state. Loading scene 1 runs the fixture's builder, which wires
// the controller to freshly made objects; the tests then write inputs such as driftAmount straight
// into the controller and advance the runtime. The controller is reached through the static
// GameUI::manage, so load() has to come before hud(). Stored values have to be in place before
// load(), because the level picks them up as it starts.
constexpr float kDt = 1.0f / 60.0f;

// Makes an object with a rectangle, under the given parent or at the top of the scene when parent
// is null. Parenting matters to the panel tests: switching off a root such as gamePlay takes its
// children off screen with it.
GameObject& ui(Scene& s, const std::string& name, GameObject* parent) {
    GameObject& g = parent ? s.create(name, *parent) : s.create(name);
    g.add_component<UiRect>(0, 0, 100, 40);
    return g;
}

// Options such as with_audio_manager and seeded store values take effect only if set before
// load(), since the builder runs during the scene load. The build counters let a test tell how
// many times a scene was really loaded.
struct HudLevel : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    Runtime rt{3};
    int level_builds = 0, menu_builds = 0;
    bool with_audio_manager = false;

    void SetUp() override {
        // The listener's volume and pause flag are static, so they outlive a test's runtime.
        // Resetting here and again in TearDown keeps a muted or paused listener from one test out
        // of the next.
        AudioListener::reset();
        rt.set_store(store);
        rt.register_scene(0, "menu", [this](Scene&) { ++menu_builds; });
        rt.register_scene(1, "level", [this](Scene& s) { build(s); });
    }
    void TearDown() override { AudioListener::reset(); }

    // Runs again on each load of scene 1, so pointers into the previous level must not be used
    // after a reload. The controller is added last, once the objects its panels point to exist.
    void build(Scene& s) {
        ++level_builds;
        if (with_audio_manager) {
            GameObject& am = s.create("Audio_Manager");
            am.add_component<game::Audio_Manager>().efxSource = &am.add_component<AudioSource>();
        }
        GameObject& start = ui(s, "gameStart", nullptr);
        GameObject& count = ui(s, "startTimeUI", &start);
        count.add_component<Text>("");
        count.add_component<AudioSource>().play_on_awake = false;
        GameObject& loading = ui(s, "loading", nullptr);
        // Starts hidden so that the restart test can see the exact stretch of time in which the
        // controller shows it.
        loading.set_active(false);
        GameObject& bar = ui(s, "loadingBar", &loading);
        bar.add_component<Image>().fill_amount = 0.0f;
        GameObject& fade = s.create("FadeBackGround");
        fade.add_component<Animator>().declare("FadeOut", Animator::ParamType::Bool);

        GameObject& play = ui(s, "gamePlay", nullptr);
        GameObject& wrong = ui(s, "wrongWay", &play);
        wrong.add_component<Image>();
        wrong.set_active(false);
        GameObject& wheel = ui(s, "driftWheel", &play);
        wheel.add_component<Image>().fill_method = Image::FillMethod::Radial;
        GameObject& brake = ui(s, "brakeWarning", &play);
        brake.add_component<Image>();
        GameObject& best = ui(s, "bestTime", &play);
        // The placeholder differs from any formatted time, which lets a test tell an untouched
        // label from one written with zero, "Best: 00:00.00".
        best.add_component<Text>("Best: --:--.--");
        GameObject& coins = ui(s, "driftCoins", &play);
        coins.add_component<Text>();
        GameObject& dtext = ui(s, "driftText", &play);
        dtext.add_component<Text>();
        GameObject& xtext = ui(s, "driftXText", &play);
        xtext.add_component<Text>("1X");
        xtext.add_component<Animator>().states = {"Pop"};
        GameObject& penalty = ui(s, "penaltyText", &play);
        penalty.add_component<Text>();

        GameObject& paused = ui(s, "gamePuased", nullptr);
        paused.set_active(false);
        GameObject& audio = ui(s, "audioToggle", &paused);
        GameObject& music_toggle = ui(s, "musicToggle", &paused);
        GameObject& music = s.create("Music");
        auto& music_src = music.add_component<AudioSource>();
        music_src.play_on_awake = false;

        GameObject& obj = s.create("GameUI");
        GameUI& g = obj.add_component<GameUI>();
        g.panels.gameStart = {&start, count.get_component<Text>(), &loading, bar.get_component<Image>(),
                              fade.get_component<Animator>()};
        g.panels.gamePlay = {&play,
                             wrong.get_component<Image>(),
                             wheel.get_component<Image>(),
                             brake.get_component<Image>(),
                             best.get_component<Text>(),
                             coins.get_component<Text>(),
                             dtext.get_component<Text>(),
                             xtext.get_component<Text>(),
                             penalty.get_component<Text>()};
        g.panels.gamePuased = {&paused, &audio.add_component<Toggle>(),
                               &music_toggle.add_component<Toggle>()};
        g.sounds.music = &music_src;
        g.sounds.countDown = AudioClip::make("count", 0.3f);
        g.sounds.countStart = AudioClip::make("start", 0.6f);
    }

    // Looks the controller up afresh on each call, so after a reload it yields the new level's
    // one. It dereferences the pointer unchecked and therefore needs a loaded level.
    GameUI& hud() { return *GameUI::manage; }
    void load() {
        rt.load_scene(1);
        rt.frame(kDt);
    }
    // One frame with the given drift strength fed in first.
    void drift(int amount) {
        // Written before every frame because the controller can change the field itself: driving
        // the wrong way sets it back to 0.
        hud().driftAmount = amount;
        rt.frame(kDt);
    }
    const std::string& x_label() { return hud().panels.gamePlay.driftXText->text; }
};

// Hundredths are cut off, not rounded: 59.999 gives 00:59.99 instead of 01:00.00. Minutes do not
// roll over into hours, so 3600 seconds gives 60:00.00.
TEST(FormatSeconds, MinutesSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (const Case& c : {Case{65.3f, "01:05.30"}, Case{0.0f, "00:00.00"}, Case{3600.0f, "60:00.00"},
                          Case{59.999f, "00:59.99"}})
        EXPECT_EQ(GameUI::FormatSeconds(c.seconds), c.text) << c.seconds;
}

// The pending total is worked out from the current strength and is not summed over frames:
// strength minus 100, times the band's factor. So 120 gives 20 x 1 = 20, 260 gives 160 x 2 = 320,
// and 420 gives 320 x 3 = 960. The closing drift(0) banks that last 960, not the sum of the three.
TEST_F(HudLevel, DriftClimbsTheBandsAndBanksWhenItEnds) {
    load();
    // Set by hand to skip the cool-down after the start, during which a finished drift is not
    // banked.
    hud().canDrift = true;
    drift(120);
    EXPECT_EQ(x_label(), "1X");
    EXPECT_EQ(hud().earnCoins, 20);
    EXPECT_EQ(hud().totalEarnCoins, 20);
    EXPECT_EQ(hud().panels.gamePlay.driftText->text, "20");
    EXPECT_TRUE(hud().panels.gamePlay.driftXText->game_object().active_self());
    drift(260);
    EXPECT_EQ(x_label(), "2X");
    EXPECT_EQ(hud().totalEarnCoins, 320);
    drift(420);
    EXPECT_EQ(x_label(), "3X");
    EXPECT_EQ(hud().totalEarnCoins, 960);
    auto* anim = hud().panels.gamePlay.driftXText->game_object().get_component<Animator>();
    EXPECT_EQ(anim->state_changed(), 2); // one pop per step up
    drift(0);
    EXPECT_EQ(hud().totalDriftCoins, 960);
    EXPECT_EQ(hud().totalEarnCoins, 0);
    EXPECT_EQ(hud().panels.gamePlay.driftWheel->fill_amount, 0.0f);
    EXPECT_FALSE(hud().panels.gamePlay.driftXText->game_object().active_self());
    // The coin label is read a frame after banking, so the check does not depend on whether the
    // text is written before or after the bank within one update.
    rt.frame(kDt);
    EXPECT_EQ(hud().panels.gamePlay.driftCoins->text, "Drift Coins: 960");
}

// From rest, 500 pays (500 - 100) x 3 = 1200 in the first frame while the text still reads 1X. The
// payout therefore cannot be derived from the label.
TEST_F(HudLevel, AJumpPastTwoBandsKeepsTheLabelButPaysTheTopFactor) {
    load();
    hud().canDrift = true;
    drift(500);
    EXPECT_EQ(x_label(), "1X");
    EXPECT_EQ(hud().totalEarnCoins, 1200);
}

// The threshold is exclusive: at 100 no coins are earned and the factor label stays hidden, so
// ending the drift has nothing to bank.
TEST_F(HudLevel, ExactlyOneHundredIsNotDrifting) {
    load();
    hud().canDrift = true;
    drift(100);
    EXPECT_EQ(hud().earnCoins, 0);
    EXPECT_FALSE(hud().panels.gamePlay.driftXText->game_object().active_self());
    drift(0);
    EXPECT_EQ(hud().totalDriftCoins, 0);
}

TEST_F(HudLevel, DrivingTheWrongWayDropsTheDrift) {
    load();
    hud().canDrift = true;
    drift(300);
    hud().carWrongWay = true;
    // The fed 300 is wiped within this frame, along with the coins pending from the frame before.
    // That is why the later drift(0) banks nothing even though canDrift is set.
    drift(300);
    EXPECT_EQ(hud().driftAmount, 0);
    EXPECT_TRUE(hud().panels.gamePlay.wrongWay->game_object().active_self());
    hud().carWrongWay = false;
    drift(0);
    EXPECT_EQ(hud().totalDriftCoins, 0);
    EXPECT_FALSE(hud().panels.gamePlay.wrongWay->game_object().active_self());
}

TEST_F(HudLevel, BankingWaitsForTheCoolDownAfterTheStart) {
    load();
    drift(200);
    drift(0); // the one-second cool-down has not run out: nothing is banked yet
    EXPECT_FALSE(hud().canDrift);
    EXPECT_EQ(hud().totalDriftCoins, 0);
}

TEST_F(HudLevel, PenaltyBrakeAndBestTime) {
    store->set_float("BestTime1", 65.3f);
    load();
    EXPECT_EQ(hud().panels.gamePlay.bestTime->text, "Best: 01:05.30");
    hud().carPenalty = true;
    hud().carBrakeWarning = true;
    rt.run_frames(60, kDt);
    // Sixty float steps of 1/60 only come close to one second; the tolerance is a little more than
    // one frame, about 0.0167.
    EXPECT_NEAR(hud().penaltyTime, 1.0f, 0.02f);
    EXPECT_EQ(hud().panels.gamePlay.penaltyText->color, Color::red());
    EXPECT_EQ(hud().panels.gamePlay.brakeWarning->color.a, 1.0f);
    hud().carPenalty = false;
    hud().carBrakeWarning = false;
    rt.frame(kDt);
    EXPECT_EQ(hud().panels.gamePlay.penaltyText->color, Color::white());
    const std::string& penalty = hud().panels.gamePlay.penaltyText->text;
    // Both texts are accepted because the sum may land just under 1 and the format cuts off the
    // rest. The extra frame without the penalty must not add time, or the label would read
    // 00:01.01.
    EXPECT_TRUE(penalty == "Penalty: 00:00.99" || penalty == "Penalty: 00:01.00") << penalty;
    EXPECT_NEAR(hud().panels.gamePlay.brakeWarning->color.a, 0.2f, 1e-6f);
}

TEST_F(HudLevel, AStoredBestTimeOfZeroKeepsTheLabel) {
    // Zero counts as no best time yet, so the label is left alone.
    store->set_float("BestTime1", 0.0f);
    load();
    EXPECT_EQ(hud().panels.gamePlay.bestTime->text, "Best: --:--.--");
}

TEST_F(HudLevel, CountdownTicksEverySecondAndStopsWhilePaused) {
    load();
    Text& label = *hud().panels.gameStart.startTimeUI;
    std::vector<std::pair<double, std::string>> seen;
    hud().PauseGame();
    rt.run_frames(120, kDt);
    EXPECT_EQ(label.text, "");
    hud().ResumeGame();
    // Game time stands still during the pause, so the four steps are measured from the resume: "3"
    // after one second, "START" after four.
    const double t0 = rt.time().time;
    for (int i = 0; i < 6 * 60; ++i) {
        // A copy, not a reference, since the frame may rewrite the label in place and the
        // comparison needs the old text.
        std::string before = label.text;
        rt.frame(kDt);
        if (label.text != before) seen.emplace_back(rt.time().time - t0, label.text);
    }
    ASSERT_EQ(seen.size(), 4u);
    const char* expected[] = {"3", "2", "1", "START"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].second, expected[i]);
        EXPECT_NEAR(seen[i].first, i + 1.0, 0.1);
    }
    EXPECT_TRUE(hud().gameStarted);
    EXPECT_FALSE(label.game_object().active_self()); // gone for good a second after "START"
    EXPECT_LT(label.font_size, 200.0f);
}

TEST_F(HudLevel, PauseFreezesAndTheSwitchesAreStored) {
    load();
    hud().PauseGame();
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(hud().panels.gamePuased.root->active_self());
    EXPECT_FALSE(hud().panels.gamePlay.root->active_self());
    Toggle& audio = *hud().panels.gamePuased.audioToggle;
    Toggle& music = *hud().panels.gamePuased.musicToggle;
    EXPECT_TRUE(audio.is_on());
    // Flips the switch silently and then calls the handler directly, so the handler's effect is
    // tested by itself.
    audio.set_is_on_without_notify(false);
    hud().DisableAudio(audio);
    // The stored value is inverted: 1 means switched off and 0 means on, despite the key's name.
    EXPECT_EQ(store->get_int("AudioActive"), 1);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    music.set_is_on_without_notify(false);
    hud().DisableMusic(music);
    EXPECT_EQ(store->get_int("MusicActive"), 1);
    EXPECT_TRUE(hud().sounds.music->mute);
    audio.set_is_on_without_notify(true);
    hud().DisableAudio(audio);
    EXPECT_EQ(store->get_int("AudioActive"), 0);
    EXPECT_EQ(AudioListener::volume(), 0.0f); // back on resume
    hud().ResumeGame();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_TRUE(hud().panels.gamePlay.root->active_self());
    // The next start of the level reads the switches back.
    rt.load_scene(1);
    rt.frame(kDt);
    EXPECT_TRUE(hud().panels.gamePuased.audioToggle->is_on());
    EXPECT_FALSE(hud().panels.gamePuased.musicToggle->is_on());
    EXPECT_TRUE(hud().sounds.music->mute);
}

TEST_F(HudLevel, RestartPressedTwiceLoadsOnce) {
    load();
    hud().PauseGame();
    hud().RestartGame();
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_TRUE(hud().panels.gameStart.FadeBackGround->get_bool("FadeOut"));
    // Kept for comparing addresses only; the object goes away with the old level and must not be
    // dereferenced after the reload.
    GameUI* first = &hud();
    hud().RestartGame();
    hud().MainMenu();
    hud().PauseGame(); // leaving: the menu no longer acts
    EXPECT_FALSE(hud().panels.gamePlay.root->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    // The loading panel appears between about 1.4 and 1.6 seconds after the restart, so the fade
    // has time to play first.
    rt.run_frames(int(1.4f / kDt), kDt);
    EXPECT_FALSE(hud().panels.gameStart.loading->active_self());
    rt.run_frames(int(0.2f / kDt), kDt);
    EXPECT_TRUE(hud().panels.gameStart.loading->active_self());
    EXPECT_EQ(hud().currentLevelNumber, 1);
    for (int i = 0; i < 10 * 60 && GameUI::manage.get() == first; ++i)
        rt.frame(kDt);
    ASSERT_NE(GameUI::manage.get(), first);
    // Ten more seconds give a wrongly queued second load time to show up. Two level builds are the
    // first load plus one restart.
    rt.run_frames(10 * 60, kDt);
    EXPECT_EQ(level_builds, 2);
    EXPECT_EQ(menu_builds, 0);
}

TEST_F(HudLevel, MainMenuLoadsSceneZeroWhenTheBarPassesTheLoad) {
    load();
    hud().MainMenu();
    Image& bar = *hud().panels.gameStart.loadingBar;
    float last_fill = 0.0f;
    for (int i = 0; i < 10 * 60 && menu_builds == 0; ++i) {
        // Read before the frame, because the frame that builds the menu also ends the level that
        // owns the bar. The loop condition stops any later access.
        last_fill = bar.fill_amount;
        rt.frame(kDt);
    }
    EXPECT_EQ(menu_builds, 1);
    // The load reached its 0.9 within frames; activation waited until the bar had climbed up to it.
    EXPECT_GT(last_fill, 0.88f);
}

TEST_F(HudLevel, ASecondSoundPlayerRemovesItself) {
    with_audio_manager = true;
    load();
    game::Audio_Manager* first = game::Audio_Manager::instance.get();
    ASSERT_NE(first, nullptr);
    auto clip = AudioClip::make("click", 0.2f);
    first->PlaySinge(clip);
    // The 0.2 second clip is still running one frame after the reload, so is_playing() shows that
    // the player and its source came through the scene change uninterrupted.
    rt.load_scene(1);
    rt.frame(kDt);
    EXPECT_EQ(game::Audio_Manager::instance.get(), first);
    EXPECT_EQ(rt.scene().find("Audio_Manager"), nullptr); // the new level's copy is gone
    EXPECT_TRUE(first->efxSource->is_playing());
    std::vector<std::shared_ptr<AudioClip>> clips = {AudioClip::make("a", 1), AudioClip::make("b", 1)};
    // Clip and pitch are picked at random, so the range checks are repeated over twenty draws.
    for (int i = 0; i < 20; ++i) {
        first->RandomizeSfx(clips);
        EXPECT_GE(first->efxSource->pitch, 0.95f);
        EXPECT_LE(first->efxSource->pitch, 1.05f);
        EXPECT_TRUE(first->efxSource->clip == clips[0] || first->efxSource->clip == clips[1]);
    }
    first->RandomizeSfx({}); // nothing to pick: logged, nothing plays anew
}

} // namespace
