// The people and machines of the city: the walker, the chase camera, the garage's four vehicles (the fire
// engine with its water cannon) and the road traffic.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/looks/Camera.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/CarColor.h"
#include "game/effects/LookBehaviours.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/FollowCamera.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/VehicleEntry.h"
#include "kit/Walker.h"
#include "kit/WaterCannon.h"
#include "scenes/CityParts.h"
#include "scenes/VehicleLooks.h"

namespace scenes {

using namespace engine;

namespace {

// A traffic vehicle: its origin on the road, its body box above it, painted in turn in the colours of
// `paints` by the CarColor of each painted part.
Prefab traffic_vehicle(const std::string& name, TrafficKind kind, Vec3 size, std::vector<MaterialRef> paints,
                       std::shared_ptr<const CityLooks> looks) {
    // The counter is shared by all copies of the returned prefab, so the colours go on in turn
    // however it is passed around. With four paints the fifth vehicle gets the first colour again.
    // The list must not be empty, because the index is taken modulo its size.
    auto next = std::make_shared<std::size_t>(0);
    // Everything is captured by value, since the prefab is still called after the build has ended
    // and its locals are gone.
    return [=](Scene& s) -> GameObject& {
        GameObject& g = s.create(name);
        g.set_tag("Traffic");
        auto& box = g.add_component<BoxCollider>(size);
        box.set_center(Vec3(0.0f, size.y * 0.5f, 0.0f));
        auto& body = g.add_component<Rigidbody>(1200.0f);
        // A kinematic body is not pushed by forces or collisions, so the vehicle moves only when
        // code moves it.
        body.set_kinematic(true);
        const Color paint = paints[(*next)++ % paints.size()]->color();
        dress_traffic_vehicle(s, g, kind, size, looks->traffic_body, *looks);
        for (Shape* part : g.get_components_in_children<Shape>(true)) {
            // The traffic_body material marks the parts to be painted. The test compares the
            // material itself, not its colour, so a part given another material of the same colour
            // stays unpainted.
            if (part->material != looks->traffic_body) continue;
            auto& body = part->game_object().add_component<game::CarColor>();
            body.car_main_color = looks->traffic_body;
            // The colour goes into this part's own component and not into traffic_body, which all
            // the traffic vehicles share.
            body.car_color = paint;
        }
        return g;
    };
}

// Copies b.walker and b.camera into the entry, so build_walker_and_camera must run first. The car
// is set inactive before its components are added, and its place in b.cars follows the order of
// the calls.
GameObject& build_vehicle(CityBuild& b, const std::string& name, GarageVehicle kind,
                          const kit::VehicleTuning& tuning, std::shared_ptr<Material> body_mat) {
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
    dress_garage_vehicle(s, car, kind, tuning, *b.looks);
    b.cars.push_back(&car);
    return car;
}

void add_water_cannon(CityBuild& b, GameObject& truck) {
    // The name comes from VehicleManager's own constant, so the two cannot drift apart; do not
    // replace it with a literal.
    GameObject& hose = b.scene.create(game::VehicleManager::kHoseName, &truck.transform());
    hose.set_tag("Player");
    hose.transform().set_local_position({0, 1.9f, 1.6f});
    auto& cannon = hose.add_component<kit::WaterCannon>();
    auto& jet = hose.add_component<ParticleSystem>();
    jet.play_on_awake = false;
    jet.set_max_particles(400);
    jet.emission_rate = 90.0f;
    jet.lifetime = 1.8f;
    // Speed and gravity are taken from the cannon so that the visible water flies the same arc.
    // They are copied once: a later change to the cannon does not reach the jet or the JetSplash
    // below.
    jet.start_speed = cannon.muzzle_speed;
    jet.gravity = cannon.gravity_scale;
    jet.spread_degrees = 2.5f;
    jet.start_size = 0.35f;
    jet.start_color = Color(0.75f, 0.88f, 1.0f, 0.9f);
    jet.end_color = Color(0.85f, 0.95f, 1.0f, 0.0f);
    jet.collision = true;
    jet.look = ParticleSystem::Look::Droplet;
    jet.end_size_scale = 1.8f;
    hose.add_component<game::Wate_Particle_Fire>();
    dress_water_cannon(b.scene, hose, *b.looks);
    b.hose = &jet;

    // Where the water lands it splashes.
    GameObject& splash = b.scene.create("JetSplash");
    auto& spray = splash.add_component<ParticleSystem>();
    spray.play_on_awake = false;
    spray.set_max_particles(160);
    spray.emission_rate = 120.0f;
    spray.lifetime = 0.5f;
    spray.start_speed = 4.0f;
    spray.spread_degrees = 55.0f;
    spray.gravity = 1.0f;
    spray.start_size = 0.3f;
    spray.end_size_scale = 0.4f;
    spray.start_color = Color(0.85f, 0.93f, 1.0f, 0.9f);
    spray.end_color = Color(0.9f, 0.97f, 1.0f, 0.0f);
    spray.look = ParticleSystem::Look::Droplet;
    auto& follow = hose.add_component<game::JetSplash>();
    follow.jet = &jet;
    follow.splash = &spray;
    // The same two numbers as the jet's, so that the path worked out for the splash matches the
    // water that is drawn.
    follow.speed = cannon.muzzle_speed;
    follow.gravity = cannon.gravity_scale;
}

} // namespace

// Has to run before build_garage_vehicles, which hands b.walker and b.camera to every car. The
// walker is placed 4 behind the start position along z and left inactive.
void build_walker_and_camera(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& walker = s.create("FPS_Player");
    walker.set_tag("Walker");
    walker.transform().set_position(b.layout.start_position + Vec3(0, 1, -4));
    auto& legs = walker.add_component<kit::Walker>();
    GameObject& eyes = s.create("WalkerCamera", &walker.transform());
    // Derived from the walker's own height, so a taller walker gets higher eyes without a change
    // here.
    eyes.transform().set_local_position({0, legs.height - 0.18f, 0}); // the walker's origin is at the feet
    eyes.add_component<Camera>().field_of_view = 70.0f;
    legs.head = &eyes.transform();
    // A firefighter in a dark jacket with reflective bands and a yellow helmet; the head sits just behind
    // the eyes, so the first-person view looks past it.
    const CityLooks& k = *b.looks;
    Transform& wt = walker.transform();
    add_person(s, wt, k.chassis, k.trousers, k, 0.2f, k.helmet);
    add_part(s, wt, "Bands", Shape::Kind::Cylinder, {0, 1.02f, 0}, {0.46f, 0.07f, 0.3f}, k.fire_stripe);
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
    // The garage's vehicles of data/scenes/vehicles.json, in the roster's order; the fire engine carries the
    // water cannon.
    for (const GarageVehicleSpec& v : content().vehicles.garage) {
        GameObject& car = build_vehicle(b, v.name, v.kind, v.tuning, pal.named(v.paint));
        // b.hose is set only here. Without a fire engine in the data it stays null, and with two
        // the last one would win.
        if (v.kind == GarageVehicle::FireEngine) add_water_cannon(b, car);
    }
    b.vm->Fire_truck_price = content().vehicles.garage_prices();

    // The siren has an object of its own because the garage's cars start inactive, and a source on
    // one of them would be tied to that car.
    GameObject& siren = b.scene.create("Police_SOund");
    auto& siren_source = siren.add_component<AudioSource>(AudioClip::make("siren", 2.0f));
    siren_source.loop = true;
    siren_source.play_on_awake = false;
    b.siren = &siren_source;
}

void build_traffic(CityBuild& b) {
    GameObject& traffic_obj = b.scene.create("RoadTraffic");
    auto& traffic = traffic_obj.add_component<kit::RoadTraffic>();
    traffic.graph = b.layout.lanes;
    const CityLooks& k = *b.looks;
    // Each prefab keeps its own colour counter, so cars and vans take turns separately. The vans
    // pick paints by index up to 7, so the look library needs at least eight. The taxi has a
    // single paint and is always that colour.
    traffic.vehicle_prefabs = {
        traffic_vehicle("TrafficCar", TrafficKind::Car, {1.9f, 1.4f, 4.3f}, k.paints, b.looks),
        traffic_vehicle("TrafficVan", TrafficKind::Van, {2.1f, 2.2f, 5.2f},
                        {k.paints[1], k.paints[4], k.paints[2], k.paints[7]}, b.looks),
        traffic_vehicle("TrafficTaxi", TrafficKind::Taxi, {1.9f, 1.4f, 4.5f}, {k.sports_yellow}, b.looks)};
    traffic_obj.add_component<game::NearTrafficDetail>();
    b.traffic = &traffic;
}

} // namespace scenes
