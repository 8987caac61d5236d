// The fire engine with its siren on, driven by the lane driver through the real city's heavy traffic (200
// vehicles): the traffic ahead makes way, so over 600 m of road, with one turn, it keeps above the 30 km/h a
// call needs for most of the way.
#include "CityStart.h"
#include "app/runner/LaneDriver.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace engine;

namespace {

struct Drive {
    float metres = 0.0f;      // travelled
    float fast_metres = 0.0f; // of them above 30 km/h
    int vehicles = 0;         // traffic around it when it set off
};

Drive drive_with_siren(std::uint64_t seed, bool siren) {
    Drive out;
    Runtime rt(seed);
    Transform* player = city_start::in_the_fire_engine(rt, 200);
    if (!player) return out;
    const float dt = city_start::kFrame;
    auto* gm = game::GameManager::Instance.get();
    Transform& car = *player;
    auto* vc = car.game_object().get_component<kit::VehicleController>();
    EXPECT_NE(vc, nullptr);
    if (!vc) return out;

    // At the south end of the road x = -120, facing north: 313 m up to the crossing with z = 120, then
    // right, east along it.
    car.set_position(Vec3(-117.0f, 2.1f, -190.0f));
    car.set_euler_angles(Vec3(0.0f, 0.0f, 0.0f));
    if (auto* rb = car.game_object().get_component<Rigidbody>()) rb->set_velocity(Vec3(0.0f));
    gm->Start_Seiran = siren;
    // A clear spot to start from: traffic that stood there leaves the road.
    if (kit::RoadTraffic* traffic = gm->traffic_system.get())
        traffic->for_each_near(car.position(), 14.0f, [&](kit::TrafficVehicle& v) {
            if (glm::length(v.position() - Vec3(-117.0f, 0.0f, -190.0f)) < 14.0f)
                rt.scene().destroy(v.game_object());
        });
    // Standing a while, the traffic gathers round it.
    for (int f = 0; f < 60 * 6; ++f) {
        app::LaneDriver::hold(*vc);
        rt.frame(dt);
    }
    if (kit::RoadTraffic* traffic = gm->traffic_system.get()) out.vehicles = traffic->ai_vehicle_count();

    app::LaneDriver driver;
    driver.keep_left = siren ? 1.1f : 0.0f; // past the cars at the kerb, as the demo pilot drives
    driver.plan_to(car, Vec3(197.0f, 0.0f, 117.0f));
    EXPECT_FALSE(driver.empty());
    Vec3 last = car.position();
    for (int f = 0; f < 60 * 150 && out.metres < 600.0f; ++f) {
        driver.follow(car, *vc, rt.scene(), dt, 45.0f, rt.random());
        rt.frame(dt);
        const Vec3 now = car.position();
        const float step = glm::length(Vec3(now.x - last.x, 0.0f, now.z - last.z));
        last = now;
        out.metres += step;
        if (vc->speed_kmh() > 30.0f) out.fast_metres += step;
    }
    return out;
}

TEST(SirenThroughTraffic, TheFireEngineKeepsAboveThirtyForMostOfSixHundredMetres) {
    for (const std::uint64_t seed : {3u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Drive d = drive_with_siren(seed, true);
        EXPECT_GE(d.vehicles, 150); // heavy traffic round it indeed
        ASSERT_GE(d.metres, 600.0f) << "got " << d.metres << " m in 150 s";
        std::cout << "seed " << seed << ": " << d.fast_metres << " of " << d.metres
                  << " m above 30 km/h among " << d.vehicles << " vehicles\n";
        EXPECT_GE(d.fast_metres / d.metres, 0.7f)
            << d.fast_metres << " of " << d.metres << " m above 30 km/h";
    }
}

} // namespace
