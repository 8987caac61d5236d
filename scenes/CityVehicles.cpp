// The people and machines of the city: the walker, the chase camera, the garage's four vehicles (the fire
// engine with its water cannon) and the road traffic.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/looks/Camera.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/FollowCamera.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/VehicleEntry.h"
#include "kit/Walker.h"
#include "kit/WaterCannon.h"
#include "scenes/CityParts.h"

namespace scenes {

using namespace engine;

namespace {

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

GameObject& build_vehicle(CityBuild& b, const std::string& name, const kit::VehicleTuning& tuning,
                          std::shared_ptr<Material> body_mat, std::shared_ptr<Material> cabin_mat) {
    Scene& s = b.scene;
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
    b.cars.push_back(&car);
    return car;
}

void add_water_cannon(CityBuild& b, GameObject& truck) {
    GameObject& hose = b.scene.create(game::VehicleManager::kHoseName, &truck.transform());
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

} // namespace

void build_walker_and_camera(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& walker = s.create("FPS_Player");
    walker.set_tag("Walker");
    walker.transform().set_position(b.layout.start_position + Vec3(0, 1, -4));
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
}

void build_garage_vehicles(CityBuild& b) {
    const Palette& pal = b.pal;
    GameObject& fire_engine =
        build_vehicle(b, "FireTruck", kit::VehicleTuning::fire_engine(), pal.fire_red, pal.glass);
    add_water_cannon(b, fire_engine);
    build_vehicle(b, "PoliceCar", kit::VehicleTuning::police_car(), pal.police_blue, pal.glass);
    build_vehicle(b, "Ambulance", kit::VehicleTuning::ambulance(), pal.white, pal.glass);
    build_vehicle(b, "SportsCar", kit::VehicleTuning::sports_car(), pal.yellow, pal.dark);

    GameObject& siren = b.scene.create("Police_SOund");
    auto& siren_source = siren.add_component<AudioSource>(AudioClip::make("siren", 2.0f));
    siren_source.loop = true;
    siren_source.play_on_awake = false;
    b.siren = &siren_source;
}

void build_traffic(CityBuild& b) {
    const Palette& pal = b.pal;
    GameObject& traffic_obj = b.scene.create("RoadTraffic");
    auto& traffic = traffic_obj.add_component<kit::RoadTraffic>();
    traffic.graph = b.layout.lanes;
    traffic.vehicle_prefabs = {traffic_car("TrafficCar", {1.9f, 1.4f, 4.3f}, pal.white, pal.glass),
                               traffic_car("TrafficVan", {2.1f, 2.2f, 5.2f}, pal.green, pal.glass),
                               traffic_car("TrafficTaxi", {1.9f, 1.4f, 4.5f}, pal.yellow, pal.dark)};
    b.traffic = &traffic;
}

} // namespace scenes
