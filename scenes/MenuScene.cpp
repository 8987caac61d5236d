// The menu scene (build index 0): a small lit garage with the showroom stand and its five vehicles, the
// orbiting camera rig that carries the menu controller, and the title, showroom, level, settings, quit,
// loading and advert panels, every control named after the operation it calls.
#include "scenes/MenuScene.h"
#include "scenes/VehicleRoster.h"

#include "engine/audio/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/ads/AdsManagerScript.h"
#include "game/gameplay/SoundBank.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuBehaviours.h"
#include "scenes/Builders.h"
#include "scenes/VehicleLooks.h"

#include <string>

namespace scenes {

using namespace engine;

namespace {

constexpr float W = UiRect::kReferenceWidth;
constexpr float H = UiRect::kReferenceHeight;

const Color kPanel(0.05f, 0.07f, 0.12f, 0.88f);
const Color kAccent(0.80f, 0.16f, 0.10f, 0.95f);
const Color kGood(0.15f, 0.55f, 0.25f, 0.95f);

struct ShowroomModel {
    const char* name;
    int price;
    Color body;
    Color stripe;
    Vec3 size; // body box
    bool tall_cab;
    bool ladder;
    bool light_bar;
};

// The five vehicles of the stand; vehicle 0 is always owned.
const ShowroomModel kModels[] = {
    {"Fire Engine",
     0,
     Color(0.78f, 0.08f, 0.06f, 1),
     Color(0.95f, 0.85f, 0.2f, 1),
     {2.5f, 1.6f, 7.0f},
     true,
     true,
     true},
    {"Police Interceptor",
     20000,
     Color(0.08f, 0.12f, 0.35f, 1),
     Color(0.95f, 0.95f, 0.95f, 1),
     {2.0f, 0.9f, 4.6f},
     false,
     false,
     true},
    {"Ambulance",
     30000,
     Color(0.95f, 0.95f, 0.92f, 1),
     Color(0.85f, 0.1f, 0.1f, 1),
     {2.2f, 1.7f, 5.4f},
     true,
     false,
     true},
    {"Rapid Response Coupe",
     45000,
     Color(0.95f, 0.55f, 0.08f, 1),
     Color(0.15f, 0.15f, 0.15f, 1),
     {2.1f, 1.0f, 5.0f},
     false,
     false,
     true},
    {"Rescue Van",
     80000,
     Color(0.95f, 0.55f, 0.08f, 1),
     Color(0.85f, 0.1f, 0.1f, 1),
     {2.1f, 2.0f, 5.2f},
     false,
     false,
     false},
};

// Every part named `name` below `root` takes `mat`.
void paint_parts(Transform& root, const std::string& name, const std::shared_ptr<Material>& mat) {
    for (Transform* child : root.children()) {
        if (child->game_object().name() == name)
            if (auto* shape = child->game_object().get_component<Shape>()) shape->material = mat;
        paint_parts(*child, name, mat);
    }
}

// A showroom model, dressed like the city's vehicles (body, cab, glass, lights, rolling wheels), with rims of
// its own that the paint controls colour.
GameObject& build_model(Scene& s, int i, const ShowroomModel& m, game::VehicleSetting& v, Transform& stand,
                        const CityLooks& looks) {
    GameObject& root = s.create("ShowroomVehicle" + std::to_string(i), &stand);
    Transform& t = root.transform();
    v.ringMat = Material::make(std::string(m.name) + " Rims", Color(0.85f, 0.85f, 0.88f, 1));
    v.smokeMat = Material::make(std::string(m.name) + " Smoke", Color(0.8f, 0.8f, 0.8f, 0.2f));
    v.smokeMat->set_color("_TintColor", Color(0.8f, 0.8f, 0.8f, 0.2f));
    const float top = 0.3f; // the stand's top, above its centre
    const GarageVehicle kinds[] = {GarageVehicle::FireEngine, GarageVehicle::Police, GarageVehicle::Ambulance,
                                   GarageVehicle::Sports};
    const kit::VehicleTuning tunings[] = {kit::VehicleTuning::fire_engine(), kit::VehicleTuning::police_car(),
                                          kit::VehicleTuning::ambulance(), kit::VehicleTuning::sports_car()};
    Vec3 size = m.size;
    if (i < 4) {
        t.set_local_position({0, top + tunings[i].ride_height(), 0});
        size = tunings[i].body_size;
        dress_garage_vehicle(s, root, kinds[i], tunings[i], looks);
    } else {
        t.set_local_position({0, top, 0});
        dress_traffic_vehicle(s, root, TrafficKind::Van, m.size, make_look("Rescue Orange", m.body), looks);
    }
    paint_parts(t, "Hub", v.ringMat);
    const Vec3 b = size;
    // Tyre smoke shown while the smoke colour is being picked.
    GameObject& smoke = s.create("WheelSmoke", &t);
    smoke.transform().set_local_position({0, 0.1f, -b.z * 0.35f});
    smoke.transform().set_local_euler_angles({-60, 180, 0});
    auto& ps = smoke.add_component<ParticleSystem>();
    ps.look = ParticleSystem::Look::Smoke;
    ps.emission_rate = 40.0f;
    ps.lifetime = 1.6f;
    ps.start_speed = 1.5f;
    ps.spread_degrees = 35.0f;
    ps.start_size = 0.6f;
    ps.end_size_scale = 3.0f;
    ps.set_max_particles(120);
    smoke.add_component<game::SmokeTint>().material = v.smokeMat;
    smoke.set_active(false);
    root.add_component<game::RimPaint>().material = v.ringMat;
    v.wheelSmokes = &smoke;
    v.vehicle = &root;
    return root;
}

void build_garage(Scene& s) {
    auto floor = Material::make("GarageFloor", Color(0.28f, 0.29f, 0.31f, 1));
    auto wall = Material::make("GarageWall", Color(0.55f, 0.57f, 0.60f, 1));
    auto stripe = Material::make("GarageStripe", Color(0.95f, 0.75f, 0.1f, 1));
    auto lamp = Material::make("GarageLamp", Color(1, 1, 0.95f, 1));
    lamp->set_color(Material::kEmissionColor, Color(1, 0.97f, 0.9f, 2.0f));
    lamp->surface = Material::Surface::Unlit;
    make_box(s, "GarageFloor", {0, -0.05f, 0}, {40, 0.1f, 40}, floor, false);
    make_box(s, "GarageBackWall", {0, 5, -14}, {40, 10, 0.4f}, wall, false);
    make_box(s, "GarageLeftWall", {-16, 5, 0}, {0.4f, 10, 40}, wall, false);
    make_box(s, "GarageRightWall", {16, 5, 0}, {0.4f, 10, 40}, wall, false);
    for (int i = -3; i <= 3; ++i)
        make_box(s, "FloorStripe", {i * 4.0f, 0.01f, 8}, {0.25f, 0.02f, 3}, stripe, false);
    for (float x : {-8.0f, 0.0f, 8.0f}) {
        make_box(s, "CeilingLamp", {x, 9.6f, -2}, {3.0f, 0.15f, 0.6f}, lamp, false);
        GameObject& l = s.create("GarageLight");
        l.transform().set_position({x, 8.5f, 0});
        auto& light = l.add_component<Light>(Light::Type::Point, Color(1, 0.95f, 0.85f, 1), 1.4f);
        light.range = 18.0f;
    }
    GameObject& sun = s.create("GarageSun");
    sun.transform().set_euler_angles({55, -30, 0});
    sun.add_component<Light>(Light::Type::Directional, Color(1, 0.96f, 0.9f, 1), 0.9f);
}

Toggle& make_toggle(Scene& s, const std::string& name, const std::string& label, float x, float y,
                    Transform* parent, int group = -1) {
    GameObject& g = make_panel(s, name, x, y, 300, 46, Color(0.12f, 0.14f, 0.2f, 0.95f), parent);
    auto& t = g.add_component<Toggle>();
    t.group = group;
    GameObject& tick = make_panel(s, name + "_Check", x + 8, y + 8, 30, 30, kGood, &g.transform());
    tick.add_component<game::ToggleCheck>().toggle = &t;
    GameObject& text = make_text(s, name + "_Label", label, x + 50, y, 250, 46, 22, &g.transform());
    text.get_component<Text>()->align = Text::Align::Left;
    return t;
}

} // namespace

void build_menu_scene(Scene& s) {
    build_garage(s);

    // The stand turns slowly under the models; the camera rig orbits it with the menu controller.
    auto stand_mat = Material::make("Stand", Color(0.18f, 0.19f, 0.22f, 1));
    auto stand_ring = Material::make("StandRing", Color(0.9f, 0.2f, 0.1f, 1));
    stand_ring->set_color(Material::kEmissionColor, Color(1, 0.25f, 0.1f, 0.8f));
    GameObject& stand = s.create("vehicleRoot");
    stand.add_component<Shape>(Shape::Kind::Cylinder, Vec3(9, 0.6f, 9), stand_mat);
    stand.transform().set_position({0, 0.3f, 0});
    make_box(s, "StandRing", {0, 0.61f, 0}, {9.2f, 0.04f, 9.2f}, stand_ring, false, &stand.transform())
        .get_component<Shape>()
        ->kind = Shape::Kind::Cylinder;

    GameObject& rig = s.create("MenuCameraRig");
    rig.transform().set_position({0, 0, 0});
    GameObject& cam_obj = s.create("MenuCamera", &rig.transform());
    cam_obj.set_tag("MainCamera");
    cam_obj.transform().set_local_position({7.5f, 3.6f, 8.5f});
    cam_obj.transform().look_at(Vec3(0, 1.4f, 0));
    auto& cam = cam_obj.add_component<Camera>();
    cam.clear_color = Color(0.08f, 0.09f, 0.12f, 1);
    auto& menu = rig.add_component<game::MainMenu>();
    menu.vehicleRoot = &stand.transform();
    menu.BundleIDString = "com.Velbrook.SirenCity";

    const CityLooks looks = CityLooks::make();
    for (int i = 0; i < 5; ++i) {
        menu.vehicleSetting.emplace_back();
        game::VehicleSetting& v = menu.vehicleSetting.back();
        // Names and prices come from the roster the city's garage shares.
        v.name = kRoster[static_cast<std::size_t>(i)].name;
        v.price = kRoster[static_cast<std::size_t>(i)].score_price;
        build_model(s, i, kModels[i], v, stand.transform(), looks);
        menu.allRestMaterials.push_back(v.ringMat);
    }

    GameObject& music_obj = s.create("menuMusic");
    auto& music = music_obj.add_component<AudioSource>(game::sound_bank().music);
    music.spatial = false; // heard the same wherever the camera orbits
    music.loop = true;
    music.volume = 0.18f;
    music.ignore_listener_pause = true;
    menu.menuMusic = &music;

    // --- UI ------------------------------------------------------------------------------------------------
    game::MainMenu* m = &menu;
    GameObject& score_bar = make_panel(s, "ScoreBar", W - 330, 16, 310, 50, kPanel);
    make_text(s, "ScoreLabel", "SCORE", W - 320, 16, 100, 50, 20, &score_bar.transform(),
              Color(0.7f, 0.75f, 0.8f, 1));
    GameObject& score = make_text(s, "GameScore", "0", W - 220, 16, 190, 50, 30, &score_bar.transform());
    score.get_component<Text>()->align = Text::Align::Right;
    menu.menuGUI.GameScore = score.get_component<Text>();

    // Title panel.
    GameObject& title = make_panel(s, "MainMenu", 40, 120, 380, 520, kPanel);
    Transform* tt = &title.transform();
    make_text(s, "Title", "SIREN CITY", 40, 140, 380, 80, 54, tt, Color(1, 0.35f, 0.2f, 1));
    make_text(s, "Subtitle", "Fire & Rescue", 40, 210, 380, 40, 24, tt, Color(0.8f, 0.85f, 0.9f, 1));
    make_button(
        s, "PlayButton", "PLAY", 80, 280, 300, 64, [m] { m->CurrentPanel(2); }, tt, kAccent);
    make_button(
        s, "GarageButton", "SHOWROOM", 80, 356, 300, 56, [m] { m->CurrentPanel(1); }, tt);
    make_button(
        s, "SettingsButton", "SETTINGS", 80, 424, 300, 56,
        [m] {
            m->CurrentPanel(3);
            m->SettingActive(true);
        },
        tt);
    make_button(
        s, "RateUs", "RATE US", 80, 492, 145, 50, [m] { m->RateUs(); }, tt);
    make_button(
        s, "MoreGames", "MORE GAMES", 235, 492, 145, 50, [m] { m->MoreGames(); }, tt);
    make_button(
        s, "ClickExitButton", "QUIT", 80, 560, 300, 50, [m] { m->ClickExitButton(); }, tt,
        Color(0.3f, 0.3f, 0.34f, 0.95f));
    menu.menuPanels.MainMenu = &title;

    // Showroom panel.
    GameObject& shop = make_panel(s, "SelectVehicle", 0, 0, 0, 0, Color::clear());
    Transform* st = &shop.transform();
    GameObject& info = make_panel(s, "VehicleInfo", W / 2 - 260, H - 240, 520, 110, kPanel, st);
    menu.menuGUI.VehicleName =
        make_text(s, "VehicleName", "", W / 2 - 260, H - 236, 520, 50, 34, &info.transform())
            .get_component<Text>();
    menu.menuGUI.VehiclePrice = make_text(s, "VehiclePrice", "", W / 2 - 260, H - 186, 520, 40, 26,
                                          &info.transform(), Color(1, 0.85f, 0.3f, 1))
                                    .get_component<Text>();
    make_button(
        s, "PreviousVehicle", "<", W / 2 - 340, H - 230, 70, 90, [m] { m->PreviousVehicle(); }, st);
    make_button(
        s, "NextVehicle", ">", W / 2 + 270, H - 230, 70, 90, [m] { m->NextVehicle(); }, st);
    GameObject& buy = make_button(
        s, "BuyVehicle", "BUY", W / 2 - 110, H - 120, 220, 56, [m] { m->BuyVehicle(); }, st, kGood);
    menu.menuGUI.buyNewVehicle = &buy;
    make_button(
        s, "ShowroomBack", "BACK", 30, H - 80, 160, 56, [m] { m->CurrentPanel(0); }, st,
        Color(0.3f, 0.3f, 0.34f, 0.95f));
    make_button(
        s, "ShowroomPlay", "PLAY", W - 190, H - 80, 160, 56, [m] { m->CurrentPanel(2); }, st, kAccent);

    // Paint controls: pick the part, then a swatch, or let chance choose.
    GameObject& paint = make_panel(s, "customizeVehicle", 30, 110, 250, 420, kPanel, st);
    Transform* pt = &paint.transform();
    make_text(s, "PaintTitle", "PAINT", 30, 114, 250, 40, 26, pt);
    GameObject& wheel_marker = make_panel(s, "WheelMarker", 40, 160, 10, 44, kAccent, pt);
    GameObject& smoke_marker = make_panel(s, "SmokeMarker", 40, 214, 10, 44, kAccent, pt);
    smoke_marker.set_active(false);
    Image* wheel_img = wheel_marker.get_component<Image>();
    Image* smoke_img = smoke_marker.get_component<Image>();
    make_button(
        s, "ActiveWheelColor", "Wheel rims", 56, 160, 214, 44,
        [m, wheel_img] { m->ActiveWheelColor(*wheel_img); }, pt);
    make_button(
        s, "ActiveSmokeColor", "Tyre smoke", 56, 214, 214, 44,
        [m, smoke_img] {
            m->ActiveSmokeColor(*smoke_img);
            if (m->currentVehicle) m->currentVehicle->wheelSmokes->set_active(true);
        },
        pt);
    const Color swatches[] = {Color(0.9f, 0.1f, 0.1f, 1),    Color(0.1f, 0.4f, 0.95f, 1),
                              Color(0.1f, 0.8f, 0.2f, 1),    Color(0.98f, 0.85f, 0.1f, 1),
                              Color(0.95f, 0.95f, 0.95f, 1), Color(0.1f, 0.1f, 0.1f, 1),
                              Color(0.7f, 0.2f, 0.9f, 1),    Color(1.0f, 0.5f, 0.05f, 1)};
    for (int i = 0; i < 8; ++i) {
        const float sx = 44 + (i % 4) * 58.0f, sy = 276 + (i / 4) * 58.0f;
        GameObject& sw = make_panel(s, "Swatch" + std::to_string(i), sx, sy, 48, 48, swatches[i], pt);
        Image* img = sw.get_component<Image>();
        sw.add_component<Button>().add_listener([m, img] { m->ActiveCurrentColor(*img); });
    }
    make_button(
        s, "RandomColor", "Surprise me", 44, 400, 222, 48, [m] { m->RandomColor(); }, pt);
    make_button(
        s, "OutCustomizeVehicle", "Done", 44, 460, 222, 48, [m] { m->OutCustomizeVehicle(); }, pt,
        Color(0.3f, 0.3f, 0.34f, 0.95f));
    menu.menuGUI.wheelColor = wheel_img;
    menu.menuGUI.smokeColor = smoke_img;
    menu.menuGUI.customizeVehicle = &paint;
    shop.add_component<game::PaintControlView>().menu = &menu;
    shop.set_active(false);
    menu.menuPanels.SelectVehicle = &shop;

    GameObject& poor =
        make_panel(s, "EnoughMoney", W / 2 - 260, 250, 520, 200, Color(0.45f, 0.08f, 0.08f, 0.96f));
    make_text(s, "EnoughMoneyText", "Not enough score for this vehicle.\nWin story missions to earn more!",
              W / 2 - 250, 270, 500, 100, 24, &poor.transform());
    GameObject* poor_ptr = &poor;
    make_button(
        s, "EnoughMoneyOK", "OK", W / 2 - 80, 380, 160, 52, [poor_ptr] { poor_ptr->set_active(false); },
        &poor.transform());
    poor.set_active(false);
    menu.menuPanels.EnoughMoney = &poor;

    // Level list.
    GameObject& levels = make_panel(s, "SelectLevel", W / 2 - 420, 120, 840, 460, kPanel);
    Transform* lt = &levels.transform();
    make_text(s, "SelectLevelTitle", "CHOOSE A DISTRICT", W / 2 - 420, 130, 840, 60, 36, lt);
    const char* names[] = {"Harbour City", "Old Town", "Industrial Park", "Hill Suburbs", "Airport"};
    for (int i = 0; i < 5; ++i) {
        const float lx = W / 2 - 400 + i * 160.0f;
        GameObject& entry = make_button(
            s, "Level" + std::to_string(i + 1), names[i], lx, 210, 150, 200, [m, i] { m->currentLevel(i); },
            lt);
        GameObject& lock = make_panel(s, "Lock" + std::to_string(i + 1), lx, 210, 150, 200,
                                      Color(0, 0, 0, 0.65f), &entry.transform());
        make_text(s, "LockText" + std::to_string(i + 1), "LOCKED", lx, 330, 150, 40, 22, &lock.transform(),
                  Color(1, 0.8f, 0.3f, 1));
        game::LevelSetting level;
        level.panel = &entry;
        level.lockImage = lock.get_component<Image>();
        menu.levelSetting.push_back(level);
    }
    make_button(
        s, "StartGame", "START", W / 2 - 130, 440, 260, 70, [m] { m->StartGame(); }, lt, kAccent);
    make_button(
        s, "LevelBack", "BACK", W / 2 - 400, 452, 160, 50, [m] { m->CurrentPanel(0); }, lt,
        Color(0.3f, 0.3f, 0.34f, 0.95f));
    levels.add_component<game::LevelListView>().menu = &menu;
    levels.set_active(false);
    menu.menuPanels.SelectLevel = &levels;

    // Settings.
    GameObject& settings = make_panel(s, "Settings", W / 2 - 360, 90, 720, 560, kPanel);
    Transform* sp = &settings.transform();
    make_text(s, "SettingsTitle", "SETTINGS", W / 2 - 360, 96, 720, 56, 36, sp);
    make_text(s, "QualityLabel", "Graphics", W / 2 - 340, 160, 160, 44, 22, sp).get_component<Text>()->align =
        Text::Align::Left;
    const char* qualities[] = {"Lowest", "Low", "Medium", "High", "Higher", "Best"};
    for (int q = 1; q <= 6; ++q) {
        GameObject& b = make_button(
            s, "QualitySetting" + std::to_string(q), qualities[q - 1], W / 2 - 180 + (q - 1) * 88.0f, 160, 82,
            44, [m, q] { m->QualitySetting(q); }, sp);
        b.add_component<game::QualityButtonView>().level = q;
    }
    make_text(s, "SensitivityLabel", "Steering", W / 2 - 340, 220, 160, 44, 22, sp)
        .get_component<Text>()
        ->align = Text::Align::Left;
    GameObject& slider_obj =
        make_panel(s, "EditSensitivity", W / 2 - 180, 228, 520, 28, Color(0.2f, 0.22f, 0.3f, 1), sp);
    auto& slider = slider_obj.add_component<Slider>();
    slider.min_value = 0.2f;
    slider.max_value = 2.0f;
    slider.add_listener([m](float) { m->EditSensitivity(); });
    GameObject& fill = make_panel(s, "EditSensitivity_Fill", W / 2 - 180, 228, 520, 28,
                                  Color(0.2f, 0.5f, 0.95f, 1), &slider_obj.transform());
    fill.add_component<game::SliderFill>().slider = &slider;
    menu.menuGUI.sensitivity = &slider;

    Toggle& buttons =
        make_toggle(s, "ControlModeButtons", "Steer with buttons / keys", W / 2 - 340, 284, sp, 1);
    Toggle& accel = make_toggle(s, "ControlModeAccel", "Steer with the mouse (tilt)", W / 2 + 20, 284, sp, 1);
    buttons.add_listener([m, &buttons](bool) { m->ControlModeButtons(buttons); });
    accel.add_listener([m, &accel](bool) { m->ControlModeAccel(accel); });
    Toggle& sound = make_toggle(s, "DisableAudioButton", "Sound", W / 2 - 340, 344, sp);
    Toggle& music_toggle = make_toggle(s, "DisableMusicButton", "Music", W / 2 + 20, 344, sp);
    Toggle& vibrate = make_toggle(s, "DisableVibration", "Vibration (gamepad rumble)", W / 2 - 340, 404, sp);
    sound.add_listener([m, &sound](bool) { m->DisableAudioButton(sound); });
    music_toggle.add_listener([m, &music_toggle](bool) { m->DisableMusicButton(music_toggle); });
    vibrate.add_listener([m, &vibrate](bool) { m->DisableVibration(vibrate); });
    vibrate.set_is_on_without_notify(true);
    menu.menuGUI.ButtonMode = &buttons;
    menu.menuGUI.AccelMode = &accel;
    menu.menuGUI.audio = &sound;
    menu.menuGUI.music = &music_toggle;
    menu.menuGUI.vibrateToggle = &vibrate;
    make_button(
        s, "EraseSave", "ERASE SAVED PROGRESS", W / 2 - 340, 480, 320, 56, [m] { m->EraseSave(); }, sp,
        Color(0.55f, 0.1f, 0.1f, 0.95f));
    make_button(
        s, "SettingsClose", "DONE", W / 2 + 120, 560, 220, 60,
        [m] {
            m->SettingActive(false);
            m->CurrentPanel(0);
        },
        sp, kGood);
    settings.set_active(false);
    menu.menuPanels.Settings = &settings;

    // Quit dialog.
    GameObject& exit =
        make_panel(s, "ExitPanel", W / 2 - 240, 240, 480, 220, Color(0.08f, 0.1f, 0.16f, 0.97f));
    make_text(s, "ExitText", "Leave Siren City?", W / 2 - 240, 260, 480, 60, 32, &exit.transform());
    make_button(
        s, "Quit_Button", "YES", W / 2 - 200, 360, 180, 60, [m] { m->Quit_Button(); }, &exit.transform(),
        kAccent);
    make_button(
        s, "NO_Button", "NO", W / 2 + 20, 360, 180, 60, [m] { m->NO_Button(); }, &exit.transform());
    exit.set_active(false);
    menu.ExitPanel = &exit;

    // The level start: fade, loading screen with its bar, and the panel before an advert.
    GameObject& fade = make_panel(s, "FadeBackGround", 0, 0, W, H, Color(0, 0, 0, 0));
    fade.get_component<Image>()->raycast_target = false;
    auto& fader = fade.add_component<Animator>();
    fader.declare("FadeOut", Animator::ParamType::Bool);
    fade.add_component<game::FadeOverlay>().animator = &fader;
    menu.FadeBackGround = &fader;

    GameObject& loading = make_panel(s, "loading", 0, 0, W, H, Color(0.02f, 0.03f, 0.06f, 1));
    make_text(s, "LoadingText", "Loading the city...", 0, H / 2 - 80, W, 60, 36, &loading.transform());
    make_panel(s, "LoadingBarBack", W / 2 - 300, H / 2, 600, 24, Color(0.2f, 0.2f, 0.25f, 1),
               &loading.transform());
    GameObject& bar = make_panel(s, "loadingBar", W / 2 - 300, H / 2, 600, 24, Color(0.9f, 0.3f, 0.15f, 1),
                                 &loading.transform());
    bar.get_component<Image>()->fill_amount = 0.0f;
    menu.menuGUI.loadingBar = bar.get_component<Image>();
    loading.set_active(false);
    menu.menuGUI.loading = &loading;

    GameObject& advert = make_panel(s, "LoadingAdvert", 0, 0, W, H, Color(0.02f, 0.03f, 0.06f, 0.96f));
    make_text(s, "LoadingAdvertText", "Loading...", 0, H / 2 - 40, W, 80, 44, &advert.transform());
    advert.set_active(false);
    menu.menuGUI.LoadingAdvert = &advert;

    // The ad manager rides on its own object, switched on 3 s after the menu's first frame.
    GameObject& holder = s.create("AdmanagerObject");
    auto& ads = holder.add_component<game::AdsManagerScript>();
    ads.appID = "sca-app-5120~7741";
    ads.interstitialAdId = "sca-unit-5120/interstitial-menu";
    ads.BannerAd_Id = "sca-unit-5120/banner-menu";
    ads.RewardedAd_Id = "sca-unit-5120/rewarded-menu";
    ads.adPosition = kit::ads::AdPosition::Bottom;
    holder.set_active(false);
    menu.AdmanagerObject = &holder;

    s.create("MenuKeys").add_component<game::MenuKeyboard>();

    // Every button and toggle of the menu clicks.
    GameObject& clicks = s.create("MenuClicks");
    auto& click = clicks.add_component<AudioSource>(game::sound_bank().click);
    click.spatial = false;
    click.play_on_awake = false;
    click.ignore_listener_pause = true;
    click.volume = 0.5f;
    Ref<AudioSource> ui(&click);
    std::vector<GameObject*> objects;
    for (auto& o : s.objects())
        objects.push_back(o.get());
    for (GameObject* g : objects) {
        if (auto* b = g->get_component<Button>())
            b->add_listener([ui] {
                if (AudioSource* a = ui.get()) a->play_one_shot(game::sound_bank().click);
            });
        if (auto* t = g->get_component<Toggle>())
            t->add_listener([ui](bool) {
                if (AudioSource* a = ui.get()) a->play_one_shot(game::sound_bank().click);
            });
    }
}

} // namespace scenes
