// The menu scene's controller: the title, showroom, level list and settings panels, the quit dialog, the
// store links, the level start behind a fade, a loading-advert panel and a background load with a progress
// bar; the vehicle showroom with purchase and paint; and the settings, each stored at once.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "game/gameplay/VehicleManager.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
// Drives the menu through button handlers, a per-frame update and a few timed sequences. awake
// restores the saved state and fills the panels, settings and showroom; from then on the handlers
// change fields and saved preferences, and update redraws the showroom from them. StartGame leads
// through LoadLevelGame to LoadLevelAsync, which leaves its load in sceneLoadingOperation for
// update to finish. Showroom methods meet in currentVehicleNumber and currentVehicle, which must
// change together through show_vehicle.
class Animator;
class AsyncLoad;
class AudioSource;
class Image;
class Material;
class Slider;
class Text;
class Toggle;
} // namespace engine

namespace game {

// The values are the panel numbers passed to CurrentPanel, so they must keep in step with its
// switch.
enum class Panels : std::int32_t { MainMenu = 0, SelectVehicle = 1, SelectLevel = 2, Settings = 3 };

// CurrentPanel keeps one of the first three open at most; EnoughMoney and Settings are switched
// separately and can lie over them.
struct MenuPanels {
    engine::Ref<engine::GameObject> MainMenu;
    engine::Ref<engine::GameObject> SelectVehicle;
    engine::Ref<engine::GameObject> SelectLevel;
    engine::Ref<engine::GameObject> EnoughMoney;
    engine::Ref<engine::GameObject> Settings;
};

struct MenuGUI {
    engine::Ref<engine::Text> GameScore;
    engine::Ref<engine::Text> VehicleName;
    engine::Ref<engine::Text> VehiclePrice;
    engine::Ref<engine::Slider> VehicleSpeed, VehicleBraking, VehicleNitro;
    engine::Ref<engine::Slider> sensitivity;
    engine::Ref<engine::Toggle> audio, music, vibrateToggle, ButtonMode, AccelMode;
    // Not fixed: choosing a palette points the matching reference at the clicked image. Which one
    // is active decides what a picked colour paints.
    engine::Ref<engine::Image> wheelColor, smokeColor;
    engine::Ref<engine::Image> loadingBar;
    engine::Ref<engine::GameObject> loading;
    engine::Ref<engine::GameObject> LoadingAdvert;
    engine::Ref<engine::GameObject> customizeVehicle;
    engine::Ref<engine::GameObject> buyNewVehicle;
};

struct StarClass {
    engine::Ref<engine::Image> Star1, Star2, Star3;
};

struct LevelSetting {
    // Locked unless awake finds the entry's index at or below the stored unlocked level.
    bool locked = true;
    engine::Ref<engine::GameObject> panel; // the entry's button
    engine::Ref<engine::Text> bestTime;
    engine::Ref<engine::Image> lockImage;
    StarClass stars;
};

class MainMenu : public engine::Behaviour {
  public:
    // The showroom's records have the garage's shape (name, price, model, paint materials, ownership).
    using VehicleSetting = game::VehicleSetting;

    int gameScore = 0;
    engine::Ref<engine::GameObject> AdmanagerObject;
    // Scales both camera motions: a fiftieth of it is the idle drift, and up to twice it is the
    // target while dragging.
    float cameraRotateSpeed = 5.0f;
    engine::Ref<engine::Animator> FadeBackGround;
    engine::Ref<engine::AudioSource> menuMusic;
    engine::Ref<engine::Transform> vehicleRoot;
    std::vector<std::shared_ptr<engine::Material>> allRestMaterials;
    MenuPanels menuPanels;
    MenuGUI menuGUI;
    std::vector<VehicleSetting> vehicleSetting;
    std::vector<LevelSetting> levelSetting;
    Panels activePanel = Panels::MainMenu;
    bool vertical = false, horizontal = false;
    engine::Vec2 startPos{0.0f}, touchDeltaPosition{0.0f};
    // The rig's turn about the vertical axis per frame, eased over time by orbit_camera and kept
    // between frames, so the motion fades instead of stopping short.
    float x = 0.0f;
    float y = 0.0f;
    // Points into vehicleSetting, or is null when no entry is selected. Adding or removing entries
    // can leave it dangling, so call show_vehicle afterwards.
    VehicleSetting* currentVehicle = nullptr;
    // The vehicle on show, which may be an unbought preview and so differ from the stored number.
    int currentVehicleNumber = 0;
    int currentLevelNumber = 0;
    engine::Color mainColor = engine::Color::white();
    // True from RandomColor until a palette is chosen or customizing ends.
    bool randomColorActive = false;
    bool startingGame = false;
    float menuLoadTime = 0.0f;
    // Empty until a level load begins; from then on update moves the loading bar by it.
    std::shared_ptr<engine::AsyncLoad> sceneLoadingOperation;
    engine::Ref<engine::GameObject> ExitPanel;
    std::string BundleIDString;
    engine::Ref<engine::GameObject> rateUs2Unlock;
    engine::Ref<engine::GameObject> LoadingAdvertpanel;

    // Panels, quit dialog, store links and the level start.
    void CurrentPanel(int current);
    void ClickExitButton();
    void NO_Button();
    void Quit_Button();
    void RateUs();
    void MoreGames();
    void StartGame();
    void ShowLoading_Advert();
    // Picks an unlocked entry of the level list as the level START loads; a locked one stays unpicked.
    void currentLevel(int current);

    // Showroom.
    void NextVehicle();
    void PreviousVehicle();
    void BuyVehicle();
    void ActiveWheelColor(engine::Image& activeImage);
    void ActiveSmokeColor(engine::Image& activeImage);
    void ActiveCurrentColor(engine::Image& activeImage);
    void RandomColor();
    void OutCustomizeVehicle();
    void RAteusToUnLock() {}

    // Settings.
    void SettingActive(bool activePanel);
    void QualitySetting(int quality);
    void EditSensitivity();
    void ControlModeButtons(engine::Toggle& value);
    void ControlModeAccel(engine::Toggle& value);
    void DisableAudioButton(engine::Toggle& toggle);
    void DisableMusicButton(engine::Toggle& toggle);
    void DisableVibration(engine::Toggle& toggle);
    // The menu may be destroyed before this returns, so callers must not touch it afterwards.
    void EraseSave();

    void awake() override;
    void start() override;
    void update() override;

    void startAd();
    void ResetIAS();

  private:
    engine::Sequence LoadingAdvertPanel();
    engine::Sequence LoadLevelGame(float waitTime);
    engine::Sequence LoadLevelAsync();
    void mark_panels();
    void show_vehicle();
    void showroom_start();
    void settings_start_quality_sensitivity_modes();
    void settings_start_control_default();
    void settings_start_sound();
    void showroom_frame();
    void orbit_camera(float t);
};

} // namespace game
