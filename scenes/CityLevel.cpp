// Builds the city level in code. Objects are named after the field that holds them and buttons after the
// operation they call, so scripts, bots and tests can reach them by name.
#include "scenes/CityLevel.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/gameplay/Water_behave.h"
#include "game/gameplay/diamondcollector.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/FollowCamera.h"
#include "kit/Minimap.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/VehicleEntry.h"
#include "kit/Walker.h"
#include "kit/WaterCannon.h"
#include "scenes/Builders.h"
#include "scenes/CityAds.h"
#include "scenes/CityBehaviours.h"
#include "scenes/CityLayout.h"
#include "scenes/TiltSteering.h"

namespace scenes {

using namespace engine;

namespace {

constexpr float W = UiRect::kReferenceWidth;
constexpr float H = UiRect::kReferenceHeight;
const Color kPanel(0.05f, 0.07f, 0.12f, 0.88f);
const Color kLock(0.0f, 0.0f, 0.0f, 0.55f);

struct Built {
    GameObject* map = nullptr;
    GameObject* respawn = nullptr;
    GameObject* start = nullptr;
    std::vector<GameObject*> cars;
    GameObject* walker = nullptr;
    GameObject* camera = nullptr;
    kit::FollowCamera* follow = nullptr;
    kit::Minimap* minimap = nullptr;
    GameObject* minimap_obj = nullptr;
    kit::RoadTraffic* traffic = nullptr;
    std::vector<GameObject*> sites;
    engine::ParticleSystem* hose = nullptr;
};

// --- the world -------------------------------------------------------------------------------------------

void build_world(Scene& s, const CityLayout& L, const Palette& pal, Built& b) {
    GameObject& map = s.create("Map_City");
    b.map = &map;
    Transform* root = &map.transform();
    make_box(s, "Ground", L.ground.centre, L.ground.size, pal.ground, true, root);
    for (std::size_t i = 0; i < L.road_segments.size(); ++i) {
        const kit::MapSegment& r = L.road_segments[i];
        Vec3 mid = (r.a + r.b) * 0.5f;
        Vec3 d = r.b - r.a;
        Vec3 size = std::fabs(d.x) > std::fabs(d.z) ? Vec3(std::fabs(d.x) + r.width, 0.02f, r.width)
                                                    : Vec3(r.width, 0.02f, std::fabs(d.z) + r.width);
        make_box(s, "Road_" + std::to_string(i), mid + Vec3(0, 0.01f, 0), size, pal.road, false, root);
    }
    for (std::size_t i = 0; i < L.buildings.size(); ++i)
        make_box(s, "Building_" + std::to_string(i), L.buildings[i].centre, L.buildings[i].size,
                 i % 3 == 0 ? pal.glass : pal.building, true, root);
    for (std::size_t i = 0; i < L.walls.size(); ++i) {
        GameObject& w = make_box(s, "Wall_" + std::to_string(i), L.walls[i].centre, L.walls[i].size, pal.dark,
                                 true, root);
        w.get_component<Shape>()->visible = false;
    }
    make_box(s, "Seabed", L.seabed.centre, L.seabed.size, pal.dark, true, root);
    Vec3 water_top(L.seabed.centre.x, -0.6f, L.seabed.centre.z);
    make_box(s, "Harbour_Water", water_top, {L.seabed.size.x, 0.02f, L.seabed.size.z}, pal.water, false,
             root);

    GameObject& sun = s.create("Sun");
    sun.transform().set_euler_angles({50, 30, 0});
    auto& light = sun.add_component<Light>();
    light.type = Light::Type::Directional;
    light.intensity = 1.0f;
}

// --- vehicles ----------------------------------------------------------------------------------------------

Prefab traffic_car(const std::string& name, Vec3 size, std::shared_ptr<Material> mat,
                   std::shared_ptr<Material> glass) {
    return [=](Scene& s) -> GameObject& {
        GameObject& g = s.create(name);
        g.set_tag("Traffic");
        g.add_component<Shape>(Shape::Kind::Box, size, mat);
        g.add_component<BoxCollider>(size);
        auto& body = g.add_component<Rigidbody>(1200.0f);
        body.set_kinematic(true);
        make_box(s, "Cabin", {0, size.y * 0.55f, -size.z * 0.08f},
                 {size.x * 0.9f, size.y * 0.45f, size.z * 0.5f}, glass, false, &g.transform());
        return g;
    };
}

GameObject& build_vehicle(Scene& s, const std::string& name, const kit::VehicleTuning& tuning,
                          std::shared_ptr<Material> body_mat, std::shared_ptr<Material> cabin_mat, Built& b) {
    GameObject& car = s.create(name);
    car.set_tag("Player");
    car.set_active(false);
    car.add_component<Shape>(Shape::Kind::Box, tuning.body_size, body_mat);
    car.add_component<BoxCollider>(tuning.body_size);
    car.add_component<Rigidbody>(tuning.mass);
    car.add_component<kit::VehicleController>(tuning);
    auto& entry = car.add_component<kit::VehicleEntry>();
    entry.walker = b.walker;
    entry.camera = b.camera;
    Vec3 cab = tuning.body_size;
    make_box(s, name + "_Cabin", {0, cab.y * 0.6f, cab.z * 0.22f},
             {cab.x * 0.92f, cab.y * 0.5f, cab.z * 0.3f}, cabin_mat, false, &car.transform());
    return car;
}

void add_water_cannon(Scene& s, GameObject& truck, Built& b) {
    GameObject& hose = s.create(game::VehicleManager::kHoseName, &truck.transform());
    hose.set_tag("Player");
    hose.transform().set_local_position({0, 1.9f, 1.6f});
    auto& cannon = hose.add_component<kit::WaterCannon>();
    auto& jet = hose.add_component<ParticleSystem>();
    jet.play_on_awake = false;
    jet.set_max_particles(400);
    jet.emission_rate = 90.0f;
    jet.lifetime = 1.8f;
    jet.start_speed = cannon.muzzle_speed;
    jet.gravity = cannon.gravity_scale;
    jet.spread_degrees = 2.5f;
    jet.start_size = 0.35f;
    jet.start_color = Color(0.75f, 0.88f, 1.0f, 0.9f);
    jet.end_color = Color(0.85f, 0.95f, 1.0f, 0.0f);
    jet.collision = true;
    hose.add_component<game::Wate_Particle_Fire>();
    b.hose = &jet;
}

// --- job sites ---------------------------------------------------------------------------------------------

ParticleSystem& add_flames(Scene& s, GameObject& fire, const Vec3& size) {
    GameObject& flames = s.create("Flames", &fire.transform());
    flames.transform().set_local_position({0, size.y * 0.5f, 0});
    flames.transform().set_local_euler_angles({-90, 0, 0}); // emit upwards
    auto& p = flames.add_component<ParticleSystem>();
    p.set_max_particles(game::CALLSYSTEM::kRelightBudget);
    p.emission_rate = 1600.0f; // more than the budget lasts, so the live count shows the budget
    p.lifetime = 1.1f;
    p.start_speed = 3.0f;
    p.spread_degrees = 35.0f;
    p.gravity = -0.15f; // flames rise
    p.start_size = 0.6f;
    p.start_color = Color(1.0f, 0.55f, 0.1f, 1.0f);
    p.end_color = Color(0.6f, 0.1f, 0.05f, 0.0f);
    return p;
}

void build_sites(Scene& s, const CityLayout& L, const Palette& pal, Built& b, game::CALLSYSTEM& calls) {
    for (const JobSite& site : L.sites) {
        GameObject& root = s.create("FireMission_" + std::to_string(site.index));
        root.transform().set_position(site.centre);
        root.set_active(false);
        game::MissonFire record;
        for (const FireSpot& f : site.fires) {
            auto mat = site.index == 2 ? pal.leaves : (site.index == 1 ? pal.building : pal.fire_red);
            GameObject& fire =
                make_box(s, f.name, f.position - site.centre, f.size, mat, true, &root.transform());
            record.Fires_is_mission.push_back(&add_flames(s, fire, f.size));
        }
        GameObject& beacon = s.create("SiteLight", &root.transform());
        beacon.transform().set_local_position({0, 12, 0});
        auto& light = beacon.add_component<Light>();
        light.type = Light::Type::Point;
        light.color = Color(1.0f, 0.4f, 0.1f, 1.0f);
        light.intensity = 3.0f;
        light.range = 40.0f;
        calls.FireMission.push_back(&root);
        calls.Fire_missions.push_back(record);
        b.sites.push_back(&root);
    }
}

// --- UI ----------------------------------------------------------------------------------------------------

GameObject& panel(Scene& s, const std::string& name, float x, float y, float w, float h, bool active,
                  Color c = kPanel) {
    GameObject& p = make_panel(s, name, x, y, w, h, c);
    p.set_active(active);
    return p;
}

} // namespace

void build_city_level(Scene& s) {
    const CityLayout& L = city_layout();
    Palette pal = Palette::make();
    Built b;

    // Controllers first: the vehicle roster looks the scene controller up when it wakes.
    GameObject& gm_obj = s.create("GameManager");
    auto& gm = gm_obj.add_component<game::GameManager>();
    gm.FireMissionActive.assign(5, false);
    gm.Fire_Missionbools.assign(4, false);
    GameObject& vm_obj = s.create("VehicleManager");
    auto& vm = vm_obj.add_component<game::VehicleManager>();
    GameObject& calls_obj = s.create("CALLSYSTEM");
    auto& calls = calls_obj.add_component<game::CALLSYSTEM>();
    calls.TotalMissions = 5;

    build_world(s, L, pal, b);

    GameObject& respawn = s.create("ResetandRespwan_Point");
    respawn.transform().set_position(L.start_position + Vec3(0, 0.3f, 0));
    respawn.transform().set_euler_angles({0, L.start_yaw, 0});
    GameObject& start = s.create("startPoint");
    start.transform().set_position(L.start_position);
    start.transform().set_euler_angles({0, L.start_yaw, 0});

    // Walker and chase camera come before the vehicles, which point at them.
    GameObject& walker = s.create("FPS_Player");
    walker.set_tag("Walker");
    walker.transform().set_position(L.start_position + Vec3(0, 1, -4));
    walker.add_component<kit::Walker>();
    GameObject& eyes = s.create("WalkerCamera", &walker.transform());
    eyes.transform().set_local_position({0, 0.7f, 0});
    eyes.add_component<Camera>().field_of_view = 70.0f;
    walker.set_active(false);
    b.walker = &walker;

    GameObject& cam = s.create("Drovik_camera");
    cam.set_tag("MainCamera");
    auto& camera = cam.add_component<Camera>();
    camera.field_of_view = 60.0f;
    camera.far_clip = 800.0f;
    auto& follow = cam.add_component<kit::FollowCamera>();
    auto& splash_source = cam.add_component<AudioSource>();
    splash_source.play_on_awake = false;
    b.camera = &cam;
    b.follow = &follow;

    GameObject& fire_engine =
        build_vehicle(s, "FireTruck", kit::VehicleTuning::fire_engine(), pal.fire_red, pal.glass, b);
    add_water_cannon(s, fire_engine, b);
    build_vehicle(s, "PoliceCar", kit::VehicleTuning::police_car(), pal.police_blue, pal.glass, b);
    build_vehicle(s, "Ambulance", kit::VehicleTuning::ambulance(), pal.white, pal.glass, b);
    build_vehicle(s, "SportsCar", kit::VehicleTuning::sports_car(), pal.yellow, pal.dark, b);
    for (const char* n : {"FireTruck", "PoliceCar", "Ambulance", "SportsCar"})
        b.cars.push_back(s.find_any(n));

    GameObject& siren = s.create("Police_SOund");
    auto& siren_source = siren.add_component<AudioSource>(AudioClip::make("siren", 2.0f));
    siren_source.loop = true;
    siren_source.play_on_awake = false;

    // Traffic.
    GameObject& traffic_obj = s.create("RoadTraffic");
    auto& traffic = traffic_obj.add_component<kit::RoadTraffic>();
    traffic.graph = L.lanes;
    traffic.vehicle_prefabs = {traffic_car("TrafficCar", {1.9f, 1.4f, 4.3f}, pal.white, pal.glass),
                               traffic_car("TrafficVan", {2.1f, 2.2f, 5.2f}, pal.green, pal.glass),
                               traffic_car("TrafficTaxi", {1.9f, 1.4f, 4.5f}, pal.yellow, pal.dark)};
    b.traffic = &traffic;

    // Diamonds.
    for (std::size_t i = 0; i < L.diamonds.size(); ++i) {
        GameObject& d = s.create("Diamond_" + std::to_string(i));
        d.transform().set_position(L.diamonds[i]);
        d.add_component<Shape>(Shape::Kind::Sphere, Vec3(0.8f), pal.diamond);
        GameObject& pick = make_trigger(s, "Pickup", {0, 0, 0}, {1.6f, 2.0f, 1.6f}, &d.transform());
        pick.add_component<game::diamondcollector>();
    }

    build_sites(s, L, pal, b, calls);

    // --- HUD and panels ----------------------------------------------------------------------------------
    GameObject& hud = make_panel(s, "HUD", 0, 0, 0, 0, Color::clear());
    make_panel(s, "DiamondIcon", 20, 16, 36, 36, Color(0.55f, 0.9f, 1.0f, 1.0f), &hud.transform());
    GameObject& cash = make_text(s, "CashShow", "0", 62, 14, 160, 40, 30, &hud.transform());
    cash.get_component<Text>()->align = Text::Align::Left;
    GameObject& speedo =
        make_text(s, "Speedometer", "0 km/h", W - 220, H - 70, 200, 50, 28, &hud.transform());
    speedo.add_component<Speedometer>().label = speedo.get_component<Text>();

    GameObject& minimap_obj = make_panel(s, "miniMap", W - 230, 20, 210, 210, Color(0.1f, 0.12f, 0.1f, 0.8f));
    auto& minimap = minimap_obj.add_component<kit::Minimap>();
    minimap.roads = L.road_segments;
    b.minimap = &minimap;
    auto& markers = minimap_obj.add_component<SiteMarkers>();
    markers.minimap = &minimap;
    for (GameObject* site : b.sites)
        markers.sites.push_back(site);

    GameObject& drive = make_panel(s, "drovik_canvus", 0, 0, 0, 0, Color::clear());
    Transform* dt = &drive.transform();
    GameObject& spray_on = make_button(
        s, "WaterSpray_ON", "Water", W - 170, H - 250, 140, 70, [&vm] { vm.WaterSpray_ON(); }, dt);
    GameObject& spray_off = make_button(
        s, "Water_Spray_OFF", "Stop water", W - 170, H - 250, 140, 70, [&vm] { vm.Water_Spray_OFF(); }, dt,
        Color(0.7f, 0.2f, 0.2f, 0.95f));
    spray_off.set_active(false);
    make_button(
        s, "GetInCAR", "Get out", W - 170, H - 165, 140, 60, [&vm] { vm.GetInCAR(); }, dt);
    make_button(
        s, "PoliceLight", "Siren", 30, H - 165, 120, 60,
        [&vm, &gm] {
            vm.PoliceLight();
            gm.Start_police_sound();
        },
        dt);
    make_button(
        s, "ResetCar", "Reset", 30, H - 95, 120, 60, [&vm] { vm.ResetCar(); }, dt);
    make_button(
        s, "PauseActive", "II", W / 2 - 30, 12, 60, 50, [&gm] { gm.PauseActive(); }, dt);
    make_button(
        s, "HomeActive", "Garage", 250, 14, 120, 44, [&gm] { gm.HomeActive(); }, dt);
    make_button(
        s, "ClickExitButton", "Exit", 380, 14, 100, 44, [&gm] { gm.ClickExitButton(); }, dt);

    GameObject& foot = panel(s, "FPSCanvus", 0, 0, 0, 0, false, Color::clear());
    make_button(
        s, "GetInCAR", "Get in", W - 170, H - 165, 140, 60, [&vm] { vm.GetInCAR(); }, &foot.transform());

    // Garage.
    GameObject& garage = panel(s, "Garage_Canvus", 0, 0, W, H, false, Color(0.04f, 0.05f, 0.09f, 0.94f));
    Transform* gt = &garage.transform();
    make_text(s, "GarageTitle", "Garage: pick your vehicle", 0, 40, W, 60, 40, gt);
    const char* labels[] = {"Fire engine\nfree", "Police car", "Ambulance", "Sports car"};
    std::vector<GameObject*> car_buttons;
    for (int i = 0; i < 4; ++i) {
        float x = 70 + i * 290.0f;
        std::string label = labels[i];
        if (i > 0) label += "\n" + std::to_string(vm.Fire_truck_price[i - 1]) + " diamonds";
        std::function<void()> fn;
        switch (i) {
        case 0:
            fn = [&vm] { vm.Car1(); };
            break;
        case 1:
            fn = [&vm] { vm.Car2(); };
            break;
        case 2:
            fn = [&vm] { vm.Car3(); };
            break;
        default:
            fn = [&vm] { vm.Car4(); };
            break;
        }
        car_buttons.push_back(
            &make_button(s, "Car" + std::to_string(i + 1), label, x, 220, 250, 260, fn, gt));
    }
    // Lock panels lie over the buttons of vehicles 2, 4 and 3 (entries 0, 1, 2) and let taps through.
    for (int entry = 0; entry < 3; ++entry) {
        int button = entry == 0 ? 1 : (entry == 1 ? 3 : 2);
        auto* r = car_buttons[button]->get_component<UiRect>();
        GameObject& lock = make_panel(s, "Car_info_panel_" + std::to_string(entry), r->x, r->y + r->h - 60,
                                      r->w, 60, kLock, gt);
        lock.get_component<Image>()->raycast_target = false;
        make_text(s, "LockText", "Locked", r->x, r->y + r->h - 60, r->w, 60, 22, &lock.transform());
        vm.Car_info_panel.push_back(&lock);
    }
    make_button(
        s, "BuyVehicle", "Buy with score", W / 2 - 130, 540, 260, 60, [&vm] { vm.BuyVehicle(); }, gt);
    GameObject& sorry =
        panel(s, "Sorry_panel", W / 2 - 250, 620, 500, 70, false, Color(0.5f, 0.1f, 0.1f, 0.95f));
    sorry.transform().set_parent(gt);
    make_text(s, "SorryText", "Sorry, not enough score", W / 2 - 250, 620, 500, 70, 26, &sorry.transform());

    // Pause and exit.
    GameObject& pause = panel(s, "pausePanel", W / 2 - 220, 170, 440, 380, false);
    make_text(s, "PauseTitle", "Paused", W / 2 - 220, 190, 440, 60, 40, &pause.transform());
    make_button(
        s, "ResumeActive", "Resume", W / 2 - 150, 270, 300, 60, [&gm] { gm.ResumeActive(); },
        &pause.transform());
    make_button(
        s, "Restart_garage", "Restart", W / 2 - 150, 350, 300, 60, [&gm] { gm.Restart_garage(); },
        &pause.transform());
    make_button(
        s, "ReStartActive", "Main menu", W / 2 - 150, 430, 300, 60, [&gm] { gm.ReStartActive(); },
        &pause.transform());
    GameObject& exit = panel(s, "ExitPanel", W / 2 - 240, 220, 480, 250, false);
    make_text(s, "ExitText", "Quit the game?", W / 2 - 240, 240, 480, 60, 34, &exit.transform());
    make_button(
        s, "NO_Button", "No", W / 2 - 200, 360, 170, 70, [&gm] { gm.NO_Button(); }, &exit.transform());
    make_button(
        s, "Quit_Button", "Yes", W / 2 + 30, 360, 170, 70, [&gm] { gm.Quit_Button(); }, &exit.transform());

    // Calls.
    GameObject& call =
        panel(s, "CallUI_Object", W / 2 - 260, 90, 520, 200, false, Color(0.35f, 0.05f, 0.05f, 0.92f));
    make_text(s, "CallText", "Emergency call! Fire reported.", W / 2 - 260, 105, 520, 60, 30,
              &call.transform());
    make_button(
        s, "AcceptCall", "Accept", W / 2 - 230, 190, 210, 70, [&calls] { calls.AcceptCall(); },
        &call.transform(), Color(0.15f, 0.6f, 0.25f, 0.95f));
    make_button(
        s, "declineCall", "Decline", W / 2 + 20, 190, 210, 70, [&calls] { calls.declineCall(); },
        &call.transform(), Color(0.6f, 0.15f, 0.15f, 0.95f));
    GameObject& time_panel = panel(s, "time_Panel", W / 2 - 130, 70, 260, 56, false);
    GameObject& time_text = make_text(s, "TimeTrailMission1Text", "Time Left:120", W / 2 - 130, 70, 260, 56,
                                      30, &time_panel.transform());
    GameObject& result = panel(s, "MissionComplete_panel", W / 2 - 260, 160, 520, 320, false);
    GameObject& smile = make_panel(s, "Smily_face", W / 2 - 50, 190, 100, 100, Color(1.0f, 0.85f, 0.1f, 1.0f),
                                   &result.transform());
    GameObject& sad = make_panel(s, "sad_Face", W / 2 - 50, 190, 100, 100, Color(0.4f, 0.5f, 0.9f, 1.0f),
                                 &result.transform());
    GameObject& result_text =
        make_text(s, "MisionComplete_text", "", W / 2 - 260, 320, 520, 70, 40, &result.transform());

    // Water: black screen with its blinking text, splash effects.
    GameObject& black = panel(s, "blackScreen", 0, 0, W, H, false, Color::black());
    GameObject& loading_text =
        make_text(s, "LoadingText", "Loading...", 0, H / 2 - 40, W, 80, 40, &black.transform());
    GameObject& tutorial =
        panel(s, "Tutorial_animatior", W / 2 - 320, H - 200, 640, 90, false, Color(0, 0, 0, 0.6f));
    make_text(s, "TutorialText", "Drive faster than 30 km/h and wait for an emergency call", W / 2 - 320,
              H - 200, 640, 90, 24, &tutorial.transform());
    GameObject& loading = panel(s, "loading_Obj", 0, 0, W, H, false, Color::black());
    make_text(s, "LoadingObjText", "Loading...", 0, H / 2 - 40, W, 80, 40, &loading.transform());

    GameObject& arrow = s.create("Directional_Arrow_obj");
    arrow.add_component<Shape>(Shape::Kind::Box, Vec3(0.4f, 0.2f, 1.6f), pal.green);
    arrow.set_active(false);

    // The root keeps the rotation it is spawned with; the emitter below it points up.
    Prefab splash = [](Scene& sc) -> GameObject& {
        GameObject& g = sc.create("Splash");
        GameObject& emitter = sc.create("SplashEmitter", g);
        emitter.transform().set_local_euler_angles({-90, 0, 0});
        auto& p = emitter.add_component<ParticleSystem>();
        p.emission_rate = 400.0f;
        p.lifetime = 0.6f;
        p.start_speed = 6.0f;
        p.spread_degrees = 50.0f;
        p.gravity = 1.0f;
        p.start_color = Color(0.8f, 0.9f, 1.0f, 0.9f);
        return g;
    };
    for (auto* water : {"Harbour"}) {
        for (std::size_t i = 0; i < L.water_volumes.size(); ++i) {
            GameObject& vol = make_trigger(s, std::string(water) + "_DeepWater_" + std::to_string(i),
                                           L.water_volumes[i].centre, L.water_volumes[i].size);
            auto& wb = vol.add_component<game::Water_behave>();
            wb.splash = splash;
            wb.split = splash;
            wb.blackScreen = &black;
            wb.camera = &cam;
            wb.water_sound = AudioClip::make("water_splash", 1.2f);
            wb.LoadingText = loading_text.get_component<Text>();
            wb.xtime = 3.0f;
        }
    }

    // --- wiring --------------------------------------------------------------------------------------------
    gm.Vehicle_instance = &vm;
    gm.ResetandRespwan_Point = &respawn.transform();
    gm.Police_SOund = &siren_source;
    gm.FPS_Player = &walker.transform();
    gm.pausePanel = &pause;
    gm.ExitPanel = &exit;
    gm.miniMap = &minimap_obj;
    gm.Maps = {game::MapSettings{b.map, 50}};
    gm.SelectedMapId = 0;
    gm.CashShow = cash.get_component<Text>();
    gm.Drovik_camera = &follow;
    gm.Tutorial_animatior = &tutorial;
    gm.drovik_canvus = &drive;
    gm.Garage_Canvus = &garage;
    gm.loading_Obj = &loading;
    gm.Directional_Arrow_obj = &arrow;
    gm.traffic_system = &traffic;

    vm.startPoint = &start.transform();
    vm.FPSCanvus = &foot;
    for (GameObject* c : b.cars)
        vm.CarsObjects.push_back(c);
    vm.Drovik_camera = &follow;
    vm.MiniMap_Main = &minimap;
    vm.WaterHose = b.hose;
    vm.Spray_buttonOn = &spray_on;
    vm.Spray_button_off = &spray_off;
    vm.Sorry_panel = &sorry;

    calls.CallUI_Object = &call;
    calls.MissionComplete_panel = &result;
    calls.Smily_face = &smile;
    calls.sad_Face = &sad;
    calls.time_Panel = &time_panel;
    calls.TimeTrailMission1Text = time_text.get_component<Text>();
    calls.MisionComplete_text = result_text.get_component<Text>();

    build_city_adverts(s);

    GameObject& wiring = s.create("CityWiring");
    wiring.add_component<CityControls>();
    wiring.add_component<TiltSteering>();
    auto& keeper = wiring.add_component<CameraKeeper>();
    keeper.follow = &follow;
    keeper.walker = &walker;
}

} // namespace scenes
