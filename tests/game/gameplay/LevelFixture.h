// A small gameplay scene built in code: the scene controller, the vehicle roster with four vehicles, the
// panels as plain objects, a walker, a follow camera, a siren, a road traffic on a long lane graph and an
// in-memory store. Tests load it as scene 1 and drive it frame by frame.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/core/AdBridge.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "kit/FollowCamera.h"
#include "kit/Minimap.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/VehicleEntry.h"
#include "kit/Walker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_level {

struct Options {
    int map_count = 2;
    int selected_map = 0;
    int traffic_target = 50;
    bool traffic_active = true;
    int prespawned = 0;         // traffic vehicles placed while the scene is built
    bool spawns_vanish = false; // every spawned vehicle is destroyed at once, so the target is never met
    std::vector<int> prices = {300, 600, 900};
    int vehicle_records = 1; // purchase records of the garage's purchase copy
};

// What the builder made; pointers are valid until the scene is loaded again.
struct Level {
    game::GameManager* gm = nullptr;
    game::VehicleManager* vm = nullptr;
    kit::RoadTraffic* traffic = nullptr;
    std::vector<engine::GameObject*> cars, maps, locks;
    engine::GameObject *garage = nullptr, *exit = nullptr, *pause = nullptr, *minimap = nullptr,
                       *drive_ui = nullptr, *foot_ui = nullptr, *tutorial = nullptr, *loading = nullptr,
                       *arrow = nullptr, *walker = nullptr, *camera = nullptr, *sorry = nullptr,
                       *spray_on = nullptr, *spray_off = nullptr, *get_in_button = nullptr;
    engine::Transform *start = nullptr, *respawn = nullptr;
    engine::Text* cash = nullptr;
    engine::AudioSource* siren = nullptr;
    kit::FollowCamera* follow = nullptr;
    kit::Minimap* map_view = nullptr;
    std::vector<engine::ParticleSystem*> hoses; // per vehicle, null where it has none
    int prefab_calls = 0;

    engine::Rigidbody* body(int car) const { return cars[car]->get_component<engine::Rigidbody>(); }
    engine::Transform* current() const { return gm->Current_Player.get(); }
    int current_index() const {
        for (int i = 0; i < static_cast<int>(cars.size()); ++i)
            if (current() == &cars[i]->transform()) return i;
        return -1;
    }
};

inline engine::GameObject& panel(engine::Scene& s, const char* name, bool on) {
    engine::GameObject& g = s.create(name);
    g.add_component<engine::UiRect>(0.0f, 0.0f, 100.0f, 50.0f);
    g.set_active(on);
    return g;
}

