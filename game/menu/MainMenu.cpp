// The menu controller: start-up order, panels, quit dialog, store links, the level start, the showroom and
// the settings.
#include "game/menu/MainMenu.h"

#include "engine/audio/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/looks/Material.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdsManagerScript.h"
#include "game/core/Handles.h"
#include "game/core/Prefs.h"
#include "game/core/StorePages.h"
#include "game/promo/IAS_Manager.h"

#include <cmath>
#include <functional>

namespace game {

namespace {

// Objects switch through game/core/Handles; components switch their object.
template <class C> void set_active(const engine::Ref<C>& c, bool on) {
    // A reference that is unset or whose target is gone is skipped, so callers can switch optional
    // panels without testing them first.
    if (C* x = c.get()) x->game_object().set_active(on);
}
// This reads the object's own switch and not its parents'. ActiveCurrentColor and showroom_frame
// use it to tell which colour picker is chosen. A missing component counts as off.
template <class C> bool active_self(const engine::Ref<C>& c) {
    C* x = c.get();
    return x && x->game_object().active_self();
}
// Unlike active_self, this is also false when a parent is switched off, so it tells whether the
// object is really up.
bool active_in_hierarchy(const engine::Ref<engine::GameObject>& g) {
    engine::GameObject* o = g.get();
    return o && o->active_in_hierarchy();
}
void set_toggle(const engine::Ref<engine::Toggle>& t, bool on) {
    if (engine::Toggle* x = t.get()) x->set_is_on(on);
}
// The text is written only when it differs, because showroom_frame calls this with the same
// strings frame after frame.
void set_text(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* x = t.get(); x && x->text != s) x->text = s;
}
// The result can be null, so callers test it each time they fetch it.
AdsManagerScript* ads() {
    return AdsManagerScript::adsManagerScript.get();
}

} // namespace

// ---- Start-up ----

void MainMenu::awake() {
    engine::app_services().keep_screen_awake(true);
    engine::AudioListener::set_pause(false);
    // Time scale belongs to the runtime and not to this scene. A scene left while time was frozen
    // would otherwise stop the menu's timed waits and the loading bar, which run on scaled time.
    runtime().set_time_scale(1.0f);
    // This is the score of a fresh save. It must be set before showroom_start, which replaces it
    // with the stored score or, when that is 0, stores this one.
    gameScore = 999999;
    CurrentPanel(0);
    settings_start_quality_sensitivity_modes();
    currentLevelNumber = Prefs::get_int(Prefs::kCurrentLevelNumber);
    // Levels are unlocked up to and including the stored number: 0 opens level 0 alone, 2 opens
    // levels 0, 1 and 2. Levels above it keep the lock they were set up with.
    const int unlocked = Prefs::get_int(Prefs::kCurrentLevelUnlocked);
    for (int i = 0; i < static_cast<int>(levelSetting.size()); ++i)
        if (i <= unlocked) levelSetting[i].locked = false;
    settings_start_control_default();
    // Vehicle 0 is owned from the first run. This has to come before showroom_start, which reads
    // the key and loads or stores the score only when it meets an owned vehicle.
    Prefs::set_int(Prefs::key(Prefs::kBoughtVehicle, 0), 1);
    settings_start_sound();
    showroom_start();
}

void MainMenu::start() {
    mark_panels();
    // ResetIAS first runs 5 seconds after the start and then every 8 seconds, while startAd runs
    // once after 3 seconds.
    invoke_repeating(&MainMenu::ResetIAS, 5.0f, 8.0f);
    invoke(&MainMenu::startAd, 3.0f);
}

