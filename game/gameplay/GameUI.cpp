// The level's HUD controller: countdown, timers, warnings, drift meter and the pause menu.
#include "game/gameplay/GameUI.h"

#include "engine/audio/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/core/Handles.h"
#include "game/core/Prefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

// Each frame, update turns the public input fields into what the screen shows: the countdown, the
// penalty and warning displays, and the drift meter, which adds finished drifts to
// totalDriftCoins. The pause buttons freeze time and the audio listener, and the two ways out of
// the level both go through leave. From there two chained sequences start an asynchronous load,
// and loading_bar_step releases the new scene through the shared sceneLoadingOperation. Once leave
// has set gameRest, the pause, resume, restart and menu buttons do nothing.
engine::Ref<GameUI> GameUI::manage;

namespace {

// Switches the label's whole object, not just its text; an unset label is skipped.
void show(const engine::Ref<engine::Text>& text, bool on) {
    if (engine::Text* t = text.get()) t->game_object().set_active(on);
}

// The listener's volume from the stored sound switch: 0 means sound on.
void apply_audio_switch() {
    engine::AudioListener::set_volume(Prefs::get_int(Prefs::kAudioActive) == 0 ? 1.0f : 0.0f);
}

} // namespace

std::string GameUI::FormatSeconds(float elapsed) {
    // Works in whole hundredths and cuts off the rest: 75.5 seconds give 7550, which is 1 minute,
    // 1550 / 100 = 15 seconds and 50 hundredths, shown as "01:15.50".
    const int t = static_cast<int>(elapsed * 100.0f);
    const int minutes = t / 6000;
    const int seconds = (t % 6000) / 100;
    const int hundredths = t % 100;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d.%02d", minutes, seconds, hundredths);
    return buf;
}

void GameUI::awake() {
    manage = this;
    // The listener pause and the time scale are undone here because the previous level may have
    // been left from its pause menu, and leave restores only the time scale.
    engine::AudioListener::set_pause(false);
    runtime().set_time_scale(1.0f);

    const float best = Prefs::get_float(Prefs::key(Prefs::kBestTime, runtime().scene_build_index()));
    // A stored 0 stands for no best time yet, so the label keeps the text it has.
    if (best != 0.0f)
        if (engine::Text* label = panels.gamePlay.bestTime.get())
            label->text = "Best: " + FormatSeconds(best);

    // The stored switches are inverted, with 0 meaning on. Setting the toggles without
    // notification keeps this from running their change handlers.
    if (engine::Toggle* t = panels.gamePuased.audioToggle.get())
        t->set_is_on_without_notify(Prefs::get_int(Prefs::kAudioActive) == 0);
    if (engine::Toggle* t = panels.gamePuased.musicToggle.get())
        t->set_is_on_without_notify(Prefs::get_int(Prefs::kMusicActive) == 0);

    apply_audio_switch();
    if (engine::AudioSource* music = sounds.music.get())
        music->mute = Prefs::get_int(Prefs::kMusicActive) != 0;
}

void GameUI::update() {
    const float dt = runtime().time().delta_time;
    countdown_step(dt);
    loading_bar_step(dt);

    if (carPenalty) penaltyTime += dt;
    if (engine::Text* p = panels.gamePlay.penaltyText.get())
        p->color = carPenalty ? engine::Color::red() : engine::Color::white();

    // The object is switched only when its state differs from the flag, not on every frame.
    if (engine::Image* w = panels.gamePlay.wrongWay.get())
        if (w->game_object().active_self() != carWrongWay) w->game_object().set_active(carWrongWay);

    if (engine::Image* b = panels.gamePlay.brakeWarning.get())
        b->color = engine::Color(1.0f, 1.0f, 1.0f, carBrakeWarning ? 1.0f : 0.2f);

    if (engine::Text* p = panels.gamePlay.penaltyText.get())
        p->text = "Penalty: " + FormatSeconds(penaltyTime);
    if (engine::Text* c = panels.gamePlay.driftCoins.get())
        c->text = "Drift Coins: " + std::to_string(totalDriftCoins);

    drift_step(dt);
}

