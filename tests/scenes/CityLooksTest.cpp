// The city's looks on the real level: every vehicle's wheels roll with its speed and the front ones steer,
// the siren lamps flash only while the siren is on, fires look smaller as water lowers their budget, and
// nothing low on the streets (markings, kerbs, pavements) has a collider a wheel could catch.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/looks/LensFlare.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/effects/CarColor.h"
#include "game/effects/CitySound.h"
#include "game/effects/LightFlicker.h"
#include "game/effects/LookBehaviours.h"
#include "game/effects/RealSky.h"
#include "game/effects/SirensLights.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct CityLooks : ::testing::Test {
    Runtime rt{7};
    void SetUp() override {
        rt.set_store(std::make_shared<MemoryStore>());
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(kDt);
        ui::find_control("Car1")->press(); // closes the garage with the fire engine placed
        rt.frame(kDt);
    }
    game::VehicleManager& vm() { return *game::GameManager::Instance->Vehicle_instance; }
    // Which way a wheel rolls, as a yaw from the vehicle's forward in -90..90 (the axle may point either
    // way).
    static float rolling_yaw(const Transform& wheel) {
        Vec3 axle = wheel.local_rotation() * kUp; // the cylinder's axis is the axle
        float yaw = delta_angle(0.0f, yaw_of(Vec3(-axle.z, 0.0f, axle.x)));
        return yaw > 90.0f ? yaw - 180.0f : (yaw < -90.0f ? yaw + 180.0f : yaw);
    }
};

} // namespace

TEST_F(CityLooks, EveryGarageVehicleRollsAndSteersItsWheels) {
    const Vec3 spots[] = {
        {0, 0, -40}, {-160, 0, -40}, {-160, 0, 40}, {-160, 0, 120}, {-160, 0, 200}}; // along x
    int i = 0;
    for (auto& ref : vm().CarsObjects) {
        GameObject& car = *ref;
        SCOPED_TRACE(car.name());
        auto* turner = car.get_component<game::WheelTurner>();
        ASSERT_NE(turner, nullptr);
        ASSERT_EQ(turner->wheels.size(), 4u);
        auto* vc = car.get_component<kit::VehicleController>();
        if (!car.active_self()) { // the fire engine is already out; park the others on roads of their own
            car.transform().set_position(spots[i] + Vec3(0, vc->ride_height() + 0.2f, 0));
            car.transform().set_rotation(quat_from_euler({0, 90, 0}));
            car.set_active(true);
        }
        car.get_component<Rigidbody>()->set_drag(0.0f);
        ++i;
        rt.run_frames(30, kDt);
        const Quat rear_before = turner->wheels[2].transform->local_rotation();
        vc->set_input(1.0f, 0.0f, 0.0f);
        rt.run_frames(90, kDt);
        EXPECT_GT(vc->forward_speed_kmh(), 5.0f);
        const Quat rear_after = turner->wheels[2].transform->local_rotation();
        EXPECT_LT(std::fabs(glm::dot(rear_before, rear_after)), 0.9999f) << "rear wheel did not roll";
        vc->set_input(0.3f, 1.0f, 0.0f);
        rt.run_frames(40, kDt);
        ASSERT_GT(std::fabs(vc->steer_angle_degrees()), 3.0f);
        for (int w = 0; w < 4; ++w) {
            float yaw = rolling_yaw(*turner->wheels[w].transform);
            if (turner->wheels[w].steers)
                EXPECT_NEAR(yaw, vc->steer_angle_degrees(), 0.5f) << "front wheel " << w;
            else
                EXPECT_NEAR(yaw, 0.0f, 0.5f) << "rear wheel " << w;
        }
        vc->set_input(0.0f, 0.0f, 1.0f, true);
    }
}

