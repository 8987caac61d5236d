// Traffic on a small hand-made lane graph for the traffic tests: plain box cars, none spawned by the
// traffic itself, each placed by hand where a test wants it.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/RoadTraffic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace traffic_test {

constexpr float kStep = 0.02f; // one frame = one physics step
constexpr float kCarLength = 4.4f;

// A traffic car: a 2 × 1.5 × 4.4 m box standing on the ground.
inline engine::GameObject& make_car(engine::Scene& s) {
    engine::GameObject& g = s.create("TrafficCar");
    g.add_component<engine::BoxCollider>(engine::Vec3(2.0f, 1.5f, kCarLength))
        .set_center(engine::Vec3(0.0f, 0.75f, 0.0f));
    return g;
}

// Two roads crossing at the origin, one way each; lanes end (and start) 8 m short of it: lane 0 comes from
// the south into 1 (north on, at x = 0), lane 2 from the west into 3 (east on, at z = 0).
inline kit::LaneGraph cross_roads() {
    using engine::Vec3;
    kit::LaneGraph g;
    kit::Lane n_in, n_out, e_in, e_out;
    n_in.points = {Vec3(0, 0, -200), Vec3(0, 0, -100), Vec3(0, 0, -8)};
    n_in.next = {1};
    n_out.points = {Vec3(0, 0, 8), Vec3(0, 0, 200)};
    e_in.points = {Vec3(-200, 0, 0), Vec3(-100, 0, 0), Vec3(-8, 0, 0)};
    e_in.next = {3};
    e_out.points = {Vec3(8, 0, 0), Vec3(200, 0, 0)};
    g.lanes = {n_in, n_out, e_in, e_out};
    return g;
}

struct HandPlacedTraffic {
    HandPlacedTraffic(kit::LaneGraph g, std::uint64_t seed) : rt(seed) {
        scene.system<engine::PhysicsWorld>();
        traffic = &scene.create("Traffic").add_component<kit::RoadTraffic>();
        traffic->vehicle_prefabs = {make_car};
        traffic->target_count = 0;
        traffic->max_fill = 0.0f; // cars go where a test puts them, however full that makes a lane
        traffic->graph = std::move(g);
    }
    engine::Runtime rt;
    engine::Scene& scene = rt.scene();
    kit::RoadTraffic* traffic = nullptr;

    // A vehicle at `at` on `lane`, driving towards lane point `segment` at `cruise` (0: it stands).
    kit::TrafficVehicle& car(int lane, int segment, const engine::Vec3& at, float cruise) {
        EXPECT_TRUE(traffic->spawn_random_vehicle());
        kit::TrafficVehicle& v = *traffic->vehicles().back();
        v.place(lane, segment, at);
        v.cruise = v.speed = cruise;
        return v;
    }
};

} // namespace traffic_test