// Shows a number each time startTimer runs out. With the defaults "3" appears after one second,
// then "2", "1" and, after four seconds, "START"; a second later the label is hidden.
void GameUI::countdown_step(float dt) {
    engine::Text* label = panels.gameStart.startTimeUI.get();
    // Both conditions are needed: gameStarted turns true when "START" appears, and the timer must
    // then run out once more so that the word stays readable for a second.
    if (gameStarted && startTimer == 0.0f) {
        show(panels.gameStart.startTimeUI, false);
        return;
    }
    startTimer = std::max(0.0f, startTimer - dt);
    if (startTimer != 0.0f || gameStarted) {
        // Between steps the label shrinks towards size 1 in whole sizes: from 200 with dt 0.02 the
        // fraction is 0.04, giving 192.04, cut to 192.
        if (label)
            label->font_size =
                std::trunc(engine::lerp(label->font_size, 1.0f, 2.0f * dt)); // lerp clamps the fraction to 1
        return;
    }
    startTimer = 1.0f;
    if (label) label->font_size = 200.0f;
    // The voice sits on the label's object, so without a label the countdown still runs, but
    // silently.
    engine::AudioSource* voice = label ? label->game_object().get_component<engine::AudioSource>() : nullptr;
    std::string shown;
    if (startCont == 0) {
        gameStarted = true;
        if (voice && sounds.countStart) voice->play_one_shot(sounds.countStart);
        shown = "START";
    } else if (startCont > 0) {
        if (voice && sounds.countDown) voice->play_one_shot(sounds.countDown);
        shown = std::to_string(startCont);
    }
    if (label) label->text = shown;
    startCont = startCont - 1;
}

void GameUI::loading_bar_step(float dt) {
    if (!sceneLoadingOperation) return;
    engine::Image* bar = panels.gameStart.loadingBar.get();
    if (!bar) return;
    const float progress = sceneLoadingOperation->progress();
    // The bar aims 0.2 ahead of the real progress so that it can overtake it; aiming at the
    // progress itself, it would never pass the test below. That test is the only place that lets
    // the loaded scene activate.
    bar->fill_amount = engine::move_towards(bar->fill_amount, progress + 0.2f, dt * 0.5f);
    if (bar->fill_amount > progress) sceneLoadingOperation->allow_scene_activation = true;
}

void GameUI::drift_step(float dt) {
    if (gameFinished || carWrongWay) {
        // Emptying the wheel also forfeits the running drift, because coins are banked only from a
        // full wheel.
        driftAmount = 0;
        reset_meter(0.0f);
        return;
    }
    if (timerDrift == 0.0f)
        canDrift = true;
    else
        timerDrift = std::max(0.0f, timerDrift - dt);

    // 100 points fill the wheel, and only the points above 100 earn coins.
    const float h = static_cast<float>(driftAmount) / 100.0f;
    engine::Image* wheel = panels.gamePlay.driftWheel.get();
    engine::Text* x_text = panels.gamePlay.driftXText.get();
    if (h > 1.0f) {
        // The timer is wound back to one second on every frame of a scoring drift, so it runs down
        // only between drifts.
        timerDrift = 1.0f;
        earnCoins = driftAmount - 100;
        if (wheel) {
            wheel->fill_amount = 1.0f;
            wheel->transform().rotate({0.0f, 0.0f, dt * -500.0f});
        }
        if (engine::Text* t = panels.gamePlay.driftText.get()) t->text = std::to_string(driftAmount - 100);
        show(panels.gamePlay.driftXText, true);
        // The label climbs a step at a time; the factor follows the band at once.
        auto climb = [&](const char* from, const char* to) {
            // Once the text has changed this test fails, so the animation plays once per step and
            // not on every frame.
            if (!x_text || x_text->text != from) return;
            if (auto* anim = x_text->game_object().get_component<engine::Animator>()) anim->play(0);
            x_text->text = to;
        };
        // The factor applies to all the coins of the drift, not just those above the band's limit:
        // driftAmount 260 earns 160, doubled to 320, while 401 earns 301, tripled to 903.
        if (earnCoins >= 301) {
            climb("2X", "3X");
            totalEarnCoins = earnCoins * 3;
        } else if (earnCoins >= 151) {
            climb("1X", "2X");
            totalEarnCoins = earnCoins * 2;
        } else if (earnCoins >= 1) {
            if (x_text) x_text->text = "1X";
            totalEarnCoins = earnCoins;
        }
        return;
    }
    // Until canDrift is set, a finished drift keeps its full wheel and its coins stay pending.
    if (!canDrift) return;
    // A full wheel marks a drift that has just ended. Clearing the coins matters because
    // driftAmount of exactly 100 gives h = 1 and leaves the wheel full, so the next frame comes
    // through here again and must add 0.
    if (wheel && wheel->fill_amount == 1.0f) {
        totalDriftCoins += totalEarnCoins;
        earnCoins = 0;
        totalEarnCoins = 0;
    }
    reset_meter(h);
}