inline void build(engine::Scene& s, const Options& o, Level& L) {
    L = Level{};
    using engine::Vec3;

    engine::GameObject& ground = s.create("Ground");
    ground.add_component<engine::BoxCollider>(Vec3(2000.0f, 1.0f, 2000.0f));
    ground.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));

    engine::GameObject& gm_obj = s.create("GameManager");
    L.gm = &gm_obj.add_component<game::GameManager>();

    L.garage = &panel(s, "GarageCanvas", false);
    L.exit = &panel(s, "ExitPanel", false);
    L.pause = &panel(s, "PausePanel", false);
    L.minimap = &panel(s, "MiniMap", true);
    L.drive_ui = &panel(s, "DrivingControls", true);
    L.foot_ui = &panel(s, "FootControls", false);
    L.get_in_button = &panel(s, "GetInButton", true);
    L.get_in_button->transform().set_parent(&L.foot_ui->transform());
    L.tutorial = &panel(s, "Tutorial", false);
    L.loading = &panel(s, "Loading", false);
    L.sorry = &panel(s, "SorryPanel", false);
    L.spray_on = &panel(s, "SprayOn", true);
    L.spray_off = &panel(s, "SprayOff", false);
    L.arrow = &s.create("DirectionArrow");
    L.arrow->set_active(false);
    engine::GameObject& cash = panel(s, "DiamondCounter", true);
    L.cash = &cash.add_component<engine::Text>("0");
    for (int i = 0; i < 3; ++i)
        L.locks.push_back(&panel(s, ("Lock" + std::to_string(i)).c_str(), true));

    L.start = &s.create("StartPoint").transform();
    L.start->set_position(Vec3(10.0f, 1.2f, 20.0f));
    L.start->set_euler_angles(Vec3(0.0f, 45.0f, 0.0f));
    L.respawn = &s.create("RespawnPoint").transform();
    L.respawn->set_position(Vec3(-30.0f, 1.2f, 5.0f));
    L.respawn->set_euler_angles(Vec3(0.0f, 180.0f, 0.0f));

    L.walker = &s.create("FPSPlayer");
    L.walker->add_component<kit::Walker>();
    L.walker->set_active(false); // the player starts in the vehicle

    L.camera = &s.create("VehicleCamera");
    L.follow = &L.camera->add_component<kit::FollowCamera>();
    L.camera->add_component<engine::AudioSource>().play_on_awake = false;

    engine::GameObject& siren = s.create("SirenSound");
    L.siren = &siren.add_component<engine::AudioSource>(engine::AudioClip::make("siren", 2.0f));
    L.siren->play_on_awake = false;
    L.siren->loop = true;

    engine::GameObject& map_obj = s.create("MiniMapView");
    L.map_view = &map_obj.add_component<kit::Minimap>();

    for (int i = 0; i < 4; ++i) {
        engine::GameObject& car = s.create("Vehicle" + std::to_string(i + 1));
        car.transform().set_position(Vec3(100.0f * (i + 1), 0.5f, -50.0f));
        car.add_component<engine::Rigidbody>(1400.0f);
        car.add_component<kit::VehicleController>();
        auto& entry = car.add_component<kit::VehicleEntry>();
        entry.walker = L.walker;
        entry.camera = L.camera;
        engine::GameObject& body = s.create("Body", car);
        body.set_tag("Player");
        body.add_component<engine::BoxCollider>(Vec3(2.0f, 1.4f, 4.4f));
        engine::ParticleSystem* hose = nullptr;
        if (i == 0 || i == 2) { // the fire engine and the third vehicle carry a jet
            engine::GameObject& h = s.create(game::VehicleManager::kHoseName, car);
            hose = &h.add_component<engine::ParticleSystem>();
            hose->play_on_awake = false;
        }
        L.hoses.push_back(hose);
        car.set_active(false);
        L.cars.push_back(&car);
    }

    for (int i = 0; i < o.map_count; ++i) {
        engine::GameObject& m = s.create("Map" + std::to_string(i));
        m.set_active(false);
        L.maps.push_back(&m);
        L.gm->Maps.push_back({&m, o.traffic_target});
    }

    engine::GameObject& traffic_obj = s.create("Traffic");
    L.traffic = &traffic_obj.add_component<kit::RoadTraffic>();
    kit::RoadTraffic& t = *L.traffic;
    // Long parallel lanes and no distance limits: every spawn request finds a free spot.
    for (int lane = 0; lane < 4; ++lane)
        t.graph.lanes.push_back(
            {{Vec3(-4000.0f, 0.0f, 300.0f + 10.0f * lane), Vec3(4000.0f, 0.0f, 300.0f + 10.0f * lane)}, {}});
    t.spawn_min_distance = 0.0f;
    t.spawn_max_distance = 1e7f;
    t.recycle_distance = 1e8f;
    t.min_gap = 0.5f;
    t.target_count = 0; // no refilling of its own: every spawn comes from the scene controller
    const bool vanish = o.spawns_vanish;
    t.vehicle_prefabs.push_back([&L, vanish](engine::Scene& sc) -> engine::GameObject& {
        ++L.prefab_calls;
        engine::GameObject& g = sc.create("TrafficCar");
        if (vanish) sc.destroy(g);
        return g;
    });
    for (int i = 0; i < o.prespawned; ++i)
        t.spawn_random_vehicle();
    L.prefab_calls = 0;
    if (!o.traffic_active) traffic_obj.set_active(false);

    game::GameManager& gm = *L.gm;
    gm.ResetandRespwan_Point = L.respawn;
    gm.Police_SOund = L.siren;
    gm.FPS_Player = &L.walker->transform();
    gm.pausePanel = L.pause;
    gm.ExitPanel = L.exit;
    gm.miniMap = L.minimap;
    gm.SelectedMapId = o.selected_map;
    gm.CashShow = L.cash;
    gm.Drovik_camera = L.follow;
    gm.Tutorial_animatior = L.tutorial;
    gm.drovik_canvus = L.drive_ui;
    gm.Garage_Canvus = L.garage;
    gm.loading_Obj = L.loading;
    gm.Directional_Arrow_obj = L.arrow;
    gm.traffic_system = L.traffic;

    engine::GameObject& roster = s.create("VehicleManager");
    L.vm = &roster.add_component<game::VehicleManager>();
    game::VehicleManager& vm = *L.vm;
    vm.startPoint = L.start;
    vm.FPSCanvus = L.foot_ui;
    for (auto* c : L.cars)
        vm.CarsObjects.push_back(c);
    vm.Drovik_camera = L.follow;
    vm.MiniMap_Main = L.map_view;
    vm.WaterHose = L.hoses[0];
    vm.Spray_buttonOn = L.spray_on;
    vm.Spray_button_off = L.spray_off;
    vm.Sorry_panel = L.sorry;
    vm.get_in_button = L.get_in_button;
    vm.vehicleSetting.resize(static_cast<std::size_t>(o.vehicle_records));
    vm.Fire_truck_price = o.prices;
    for (auto* l : L.locks)
        vm.Car_info_panel.push_back(l);
    gm.Vehicle_instance = L.vm;
}

// The runtime with an in-memory store, headless app services, a menu at 0 and the level at 1.
struct LevelFixture : ::testing::Test {
    engine::Runtime rt{11};
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    std::shared_ptr<engine::AppServices> previous_services;
    engine::LogCapture log;
    Options options;
    Level L;
    int banner_hides = 0, banner_shows = 0;
    float dt = 0.02f; // frame time; tests of exact timelines pick one that adds up exactly in binary

    void SetUp() override {
        rt.set_store(store);
        previous_services = engine::set_app_services(std::make_shared<engine::AppServices>(true));
        game::ad_bridge::set_banner_hooks([this] { ++banner_hides; }, [this] { ++banner_shows; });
        rt.register_scene(0, "menu", [](engine::Scene& s) { s.create("MenuRoot"); });
        rt.register_scene(1, "level", [this](engine::Scene& s) { build(s, options, L); });
    }
    void TearDown() override {
        game::ad_bridge::clear_banner_hooks();
        engine::set_app_services(previous_services);
    }

    // Loads the level and runs its first frame: the garage is open, time frozen.
    void load() {
        rt.load_scene(1);
        rt.frame(dt);
    }
    void frames(int n) { rt.run_frames(n, dt); }
    // Runs frames until game time has advanced by `seconds` (time must be running).
    void run_for(double seconds) {
        double until = rt.time().time + seconds;
        for (int guard = 0; rt.time().time < until - 1e-9 && guard < 100000; ++guard)
            rt.frame(dt);
    }
    void press_back() {
        rt.input().queue_key_tap(engine::Key::Escape);
        rt.frame(dt);
    }
};

} // namespace test_level