TEST_F(CityLooks, TrafficWheelsRollWhileTheyDrive) {
    rt.run_frames(180, kDt);
    auto* traffic = rt.find_object_of_type<kit::RoadTraffic>();
    ASSERT_NE(traffic, nullptr);
    auto* detail = traffic->game_object().get_component<game::NearTrafficDetail>();
    ASSERT_NE(detail, nullptr);
    int checked = 0;
    for (auto& ref : traffic->vehicles()) {
        kit::TrafficVehicle* v = ref.get();
        if (!v || v->speed < 2.0f || !detail->is_near(*v)) continue; // far ones are the next test's
        auto* turner = v->game_object().get_component<game::WheelTurner>();
        ASSERT_NE(turner, nullptr);
        ASSERT_EQ(turner->wheels.size(), 4u);
        const float before = turner->spin_degrees();
        rt.frame(kDt);
        EXPECT_NE(turner->spin_degrees(), before);
        if (++checked == 5) break;
    }
    EXPECT_EQ(checked, 5);
}

// Near the camera a traffic vehicle's wheels turn and its engine note follows its speed; out of sight and
// hearing both stand still, and they catch up on the first frame it is near again.
TEST_F(CityLooks, FarTrafficSkipsWheelsAndEngineNoteUntilItComesNear) {
    rt.run_frames(180, kDt);
    auto* traffic = rt.find_object_of_type<kit::RoadTraffic>();
    ASSERT_NE(traffic, nullptr);
    auto* detail = traffic->game_object().get_component<game::NearTrafficDetail>();
    ASSERT_NE(detail, nullptr);
    kit::TrafficVehicle* v = nullptr;
    for (auto& ref : traffic->vehicles())
        if (ref && ref->speed > 2.0f && detail->is_near(*ref)) {
            v = ref.get();
            break;
        }
    ASSERT_NE(v, nullptr);
    auto* turner = v->game_object().get_component<game::WheelTurner>();
    auto* engine = v->game_object().get_component<game::EngineSound>();
    ASSERT_TRUE(turner && engine && engine->source);
    // The note this vehicle's engine plays at its speed now.
    auto target_pitch = [&] {
        const float throttle = v->speed < v->cruise - 0.5f ? 0.6f : 0.2f;
        return game::EngineSound::pitch_for(v->speed * 3.6f, throttle) * engine->pitch_scale;
    };
    float spin = turner->spin_degrees();
    rt.frame(kDt);
    EXPECT_NE(turner->spin_degrees(), spin);
    EXPECT_GT(engine->source->pitch, 0.0f);

    // The same vehicle, now beyond the distance the detail keeps (shrunk below where it drives).
    const float near = detail->near_distance, far = detail->far_distance;
    detail->near_distance = detail->far_distance = 1.0f;
    rt.run_frames(detail->frames_per_pass, kDt);
    EXPECT_FALSE(detail->is_near(*v));
    EXPECT_FALSE(turner->enabled());
    EXPECT_FALSE(engine->enabled());
    spin = turner->spin_degrees();
    const float pitch = engine->source->pitch;
    rt.run_frames(30, kDt);
    EXPECT_GT(v->speed, 0.5f);
    EXPECT_EQ(turner->spin_degrees(), spin);
    EXPECT_EQ(engine->source->pitch, pitch);

    // Near again: rolling on, and the note at the vehicle's revs at once.
    detail->near_distance = near;
    detail->far_distance = far;
    for (int f = 0; f < detail->frames_per_pass && !turner->enabled(); ++f)
        rt.frame(kDt);
    ASSERT_TRUE(detail->is_near(*v));
    ASSERT_TRUE(turner->enabled() && engine->enabled());
    spin = turner->spin_degrees();
    rt.frame(kDt);
    EXPECT_NE(turner->spin_degrees(), spin);
    EXPECT_NEAR(engine->source->pitch, target_pitch(), 0.01f);
}