void GameUI::reset_meter(float fill) {
    if (engine::Image* wheel = panels.gamePlay.driftWheel.get()) {
        wheel->fill_amount = fill;
        // Takes back the spin that drift_step adds while a drift scores.
        wheel->transform().set_local_rotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    if (engine::Text* t = panels.gamePlay.driftText.get()) t->text.clear();
    show(panels.gamePlay.driftXText, false);
}

void GameUI::PauseGame() {
    // Pausing after leave would set the time scale back to 0 in the middle of the fade and the
    // loading waits.
    if (gameRest) return;
    gamePaused = true;
    engine::AudioListener::set_pause(true);
    set_active(panels.gamePuased.root, true);
    set_active(panels.gameStart.root, false);
    set_active(panels.gamePlay.root, false);
    runtime().set_time_scale(0.0f);
}

void GameUI::ResumeGame() {
    if (gameRest) return;
    gamePaused = false;
    engine::AudioListener::set_pause(false);
    // DisableAudio only stores the choice when sound is switched on, so the volume is brought up
    // to date here.
    apply_audio_switch();
    set_active(panels.gamePuased.root, false);
    set_active(panels.gameStart.root, true);
    set_active(panels.gamePlay.root, true);
    runtime().set_time_scale(1.0f);
}

void GameUI::RestartGame() {
    if (gameRest) return;
    leave(runtime().scene_build_index());
}

void GameUI::MainMenu() {
    if (gameRest) return;
    leave(0);
}

void GameUI::leave(int scene_index) {
    // Time must run again before the sequence starts, since the pause menu stopped it.
    runtime().set_time_scale(1.0f);
    if (engine::Animator* fade = panels.gameStart.FadeBackGround.get()) fade->set_bool("FadeOut", true);
    start_sequence(LevelLoading(1.5f));
    // Setting this after the start is early enough: LevelLoading waits 1.5 seconds and LoadingStep
    // another 0.4 before the number is read.
    currentLevelNumber = scene_index;
    gameRest = true;
}

engine::Sequence GameUI::LevelLoading(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    set_active(panels.gameStart.loading, true);
    start_sequence(LoadingStep());
}

engine::Sequence GameUI::LoadingStep() {
    co_await engine::wait_seconds(0.4f);
    sceneLoadingOperation = runtime().load_scene_async(currentLevelNumber);
    // Holds the loaded scene back until loading_bar_step has moved the bar past the progress.
    sceneLoadingOperation->allow_scene_activation = false;
    while (!(sceneLoadingOperation->is_done() && sceneLoadingOperation->progress() >= 0.9f))
        co_await engine::next_frame();
}

void GameUI::DisableAudio(engine::Toggle& toggle) {
    if (toggle.is_on()) {
        Prefs::set_int(Prefs::kAudioActive, 0); // the volume comes back on resume
    } else {
        engine::AudioListener::set_volume(0.0f);
        Prefs::set_int(Prefs::kAudioActive, 1);
    }
}

void GameUI::DisableMusic(engine::Toggle& toggle) {
    engine::AudioSource* music = sounds.music.get();
    if (toggle.is_on()) {
        if (music) music->mute = false;
        Prefs::set_int(Prefs::kMusicActive, 0);
    } else {
        // The music has its own mute, so it can be off while the other sounds stay on.
        if (music) music->mute = true;
        Prefs::set_int(Prefs::kMusicActive, 1);
    }
}

} // namespace game