void MainMenu::mark_panels() {
    // Every panel takes the keyboard and the gamepad while it is up. Back leaves the showroom, the level list
    // and the settings for the title, closes the quit dialog and the score notice, waits out the loading
    // screens, and on the title itself is left to update(), which opens the quit dialog.
    auto mark = [](const engine::Ref<engine::GameObject>& panel, std::function<void()> back) {
        // A panel that is not assigned gives null and is left unmarked. The quit dialog below
        // relies on this: its block runs only when ExitPanel exists.
        engine::GameObject* g = panel.get();
        if (!g) return static_cast<engine::Modal*>(nullptr);
        engine::Modal& m = engine::ui::mark_modal(*g);
        m.on_back = std::move(back);
        return &m;
    };
    mark(menuPanels.MainMenu, nullptr);
    mark(menuPanels.SelectVehicle, [this] { CurrentPanel(0); });
    mark(menuPanels.SelectLevel, [this] { CurrentPanel(0); });
    mark(menuPanels.Settings, [this] {
        SettingActive(false);
        CurrentPanel(0);
    });
    mark(menuPanels.EnoughMoney, [this] { set_active(menuPanels.EnoughMoney, false); });
    // The button is looked up by its object name under the panel. If it is renamed, the dialog
    // still works but gets no first selectable.
    if (engine::Modal* exit = mark(ExitPanel, [this] { NO_Button(); }))
        if (engine::Transform* no = ExitPanel->transform().find("NO_Button"))
            exit->first = no->game_object().get_component<engine::Selectable>();
    mark(menuGUI.loading, [] {});
    mark(menuGUI.LoadingAdvert, [] {});
}

void MainMenu::startAd() {
    set_active(AdmanagerObject, true);
}

void MainMenu::ResetIAS() {
    if (IAS_Manager* promo = IAS_Manager::Instance.get()) {
        promo->ResetMainBanners();
        promo->ResetBackscreenBanners();
    }
}

// ---- Panels, dialogs, links ----

void MainMenu::CurrentPanel(int current) {
    activePanel = static_cast<Panels>(current);
    const int stored = Prefs::get_int(Prefs::kCurrentVehicle);
    // Browsing can leave an unowned vehicle on show. Any panel change goes back to the stored one:
    // with vehicle 1 stored and vehicle 3 on show unbought, vehicle 1 returns.
    if (currentVehicleNumber != stored) {
        currentVehicleNumber = stored;
        show_vehicle();
    }
    switch (current) {
    // Value 3 matches none of the three tests, so it hides all three panels. The settings panel
    // itself is switched by SettingActive. Other values change no panel but are still kept in
    // activePanel.
    case 0:
    case 1:
    case 2:
    case 3:
        set_active(menuPanels.MainMenu, current == 0);
        set_active(menuPanels.SelectVehicle, current == 1);
        set_active(menuPanels.SelectLevel, current == 2);
        break;
    default:
        break;
    }
    if (current == 0 && menuGUI.wheelColor.get()) set_active(menuGUI.wheelColor, true);
}

void MainMenu::ClickExitButton() {
    set_active(ExitPanel, true);
}
void MainMenu::NO_Button() {
    set_active(ExitPanel, false);
}
void MainMenu::Quit_Button() {
    engine::app_services().quit();
}
void MainMenu::RateUs() {
    StorePages::open_app_page(BundleIDString);
}
void MainMenu::MoreGames() {
    StorePages::open_developer_page("Velbrook");
}

// ---- Level start ----

void MainMenu::StartGame() {
    ShowLoading_Advert();
    // The flag stays set from the first press on, so a second press cannot start a second load.
    // LoadLevelAsync clears it only when it gives up and stays in the menu.
    if (startingGame) return;
    if (engine::Animator* fade = FadeBackGround.get()) fade->set_bool("FadeOut", true);
    // The level starts in steps: 1.5 seconds for the fade, then the loading screen, then 0.4
    // seconds in LoadLevelAsync before the scene is requested. From there update() fills the bar
    // and lets the scene in.
    start_sequence(LoadLevelGame(1.5f));
    startingGame = true;
}

void MainMenu::ShowLoading_Advert() {
    AdsManagerScript* m = ads();
    if (m && m->is_adLoaded()) start_sequence(LoadingAdvertPanel());
}

engine::Sequence MainMenu::LoadingAdvertPanel() {
    set_active(menuGUI.LoadingAdvert, true);
    co_await engine::wait_seconds(3.0f);
    // The manager is fetched again after the wait, since a pointer taken 3 seconds earlier may no
    // longer be valid.
    if (AdsManagerScript* m = ads()) m->ShowInterstitialAd();
    co_await engine::wait_seconds(0.2f);
    set_active(menuGUI.LoadingAdvert, false);
}