TEST_F(CityLooks, EveryEmergencyVehicleFlashesItsSirenLightsOnlyWhileTheSirenIsOn) {
    for (const char* name : {"FireTruck", "PoliceCar", "Ambulance"}) {
        SCOPED_TRACE(name);
        GameObject* car = rt.find_any(name);
        ASSERT_NE(car, nullptr);
        auto* sl = car->get_component_in_children<game::SirensLights>(true);
        ASSERT_NE(sl, nullptr);
        EXPECT_EQ(sl->LeftFlares.size(), 1u);
        EXPECT_EQ(sl->RigthFlares.size(), 1u);
        EXPECT_EQ(sl->RL1.size() + sl->RL2.size() + sl->RL3.size(), 3u);
        EXPECT_EQ(sl->transform().children().front()->game_object().name(), "SirenGlows");
    }
    EXPECT_EQ(rt.find_any("SportsCar")->get_component_in_children<game::SirensLights>(true), nullptr);

    auto* sl = game::GameManager::Instance->Current_Player->game_object()
                   .get_component_in_children<game::SirensLights>(true);
    ASSERT_NE(sl, nullptr);
    GameObject& glows = sl->transform().children().front()->game_object();
    auto lit = [&](const game::SirensLights::Flares& g) { return g.front()->enabled(); };
    rt.run_frames(10, kDt);
    EXPECT_FALSE(glows.active_self());
    ui::find_control("PoliceLight")->press();
    bool saw_left = false, saw_right = false;
    int rear_steps = 0;
    bool last_rear1 = lit(sl->RL1);
    for (int f = 0; f < 60; ++f) {
        rt.frame(kDt);
        EXPECT_TRUE(glows.active_self());
        if (f > 15) {
            EXPECT_NE(lit(sl->LeftFlares), lit(sl->RigthFlares)); // one side at a time
        }
        saw_left |= lit(sl->LeftFlares);
        saw_right |= lit(sl->RigthFlares);
        rear_steps += lit(sl->RL1) != last_rear1;
        last_rear1 = lit(sl->RL1);
        // The lamp light follows its glow.
        EXPECT_EQ(sl->LeftFlares.front()->game_object().get_component<engine::Light>()->enabled(),
                  lit(sl->LeftFlares));
    }
    EXPECT_TRUE(saw_left && saw_right);
    EXPECT_GE(rear_steps, 2);
    ui::find_control("PoliceLight")->press();
    rt.frame(kDt);
    EXPECT_FALSE(glows.active_self());
}

