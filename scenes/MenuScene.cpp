// The menu scene (build index 0): a small lit garage with the showroom stand and its five vehicles, the
// orbiting camera rig that carries the menu controller, and the title, showroom, level, settings, quit,
// loading and advert panels, every control named after the operation it calls.
#include "scenes/MenuScene.h"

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
#include "game/menu/PlayerSettings.h"
#include "game/promo/IAS_Handler.h"
#include "game/promo/PromoStrip.h"
#include "scenes/Builders.h"
#include "scenes/Content.h"
#include "scenes/PromoBanners.h"
#include "scenes/SettingsScreen.h"
#include "scenes/VehicleLooks.h"

#include <string>

namespace scenes {

using namespace engine;

namespace {

// Every part named `name` below `root` takes `mat`.
void paint_parts(Transform& root, const std::string& name, const std::shared_ptr<Material>& mat) {
    // Walks the whole tree depth first and goes on below a match, so nested parts of the same name
    // are painted too. A match without a Shape is passed over. The parts share one material, so a
    // later colour change on it shows on them all.
    for (Transform* child : root.children()) {
        if (child->game_object().name() == name)
            if (auto* shape = child->game_object().get_component<Shape>()) shape->material = mat;
        paint_parts(*child, name, mat);
    }
}

// A showroom model, dressed like the city's vehicles (body, cab, glass, lights, rolling wheels), with rims of
// its own that the paint controls colour.
GameObject& build_model(Scene& s, int i, const ShowroomSpec& m, game::VehicleSetting& v, Transform& stand,
                        const CityLooks& looks) {
    GameObject& root = s.create("ShowroomVehicle" + std::to_string(i), &stand);
    Transform& t = root.transform();
    v.ringMat = Material::make(m.name + " Rims", Color(0.85f, 0.85f, 0.88f, 1));
    v.smokeMat = Material::make(m.name + " Smoke", Color(0.8f, 0.8f, 0.8f, 0.2f));
    v.smokeMat->set_color("_TintColor", Color(0.8f, 0.8f, 0.8f, 0.2f));
    const float top = 0.3f; // the stand's top, above its centre
    Vec3 size = m.van_size;
    if (m.garage >= 0) {
        const GarageVehicleSpec& g = content().vehicles.garage.at(static_cast<std::size_t>(m.garage));
        t.set_local_position({0, top + g.tuning.ride_height(), 0});
        size = g.tuning.body_size;
        dress_garage_vehicle(s, root, g.kind, g.tuning, looks);
    } else {
        t.set_local_position({0, top, 0});
        dress_traffic_vehicle(s, root, TrafficKind::Van, m.van_size, make_look(m.van_paint, m.van_colour),
                              looks);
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
    const LookBook& book = content().looks;
    auto floor = book.make("menu", "GarageFloor");
    auto wall = book.make("menu", "GarageWall");
    auto stripe = book.make("menu", "GarageStripe");
    auto lamp = book.make("menu", "GarageLamp");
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

} // namespace

OpTable menu_operations(game::MainMenu* m, game::PlayerSettings* ps) {
    auto image_beside = [](const OpCall& c, const char* name) -> Image* {
        Transform* parent = c.self.transform().parent();
        Transform* t = parent ? parent->find(name) : nullptr;
        return t ? t->game_object().get_component<Image>() : nullptr;
    };
    OpTable ops = {
        {"OpenPlayerSettings", [ps](const OpCall&) { ps->OpenOptions(true); }},
        {"OpenControls", [ps](const OpCall&) { ps->OpenHelp(true); }},
        {"CurrentPanel", [m](const OpCall& c) { m->CurrentPanel(c.arg.value_or(0)); }},
        {"SettingActive", [m](const OpCall& c) { m->SettingActive(c.arg.value_or(1) != 0); }},
        {"RateUs", [m](const OpCall&) { m->RateUs(); }},
        {"MoreGames", [m](const OpCall&) { m->MoreGames(); }},
        {"ClickExitButton", [m](const OpCall&) { m->ClickExitButton(); }},
        {"PreviousVehicle", [m](const OpCall&) { m->PreviousVehicle(); }},
        {"NextVehicle", [m](const OpCall&) { m->NextVehicle(); }},
        {"BuyVehicle", [m](const OpCall&) { m->BuyVehicle(); }},
        {"ActiveWheelColor",
         [m, image_beside](const OpCall& c) {
             if (Image* img = image_beside(c, "WheelMarker")) m->ActiveWheelColor(*img);
         }},
        {"ActiveSmokeColor",
         [m, image_beside](const OpCall& c) {
             if (Image* img = image_beside(c, "SmokeMarker")) m->ActiveSmokeColor(*img);
             if (m->currentVehicle) m->currentVehicle->wheelSmokes->set_active(true);
         }},
        // A swatch gives its own colour.
        {"ActiveCurrentColor",
         [m](const OpCall& c) {
             if (Image* img = c.self.get_component<Image>()) m->ActiveCurrentColor(*img);
         }},
        {"RandomColor", [m](const OpCall&) { m->RandomColor(); }},
        {"OutCustomizeVehicle", [m](const OpCall&) { m->OutCustomizeVehicle(); }},
        // Closes the panel the button sits on.
        {"ClosePanel",
         [](const OpCall& c) {
             if (Transform* p = c.self.transform().parent()) p->game_object().set_active(false);
         }},
        {"currentLevel", [m](const OpCall& c) { m->currentLevel(c.arg.value_or(0)); }},
        {"StartGame", [m](const OpCall&) { m->StartGame(); }},
        {"QualitySetting", [m](const OpCall& c) { m->QualitySetting(c.arg.value_or(1)); }},
        {"EditSensitivity", [m](const OpCall&) { m->EditSensitivity(); }},
        {"ControlModeButtons",
         [m](const OpCall& c) {
             if (Toggle* t = c.self.get_component<Toggle>()) m->ControlModeButtons(*t);
         }},
        {"ControlModeAccel",
         [m](const OpCall& c) {
             if (Toggle* t = c.self.get_component<Toggle>()) m->ControlModeAccel(*t);
         }},
        {"DisableAudioButton",
         [m](const OpCall& c) {
             if (Toggle* t = c.self.get_component<Toggle>()) m->DisableAudioButton(*t);
         }},
        {"DisableMusicButton",
         [m](const OpCall& c) {
             if (Toggle* t = c.self.get_component<Toggle>()) m->DisableMusicButton(*t);
         }},
        {"DisableVibration",
         [m](const OpCall& c) {
             if (Toggle* t = c.self.get_component<Toggle>()) m->DisableVibration(*t);
         }},
        {"EraseSave", [m](const OpCall&) { m->EraseSave(); }},
        {"Quit_Button", [m](const OpCall&) { m->Quit_Button(); }},
        {"NO_Button", [m](const OpCall&) { m->NO_Button(); }},
        // A promotion banner's button: the banner view on the same picture opens its store page.
        {"FncBtnPress",
         [](const OpCall& c) {
             if (auto* view = c.self.get_component<game::IAS_Handler>()) view->FncBtnPress();
         }},
    };
    // The player's settings, the key bindings and the controls help (data/scenes/settings.json).
    add_settings_operations(ops, [ps] { return ps; });
    return ops;
}

namespace {

// The stand the showroom's models turn on, which the menu controller turns.
GameObject& build_stand(Scene& s) {
    auto stand_mat = content().looks.make("menu", "Stand");
    auto stand_ring = content().looks.make("menu", "StandRing");
    GameObject& stand = s.create("vehicleRoot");
    stand.add_component<Shape>(Shape::Kind::Cylinder, Vec3(9, 0.6f, 9), stand_mat);
    stand.transform().set_position({0, 0.3f, 0});
    make_box(s, "StandRing", {0, 0.61f, 0}, {9.2f, 0.04f, 9.2f}, stand_ring, false, &stand.transform())
        .get_component<Shape>()
        ->kind = Shape::Kind::Cylinder;

    return stand;
}

// The camera rig that orbits the stand, carrying the menu controller.
game::MainMenu& build_camera_rig(Scene& s, GameObject& stand) {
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

    return menu;
}

// One model on the stand per showroom vehicle, with its settings on the menu controller.
void build_showroom(Scene& s, game::MainMenu& menu, GameObject& stand) {
    const CityLooks looks = CityLooks::make();
    const std::vector<ShowroomSpec>& models = content().vehicles.showroom;
    for (std::size_t i = 0; i < models.size(); ++i) {
        menu.vehicleSetting.emplace_back();
        game::VehicleSetting& v = menu.vehicleSetting.back();
        v.name = models[i].name;
        v.price = models[i].price;
        build_model(s, static_cast<int>(i), models[i], v, stand.transform(), looks);
        menu.allRestMaterials.push_back(v.ringMat);
    }
}

void build_menu_music(Scene& s, game::MainMenu& menu) {
    GameObject& music_obj = s.create("menuMusic");
    auto& music = music_obj.add_component<AudioSource>(game::sound_bank().music);
    music.spatial = false; // heard the same wherever the camera orbits
    music.loop = true;
    music.volume = 0.18f;
    music.channel = SoundChannel::Music;
    music.ignore_listener_pause = true;
    menu.menuMusic = &music;
}

// The panels from data, wired to the menu controller's fields: title, vehicle choice, levels, settings,
// banners and the level start. Returns the player's settings they open.
game::PlayerSettings& wire_menu_panels(Scene& s, game::MainMenu& menu) {
    // The panels come from data/scenes/menu.json; here they are wired to the menu controller's fields.
    // The player's settings (sound, window, keys) and the controls help, opened from the settings panel.
    GameObject& settings_holder = s.create("PlayerSettingsHolder");
    game::PlayerSettings& player_settings = settings_holder.add_component<game::PlayerSettings>();
    game::PlayerSettings* ps = &player_settings;
    BuiltUi panels = build_ui(s, content().menu_ui, "menu", menu_operations(&menu, ps));
    auto text_of = [&panels](const char* name) { return panels[name].get_component<Text>(); };
    auto image_of = [&panels](const char* name) { return panels[name].get_component<Image>(); };
    menu.menuGUI.GameScore = text_of("GameScore");
    menu.menuPanels.MainMenu = &panels["MainMenu"];
    menu.menuGUI.VehicleName = text_of("VehicleName");
    menu.menuGUI.VehiclePrice = text_of("VehiclePrice");
    menu.menuGUI.buyNewVehicle = &panels["BuyVehicle"];
    menu.menuGUI.wheelColor = image_of("WheelMarker");
    menu.menuGUI.smokeColor = image_of("SmokeMarker");
    menu.menuGUI.customizeVehicle = &panels["customizeVehicle"];
    panels["SelectVehicle"].add_component<game::PaintControlView>().menu = &menu;
    menu.menuPanels.SelectVehicle = &panels["SelectVehicle"];
    menu.menuPanels.EnoughMoney = &panels["EnoughMoney"];

    // The level list: each entry's lock picture lies over its button.
    for (int i = 1; i <= 5; ++i) {
        game::LevelSetting level;
        level.panel = &panels["Level" + std::to_string(i)];
        level.lockImage = image_of(("Lock" + std::to_string(i)).c_str());
        menu.levelSetting.push_back(level);
    }
    panels["SelectLevel"].add_component<game::LevelListView>().menu = &menu;
    menu.menuPanels.SelectLevel = &panels["SelectLevel"];
    if (GameObject* showroom = s.find("MenuCamera"))
        if (auto* cam = showroom->get_component<Camera>())
            build_district_preview(s, menu, panels["SelectLevel"], *cam);

    for (int q = 1; q <= 6; ++q)
        panels["QualitySetting" + std::to_string(q)].add_component<game::QualityButtonView>().level = q;
    menu.menuGUI.sensitivity = panels["EditSensitivity"].get_component<Slider>();
    menu.menuGUI.ButtonMode = panels["ControlModeButtons"].get_component<Toggle>();
    menu.menuGUI.AccelMode = panels["ControlModeAccel"].get_component<Toggle>();
    menu.menuGUI.audio = panels["DisableAudioButton"].get_component<Toggle>();
    menu.menuGUI.music = panels["DisableMusicButton"].get_component<Toggle>();
    menu.menuGUI.vibrateToggle = panels["DisableVibration"].get_component<Toggle>();
    menu.menuPanels.Settings = &panels["Settings"];
    menu.ExitPanel = &panels["ExitPanel"];
    // The promotion banners: three main ones beside the title panel's buttons, three back-screen ones under
    // the quit dialog.
    for (int i = 1; i <= 3; ++i) {
        make_banner_view(panels["MainBanner" + std::to_string(i)], i, false);
        make_banner_view(panels["BackscreenBanner" + std::to_string(i)], i, true);
    }
    // The strips behind the main banners (with its heading) and under the quit dialog wait for one of their
    // banners to show a picture.
    auto& strip = panels["PromoStrip"].add_component<game::PromoStrip>();
    strip.heading = &panels["PromoStripTitle"];
    auto& back_strip = panels["PromoBackscreen"].add_component<game::PromoStrip>();
    for (int i = 1; i <= 3; ++i) {
        strip.banners.push_back(panels["MainBanner" + std::to_string(i)].get_component<game::IAS_Handler>());
        back_strip.banners.push_back(
            panels["BackscreenBanner" + std::to_string(i)].get_component<game::IAS_Handler>());
    }
    add_promo_manager(s, menu.BundleIDString, content().menu_promo);

    // The level start: fade, loading screen with its bar, and the panel before an advert.
    GameObject& fade = panels["FadeBackGround"];
    auto& fader = fade.add_component<Animator>();
    fader.declare("FadeOut", Animator::ParamType::Bool);
    fade.add_component<game::FadeOverlay>().animator = &fader;
    menu.FadeBackGround = &fader;
    menu.menuGUI.loadingBar = image_of("loadingBar");
    menu.menuGUI.loading = &panels["loading"];
    menu.menuGUI.LoadingAdvert = &panels["LoadingAdvert"];
    return player_settings;
}

void build_menu_adverts(Scene& s, game::MainMenu& menu) {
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
}

void add_menu_clicks(Scene& s) {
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

} // namespace

void build_menu_scene(Scene& s) {
    build_garage(s);
    // The stand turns slowly under the models; the camera rig orbits it with the menu controller.
    GameObject& stand = build_stand(s);
    game::MainMenu& menu = build_camera_rig(s, stand);
    build_showroom(s, menu, stand);
    build_menu_music(s, menu);
    game::PlayerSettings& player_settings = wire_menu_panels(s, menu);
    build_menu_adverts(s, menu);
    // Over every other panel of the menu.
    build_settings_screen(s, player_settings, menu_operations(&menu, &player_settings));
    add_menu_clicks(s);
}

} // namespace scenes