engine::Sequence MainMenu::LoadLevelGame(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    set_active(menuGUI.loading, true);
    start_sequence(LoadLevelAsync());
}

void MainMenu::currentLevel(int current) {
    // An index outside the list or a locked level is ignored without a message, and the level
    // chosen before stays selected.
    if (current < 0 || current >= static_cast<int>(levelSetting.size())) return;
    if (levelSetting[static_cast<std::size_t>(current)].locked) return;
    currentLevelNumber = current;
    engine::log("Level " + std::to_string(current) + " selected");
}

engine::Sequence MainMenu::LoadLevelAsync() {
    co_await engine::wait_seconds(0.4f);
    // Scene 0 is the menu, so levels are shifted by one: level 0 is scene 1, level 4 is scene 5.
    int index = currentLevelNumber + 1;
    if (!runtime().has_scene(index)) {
        // A stored level number that names no level of this build starts the first district instead of
        // leaving the loading screen up for ever.
        engine::log("No level " + std::to_string(currentLevelNumber) + " in this build (scene " +
                    std::to_string(index) + "); starting level 0");
        // The number is changed along with the index because it is stored below, so the bad value
        // in the save is replaced by 0 as well.
        currentLevelNumber = 0;
        index = 1;
        if (!runtime().has_scene(index)) {
            engine::log("No level 0 in this build either; staying in the menu");
            // Giving up undoes what StartGame and LoadLevelGame did: the loading screen goes, the
            // fade is taken back and the flag is cleared, so the start button works again.
            set_active(menuGUI.loading, false);
            if (engine::Animator* fade = FadeBackGround.get()) fade->set_bool("FadeOut", false);
            startingGame = false;
            co_return;
        }
    }
    // The district last started: the menu offers it again next time.
    Prefs::set_int(Prefs::kCurrentLevelNumber, currentLevelNumber);
    sceneLoadingOperation = runtime().load_scene_async(index);
    // The loaded scene is held back until update() sees the bar pass the real progress.
    sceneLoadingOperation->allow_scene_activation = false;
    // This loop only adds up the loading time. It neither moves the bar nor releases the scene.
    while (!(sceneLoadingOperation->is_done() && sceneLoadingOperation->progress() >= 0.9f)) {
        menuLoadTime += runtime().time().delta_time;
        co_await engine::next_frame();
    }
}

// ---- Every frame ----

void MainMenu::update() {
    engine::Input& in = runtime().input();
    if (runtime().bindings().down(in, engine::Action::Back))
        set_active(ExitPanel, !active_in_hierarchy(ExitPanel));

    // The operation is null until LoadLevelAsync has requested a scene, so the bar stands still
    // during the fade.
    if (sceneLoadingOperation) {
        if (engine::Image* bar = menuGUI.loadingBar.get()) {
            const float progress = sceneLoadingOperation->progress();
            // The bar grows by at most 0.5 a second towards a point 0.2 ahead of the real
            // progress, so it can overtake it. With progress at 0.5 the target is 0.7, and an
            // empty bar needs one second to reach 0.5.
            bar->fill_amount =
                engine::move_towards(bar->fill_amount, progress + 0.2f, runtime().time().delta_time * 0.5f);
            // This is the one place that sets the permission to true, so loadingBar must be
            // assigned for a level to open.
            if (bar->fill_amount > progress) sceneLoadingOperation->allow_scene_activation = true;
        }
    }
    showroom_frame();
}

// ---- Showroom ----

void MainMenu::show_vehicle() {
    // The pointer aims into vehicleSetting, so the list must not be resized while it is in use. It
    // stays null when the current number matches no entry, and showroom_frame then skips the
    // vehicle part.
    currentVehicle = nullptr;
    for (int i = 0; i < static_cast<int>(vehicleSetting.size()); ++i) {
        const bool shown = i == currentVehicleNumber;
        set_active(vehicleSetting[i].vehicle, shown);
        if (shown) currentVehicle = &vehicleSetting[i];
    }
}