TEST_F(CityLooks, TrafficBodiesArePaintedThroughTheirReferenceMaterial) {
    rt.run_frames(30, kDt);
    int painted = 0;
    std::set<std::tuple<float, float, float>> colours;
    for (const auto& o : rt.scene().objects()) {
        auto* cc = o->get_component<game::CarColor>();
        if (!cc) continue;
        ++painted;
        ASSERT_NE(cc->car_main_color, nullptr);
        EXPECT_EQ(cc->car_main_color->name, "TrafficVehicleBodyPaint");
        EXPECT_EQ(cc->mat_index, 0);
        const Color c = cc->car_renderer->own_material(0)->color();
        EXPECT_EQ(c, cc->car_color);
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_GT(painted, 20);
    EXPECT_GE(colours.size(), 4u); // the traffic is not one colour
}

TEST_F(CityLooks, FireLightsAndOneStreetLampFlickerAndTheSkyTurnsWithTheCamera) {
    int site_lights = 0;
    for (const auto& o : rt.scene().objects())
        if (o->name() == "SiteLight") {
            ++site_lights;
            EXPECT_NE(o->get_component<game::LightFlicker>(), nullptr);
        }
    EXPECT_GE(site_lights, 5);
    GameObject* broken = rt.find_any("BrokenStreetLamp");
    ASSERT_NE(broken, nullptr);
    auto* flicker = broken->get_component_in_children<game::LightFlicker>();
    ASSERT_NE(flicker, nullptr);
    EXPECT_EQ(flicker->flickerIntensity, flicker->baseIntensity); // it goes dark at times
    GameObject* sky = rt.find_any("RealSky");
    ASSERT_NE(sky, nullptr);
    rt.run_frames(3, kDt);
    EXPECT_TRUE(sky->active_self());
    auto* rs = sky->get_component<game::RealSky>();
    ASSERT_NE(rs, nullptr);
    ASSERT_NE(rs->mainCamera.get(), nullptr);
    const Quat want = rs->mainCamera->transform().rotation();
    rt.frame(kDt);
    const Quat got = sky->transform().rotation();
    EXPECT_GT(std::fabs(glm::dot(want, got)), 0.999f);
}

TEST_F(CityLooks, FlamesShrinkWithTheirBudgetAndSmokeStopsWhenOut) {
    GameObject* site = rt.find_any("FireMission_1");
    ASSERT_NE(site, nullptr);
    site->set_active(true);
    rt.frame(kDt);
    GameObject* fire = rt.find_any("missoin fire 2 building 1");
    ASSERT_NE(fire, nullptr);
    auto* look = fire->get_component<game::FireLook>();
    ASSERT_NE(look, nullptr);
    ParticleSystem& flames = *look->flames;
    const float full = flames.start_size;
    ASSERT_FALSE(look->tongues.empty());
    const int tongue_full = look->tongues[0]->max_particles();
    flames.set_max_particles(look->full_budget / 2);
    rt.frame(kDt);
    EXPECT_LT(flames.start_size, full);
    EXPECT_LT(look->tongues[0]->max_particles(), tongue_full);
    EXPECT_TRUE(look->smoke->is_playing());
    flames.set_max_particles(0);
    rt.frame(kDt);
    EXPECT_EQ(look->tongues[0]->max_particles(), 0);
    EXPECT_FALSE(look->smoke->is_playing());
}

TEST_F(CityLooks, NothingLowOnTheStreetsHasACollider) {
    // Colliders of the static city are floors flush with the street (ground, seabed, the pier), the walls, or
    // stand tall enough to be seen and hit (buildings, trunks, lamp posts, parked cars): no low ledge that
    // would throw a wheel.
    Transform& map = rt.find_any("Map_City")->transform();
    int solid = 0;
    for (auto* c : map.game_object().get_components_in_children<Collider>(true)) {
        if (c->is_trigger()) continue;
        const std::string& n = c->game_object().name();
        const bool floor = n == "Ground" || n == "Seabed" || n == "Pier" || n == "LighthouseBase";
        if (floor) {
            EXPECT_LE(c->bounds_max().y, 0.01f) << n << " stands above the street"; // flush: no kerb to climb
            continue;
        }
        if (n.rfind("Wall_", 0) == 0) continue;
        ++solid;
        EXPECT_GT(c->bounds_max().y, 1.0f) << n;
    }
    EXPECT_GT(solid, 100);
    // And the fire engine crosses a crossing, its zebra and its markings without a bump (on an empty road:
    // the traffic, which stops for it, would stand in its way).
    if (auto* traffic = rt.find_object_of_type<kit::RoadTraffic>()) {
        traffic->target_count = 0;
        for (const auto& v : traffic->vehicles())
            if (v) rt.scene().destroy(v->game_object());
    }
    Transform& truck = *game::GameManager::Instance->Current_Player;
    auto* vc = truck.game_object().get_component<kit::VehicleController>();
    truck.game_object().get_component<Rigidbody>()->set_drag(0.0f);
    rt.run_frames(60, kDt);
    const float rest = truck.position().y;
    vc->set_input(0.7f, 0.0f, 0.0f);
    float low = rest, high = rest;
    for (int f = 0; f < 360; ++f) {
        rt.frame(kDt);
        low = std::min(low, truck.position().y);
        high = std::max(high, truck.position().y);
    }
    EXPECT_GT(vc->speed_kmh(), 20.0f);
    EXPECT_LT(high - low, 0.25f);
}
