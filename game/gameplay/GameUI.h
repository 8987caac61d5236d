// The heads-up display of a timed driving level: the start countdown with its sounds, the best time, the
// penalty timer, the wrong-way and brake warnings, the drift meter that banks coins with 1X, 2X and 3X
// multipliers, and the pause menu with its sound and music switches, restart and return to the menu behind
// a fade and a loading bar. The level feeds the driving inputs (carPenalty, carWrongWay, carBrakeWarning,
// driftAmount, gameFinished).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

#include <memory>
#include <string>

namespace engine {
class Animator;
class AsyncLoad;
class AudioSource;
class Image;
class Text;
class Toggle;
struct AudioClip;
} // namespace engine

namespace game {

class GameUI : public engine::Behaviour {
  public:
    // The HUD of the running level: the most recently created one.
    static engine::Ref<GameUI> manage;

    struct Panels {
        struct GameStart {
            engine::Ref<engine::GameObject> root;
            engine::Ref<engine::Text> startTimeUI; // its object carries the countdown's audio source
            engine::Ref<engine::GameObject> loading;
            engine::Ref<engine::Image> loadingBar;
            engine::Ref<engine::Animator> FadeBackGround;
        } gameStart;
        struct GamePlay {
            engine::Ref<engine::GameObject> root;
            engine::Ref<engine::Image> wrongWay;
            engine::Ref<engine::Image> driftWheel; // radial fill
            engine::Ref<engine::Image> brakeWarning;
            engine::Ref<engine::Text> bestTime;
            engine::Ref<engine::Text> driftCoins;
            engine::Ref<engine::Text> driftText;
            engine::Ref<engine::Text> driftXText; // its object carries an animator
            engine::Ref<engine::Text> penaltyText;
        } gamePlay;
        struct GamePaused {
            engine::Ref<engine::GameObject> root;
            engine::Ref<engine::Toggle> audioToggle;
            engine::Ref<engine::Toggle> musicToggle;
        } gamePuased;
    };
    struct Sounds {
        engine::Ref<engine::AudioSource> music;
        std::shared_ptr<engine::AudioClip> countDown;
        std::shared_ptr<engine::AudioClip> countStart;
    };

    Panels panels;
    Sounds sounds;
    int totalDriftCoins = 0;
    int earnCoins = 0;
    int totalEarnCoins = 0;
    bool canDrift = false;
    int driftAmount = 0;
    float penaltyTime = 0.0f;
    bool gameStarted = false;
    bool gamePaused = false;
    bool gameRest = false;
    bool gameFinished = false;
    int currentLevelNumber = 0;
    std::shared_ptr<engine::AsyncLoad> sceneLoadingOperation;
    float timerDrift = 1.0f;
    bool carPenalty = false;
    bool carWrongWay = false;
    bool carBrakeWarning = false;
    float startTimer = 1.0f;
    int startCont = 3;

    void awake() override;
    void update() override;

    void PauseGame();
    void ResumeGame();
    void RestartGame();
    void MainMenu();
    void DisableAudio(engine::Toggle& toggle);
    void DisableMusic(engine::Toggle& toggle);

    // "mm:ss.hh" with at least two digits each; minutes are not wrapped into hours.
    static std::string FormatSeconds(float elapsed);

  private:
    void countdown_step(float dt);
    void loading_bar_step(float dt);
    void drift_step(float dt);
    void reset_meter(float fill);
    void leave(int scene_index);
    engine::Sequence LevelLoading(float waitTime);
    engine::Sequence LoadingStep();
};

} // namespace game