void MainMenu::showroom_start() {
    currentVehicleNumber = Prefs::get_int(Prefs::kCurrentVehicle);
    const int count = static_cast<int>(vehicleSetting.size());
    // A stored number outside the list would leave the showroom empty, so it falls back to vehicle
    // 0. With no vehicles at all the number is left alone, and the methods that index the list
    // check it themselves.
    if (count > 0 && (currentVehicleNumber < 0 || currentVehicleNumber >= count)) {
        engine::log("Stored CurrentVehicle " + std::to_string(currentVehicleNumber) + " is not one of the " +
                    std::to_string(count) + " showroom vehicles; showing vehicle 0");
        currentVehicleNumber = 0;
    }
    for (int i = 0; i < count; ++i) {
        VehicleSetting& v = vehicleSetting[i];
        // A colour with all four parts at zero counts as none saved and gives white wheels. A
        // saved opaque black has alpha 1 and so stays black.
        const engine::Color wheels = Prefs::GetColor(Prefs::key(Prefs::kVehicleWheelsColor, i));
        if (v.ringMat)
            v.ringMat->set_color("_DiffuseColor",
                                 wheels == engine::Color(0, 0, 0, 0) ? engine::Color::white() : wheels);
        if (Prefs::get_int(Prefs::key(Prefs::kBoughtVehicle, i)) == 1) {
            v.Bought = true;
            // A stored score of 0 means that none was saved yet, so the starting score from
            // awake() is written instead. BuyVehicle never stores 0 for this reason.
            const int stored = Prefs::get_int(Prefs::kGameScore);
            if (stored != 0)
                gameScore = stored;
            else
                Prefs::set_int(Prefs::kGameScore, gameScore);
        }
    }
    show_vehicle();
}

void MainMenu::NextVehicle() {
    // Hiding the wheel picker also ends wheel colouring, since ActiveCurrentColor goes by the
    // picker's visibility. CurrentPanel(0) shows it again.
    if (menuGUI.wheelColor.get()) set_active(menuGUI.wheelColor, false);
    const int count = static_cast<int>(vehicleSetting.size());
    // Wrapping over a count of zero has no meaning, so an empty list ends here.
    if (count == 0) return;
    // The number wraps past the end: with 5 vehicles, 4 + 1 = 5 becomes 0.
    currentVehicleNumber = static_cast<int>(
        engine::repeat(static_cast<float>(currentVehicleNumber + 1), static_cast<float>(count)));
    show_vehicle();
}

void MainMenu::PreviousVehicle() {
    if (menuGUI.wheelColor.get()) set_active(menuGUI.wheelColor, false);
    const int count = static_cast<int>(vehicleSetting.size());
    if (count == 0) return;
    // Stepping back from 0 gives -1, which repeat turns into the last vehicle, 4 of 5. The %
    // operator would leave it at -1.
    currentVehicleNumber = static_cast<int>(
        engine::repeat(static_cast<float>(currentVehicleNumber - 1), static_cast<float>(count)));
    show_vehicle();
}

void MainMenu::BuyVehicle() {
    if (currentVehicleNumber < 0 || currentVehicleNumber >= static_cast<int>(vehicleSetting.size())) return;
    VehicleSetting& v = vehicleSetting[currentVehicleNumber];
    // A score equal to the price is enough. An owned vehicle is turned away too, so it is never
    // charged twice.
    if (gameScore < v.price || v.Bought) {
        set_active(menuPanels.EnoughMoney, true);
        return;
    }
    Prefs::set_int(Prefs::key(Prefs::kBoughtVehicle, currentVehicleNumber), 1);
    const int left = gameScore - v.price;
    // The score never drops below 1, because showroom_start reads a stored 0 as a fresh save and
    // would hand out the full starting score. Paying 20000 out of 20000 therefore leaves 1.
    gameScore = left <= 1 ? 1 : left;
    Prefs::set_int(Prefs::kGameScore, gameScore);
    // From the next frame showroom_frame sees this flag, hides the buy button and stores the
    // vehicle as the current one.
    v.Bought = true;
}

// The image passed in becomes the wheel picker, and the smoke picker is hidden. Which of the two
// is visible is the only record of what a colour tap will paint, so they must not both be up.
void MainMenu::ActiveWheelColor(engine::Image& activeImage) {
    randomColorActive = false;
    activeImage.game_object().set_active(true);
    menuGUI.wheelColor = &activeImage;
    set_active(menuGUI.smokeColor, false);
}

void MainMenu::ActiveSmokeColor(engine::Image& activeImage) {
    randomColorActive = false;
    activeImage.game_object().set_active(true);
    menuGUI.smokeColor = &activeImage;
    set_active(menuGUI.wheelColor, false);
}

void MainMenu::ActiveCurrentColor(engine::Image& activeImage) {
    mainColor = activeImage.color;
    if (currentVehicleNumber < 0 || currentVehicleNumber >= static_cast<int>(vehicleSetting.size())) return;
    VehicleSetting& v = vehicleSetting[currentVehicleNumber];
    // The visible picker decides the target, with wheels tested first. When neither is up, the tap
    // only changes mainColor and nothing is saved.
    if (active_self(menuGUI.wheelColor)) {
        if (v.ringMat) v.ringMat->set_color(mainColor);
        Prefs::SetColor(Prefs::key(Prefs::kVehicleWheelsColor, currentVehicleNumber), mainColor);
    } else if (active_self(menuGUI.smokeColor)) {
        // Smoke keeps a fixed alpha of 0.2 whatever the swatch's own alpha is, so it stays
        // see-through.
        const engine::Color smoke(mainColor.r, mainColor.g, mainColor.b, 0.2f);
        if (v.smokeMat) v.smokeMat->set_color("_TintColor", smoke);
        Prefs::SetColor(Prefs::key(Prefs::kVehicleSmokeColor, currentVehicleNumber), smoke);
    }
}

void MainMenu::RandomColor() {
    // Both pickers are hidden below, which would make showroom_frame switch the wheel smoke off.
    // This flag stops that, so the new smoke colour can still be seen.
    randomColorActive = true;
    set_active(menuGUI.wheelColor, false);
    set_active(menuGUI.smokeColor, false);
    if (currentVehicleNumber < 0 || currentVehicleNumber >= static_cast<int>(vehicleSetting.size())) return;
    VehicleSetting& v = vehicleSetting[currentVehicleNumber];
    engine::Random& rnd = runtime().random();
    const float r1 = rnd.range_float(0, 1.1f), g1 = rnd.range_float(0, 1.1f), b1 = rnd.range_float(0, 1.1f);
    if (v.ringMat) v.ringMat->set_color(engine::Color(r1, g1, b1, 1));
    const float r2 = rnd.range_float(0, 1.1f), g2 = rnd.range_float(0, 1.1f), b2 = rnd.range_float(0, 1.1f);
    if (v.smokeMat) v.smokeMat->set_color("_TintColor", engine::Color(r2, g2, b2, 0.2f));
    // The saved colour is read back from the material, so the save holds what the material really
    // has. A vehicle without the material saves nothing.
    if (v.ringMat)
        Prefs::SetColor(Prefs::key(Prefs::kVehicleWheelsColor, currentVehicleNumber), v.ringMat->color());
    if (v.smokeMat)
        Prefs::SetColor(Prefs::key(Prefs::kVehicleSmokeColor, currentVehicleNumber),
                        v.smokeMat->get_color("_TintColor"));
}

void MainMenu::OutCustomizeVehicle() {
    // With the flag cleared and the smoke picker hidden, showroom_frame turns the wheel smoke off
    // in the next frame.
    randomColorActive = false;
    set_active(menuGUI.wheelColor, false);
    set_active(menuGUI.smokeColor, false);
}

void MainMenu::showroom_frame() {
    if (currentVehicle) {
        if (!active_self(menuGUI.smokeColor) && !randomColorActive)
            set_active(currentVehicle->wheelSmokes, false);
    }
    set_text(menuGUI.GameScore, std::to_string(gameScore));
    if (currentVehicle) {
        if (currentVehicle->Bought) {
            set_active(menuGUI.buyNewVehicle, false);
            set_text(menuGUI.VehicleName, currentVehicle->name);
            set_text(menuGUI.VehiclePrice, "BOUGHT");
            // Showing an owned vehicle is what selects it; there is no separate confirm step. An
            // unowned one leaves the stored number alone, which lets CurrentPanel return to the
            // last owned vehicle.
            Prefs::set_int(Prefs::kCurrentVehicle, currentVehicleNumber);
        } else {
            // An unowned vehicle cannot be customised, so its button is hidden for as long as the
            // vehicle is on show.
            set_active(menuGUI.customizeVehicle, false);
            set_active(menuGUI.buyNewVehicle, true);
            set_text(menuGUI.VehicleName, currentVehicle->name);
            set_text(menuGUI.VehiclePrice, "COST: " + std::to_string(currentVehicle->price));
        }
    }
    orbit_camera(runtime().time().delta_time);
}

void MainMenu::orbit_camera(float t) {
    engine::Input& in = runtime().input();
    engine::Camera* cam = engine::Camera::main();
    if (in.touch_count() != 1 || activePanel == Panels::SelectLevel) {
        // x is the turn in degrees for this frame. Without a single finger on the screen, or in
        // the level list, it eases to a slow drift of 0.02 times the speed while the view widens
        // back to 60.
        x = engine::lerp(x, cameraRotateSpeed * 0.02f, t * 3.0f);
        if (cam) cam->field_of_view = engine::lerp(cam->field_of_view, 60.0f, t);
    } else {
        const engine::Touch& touch = in.get_touch(0);
        if (touch.phase == engine::TouchPhase::Moved) {
            // The drag is cut to 2 units either way, so a fast swipe cannot spin the camera. A
            // move of 5 counts as 2 and aims at twice the speed, 100 times the idle drift.
            x = engine::lerp(x, engine::clamp(touch.delta_position.x, -2.0f, 2.0f) * cameraRotateSpeed,
                             t * 3.0f);
            if (cam) {
                // The clamp brings the angle into 50 to 60 before it eases towards 50, so dragging
                // zooms in slowly and never beyond that limit.
                cam->field_of_view = engine::clamp(cam->field_of_view, 50.0f, 60.0f);
                cam->field_of_view = engine::lerp(cam->field_of_view, 50.0f, t);
            }
        }
    }
    engine::Transform* pivot = vehicleRoot.get();
    if (!pivot) return;
    const engine::Quat turn = engine::quat_from_euler({0.0f, x, 0.0f});
    engine::Transform& rig = transform();
    const engine::Vec3 centre = pivot->position();
    // The offset from the pivot and the rig's own rotation get the same turn, so distance, height
    // and framing stay the same. An offset of (0, 2, -5) turned by 180 degrees becomes (0, 2, 5).
    rig.set_position_and_rotation(centre + turn * (rig.position() - centre), turn * rig.rotation());
}

// ---- Settings ----

void MainMenu::settings_start_quality_sensitivity_modes() {
    // The setting is stored one higher than the engine's level, which leaves 0 free to mean never
    // set. The default 4 is therefore level 3.
    const int quality = Prefs::get_int(Prefs::kQualitySettings);
    if (quality != 0) {
        engine::app_services().set_quality_level(quality - 1);
    } else {
        Prefs::set_int(Prefs::kQualitySettings, 4);
        engine::app_services().set_quality_level(3);
    }
    const float sens = Prefs::get_float(Prefs::kSensitivity);
    // A stored 0 means no choice yet and becomes 1. The slider is set without notifying, so
    // showing the value does not count as a change by the player.
    if (engine::Slider* s = menuGUI.sensitivity.get())
        s->set_value_without_notify(sens != 0.0f ? sens : 1.0f);
    if (sens == 0.0f) Prefs::set_float(Prefs::kSensitivity, 1.0f);
    const std::string mode = Prefs::get_string(Prefs::kControlMode);
    if (mode.empty() || mode == "Buttons")
        set_toggle(menuGUI.ButtonMode, true);
    else if (mode == "Accel")
        set_toggle(menuGUI.AccelMode, true);
}

void MainMenu::settings_start_control_default() {
    const std::string mode = Prefs::get_string(Prefs::kControlMode);
    // The earlier settings step only shows Buttons for an empty mode; this one also stores it, so
    // later readers find a real value.
    if (mode.empty()) {
        Prefs::set_string(Prefs::kControlMode, "Buttons");
        set_toggle(menuGUI.ButtonMode, true);
    } else if (mode == "Buttons") {
        set_toggle(menuGUI.ButtonMode, true);
    } else if (mode == "Accel") {
        set_toggle(menuGUI.AccelMode, true);
    }
}

void MainMenu::settings_start_sound() {
    // The audio, music and vibration keys store 1 for off, so a fresh save, where they read 0,
    // starts with all three on.
    const bool sound_on = Prefs::get_int(Prefs::kAudioActive) == 0;
    if (engine::Toggle* t = menuGUI.audio.get()) t->set_is_on_without_notify(sound_on);
    engine::AudioListener::set_volume(sound_on ? 1.0f : 0.0f);
    const bool music_on = Prefs::get_int(Prefs::kMusicActive) == 0;
    if (engine::Toggle* t = menuGUI.music.get()) t->set_is_on_without_notify(music_on);
    if (engine::AudioSource* m = menuMusic.get()) m->mute = !music_on;
    // The vibration switch shows what is stored, as its neighbours do (the levels read the same key).
    if (engine::Toggle* t = menuGUI.vibrateToggle.get())
        t->set_is_on_without_notify(Prefs::get_int(Prefs::kVibrationActive) == 0);
}

void MainMenu::SettingActive(bool on) {
    set_active(menuPanels.Settings, on);
}

void MainMenu::QualitySetting(int quality) {
    // The value counts from 1, as in the save: 1 selects level 0 and 4 selects level 3.
    engine::app_services().set_quality_level(quality - 1);
    Prefs::set_int(Prefs::kQualitySettings, quality);
}

void MainMenu::EditSensitivity() {
    if (engine::Slider* s = menuGUI.sensitivity.get()) Prefs::set_float(Prefs::kSensitivity, s->value());
}

void MainMenu::ControlModeButtons(engine::Toggle& value) {
    // Only a switch that is now on writes the mode. One being turned off must not overwrite the
    // choice just made with the other.
    if (value.is_on()) Prefs::set_string(Prefs::kControlMode, "Buttons");
}

void MainMenu::ControlModeAccel(engine::Toggle& value) {
    if (value.is_on()) Prefs::set_string(Prefs::kControlMode, "Accel");
}

void MainMenu::DisableAudioButton(engine::Toggle& toggle) {
    engine::AudioListener::set_volume(toggle.is_on() ? 1.0f : 0.0f);
    Prefs::set_int(Prefs::kAudioActive, toggle.is_on() ? 0 : 1);
}

void MainMenu::DisableMusicButton(engine::Toggle& toggle) {
    if (engine::AudioSource* m = menuMusic.get()) m->mute = !toggle.is_on();
    Prefs::set_int(Prefs::kMusicActive, toggle.is_on() ? 0 : 1);
}

void MainMenu::DisableVibration(engine::Toggle& toggle) {
    Prefs::set_int(Prefs::kVibrationActive, toggle.is_on() ? 0 : 1);
}

// Loading outside a frame replaces the scene at once, this menu with it: what comes after the load works on
// copies, never on `this`.
void MainMenu::EraseSave() {
    // The save has to be cleared before the load, because the new menu's awake() reads it and
    // writes the defaults back: vehicle 0 owned, the starting score, quality 4 and Buttons.
    Prefs::delete_all();
    currentVehicleNumber = 0;
    // Clearing the save does not touch colours already set on materials, so these are put back to
    // grey by hand after the load.
    const auto materials = allRestMaterials;
    engine::Runtime& rt = runtime();
    rt.load_scene(0);
    for (const auto& m : materials)
        if (m) m->set_color(engine::Color(0.7f, 0.7f, 0.7f, 1.0f));
}

} // namespace game
