// Road traffic and standing queues: a vehicle turning through a junction into a lane where others stand stops
// behind the queue's tail with a gap (waiting at its own lane's end while the queue leaves it no room past
// the crossing), and a vehicle spawned behind a standing one never runs into it.
#include "HandPlacedTraffic.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/RoadTraffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace engine;
using kit::Lane;
using kit::LaneGraph;
using kit::Road;
using kit::RoadTraffic;
using kit::TrafficVehicle;

namespace {

using traffic_test::kCarLength;
using traffic_test::kStep;

// A corner as the city's crossings make them: lane 0 runs north along x = 3 and stops short of the crossing
// at z = -7; its only way on is lane 1, which starts at (7, -3) and runs east.
LaneGraph corner() {
    LaneGraph g;
    Lane north, east;
    north.points = {Vec3(3, 0, -200), Vec3(3, 0, -100), Vec3(3, 0, -7)};
    north.next = {1};
    north.speed_limit_kmh = 45.0f;
    east.points = {Vec3(7, 0, -3), Vec3(200, 0, -3)};
    east.speed_limit_kmh = 45.0f;
    g.lanes = {north, east};
    g.roads = {Road{{0}}, Road{{1}}};
    return g;
}

struct QueueWorld : traffic_test::HandPlacedTraffic {
    explicit QueueWorld(std::uint64_t seed = 3) : HandPlacedTraffic(corner(), seed) {}
};

float ground_distance(const TrafficVehicle& a, const TrafficVehicle& b) {
    const Vec3 d = a.position() - b.position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

TEST(TrafficQueue, TurningIntoAStandingQueueStopsBehindItsTail) {
    struct Case {
        float tail_x;      // where the queue's last vehicle stands on lane 1
        bool room_for_one; // whether a whole vehicle fits between the crossing and the tail
    };
    // 4.5 m into lane 1 the tail leaves no room past the crossing; 8 m in it leaves just too little (the
    // arriving car would stand with its rear in the crossing); 16 m in it leaves room for one.
    for (const Case c : {Case{11.5f, false}, Case{15.0f, false}, Case{23.0f, true}}) {
        SCOPED_TRACE(c.tail_x);
        QueueWorld w;
        TrafficVehicle& lead = w.car(1, 1, Vec3(c.tail_x + 6.5f, 0, -3), 0.0f);
        TrafficVehicle& tail = w.car(1, 1, Vec3(c.tail_x, 0, -3), 0.0f);
        TrafficVehicle& arriving = w.car(0, 2, Vec3(3, 0, -70), 12.5f);
        float closest = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 50 * 12; ++i) {
            w.rt.frame(kStep);
            closest = std::min(closest, ground_distance(arriving, tail));
        }
        EXPECT_EQ(lead.position().x, c.tail_x + 6.5f);
        EXPECT_EQ(tail.position().x, c.tail_x);
        EXPECT_LT(arriving.speed, 0.05f);
        // It never touched the tail and stands a gap behind it.
        EXPECT_GT(closest, kCarLength + 1.0f);
        EXPECT_GT(ground_distance(arriving, tail), kCarLength + 1.0f);
        if (c.room_for_one) {
            // Round the corner, on lane 1 behind the tail.
            EXPECT_EQ(arriving.lane, 1);
            EXPECT_NEAR(arriving.position().z, -3.0f, 0.01f);
            EXPECT_GT(arriving.position().x, 7.0f + kCarLength / 2);
        } else {
            // At its own lane's end, short of the crossing, not standing across it.
            EXPECT_EQ(arriving.lane, 0);
            EXPECT_NEAR(arriving.position().x, 3.0f, 0.01f);
            EXPECT_GT(arriving.position().z, -12.0f);
            EXPECT_LE(arriving.position().z, -7.0f);
        }
    }
}

TEST(TrafficQueue, TheQueueDrivesOnAndTheWaitingCarFollowsIn) {
    QueueWorld w;
    TrafficVehicle& tail = w.car(1, 1, Vec3(11.5f, 0, -3), 0.0f);
    TrafficVehicle& arriving = w.car(0, 2, Vec3(3, 0, -70), 12.5f);
    w.rt.run_frames(50 * 10, kStep);
    ASSERT_EQ(arriving.lane, 0); // waits at the corner
    tail.cruise = 12.5f;         // the queue moves off
    float closest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 50 * 10; ++i) {
        w.rt.frame(kStep);
        closest = std::min(closest, ground_distance(arriving, tail));
    }
    EXPECT_EQ(arriving.lane, 1);
    EXPECT_GT(arriving.position().x, 60.0f);
    EXPECT_GT(closest, kCarLength + 1.0f);
}

TEST(TrafficQueue, ASpawnedCarNeverRunsIntoAStandingOne) {
    // Lane 0 is a short stretch leading straight into lane 1, where a car stands 9.5 m past the stretch's
    // end: every spot on the stretch keeps min_gap to it, the nearest ones far too little to stop from full
    // speed. Spawns on the stretch, each run for a while and taken away again.
    QueueWorld w(7);
    LaneGraph g;
    Lane a, b;
    a.points = {Vec3(0, 0, 0), Vec3(0, 0, 10)};
    a.next = {1};
    a.speed_limit_kmh = 45.0f;
    b.points = {Vec3(0, 0, 10), Vec3(0, 0, 200)};
    b.speed_limit_kmh = 45.0f;
    g.lanes = {a, b};
    g.roads = {Road{{0}}, Road{{1}}};
    w.traffic->graph = g;
    TrafficVehicle& standing = w.car(1, 1, Vec3(0, 0, 19.5f), 0.0f);
    float closest = std::numeric_limits<float>::infinity(), nearest_spawn = 1e9f;
    for (int k = 0; k < 20; ++k) {
        ASSERT_TRUE(w.traffic->spawn_random_vehicle(0));
        TrafficVehicle& v = *w.traffic->vehicles().back();
        nearest_spawn = std::min(nearest_spawn, ground_distance(v, standing));
        EXPECT_GE(ground_distance(v, standing), w.traffic->min_gap);
        for (int i = 0; i < 50 * 3; ++i) {
            w.rt.frame(kStep);
            closest = std::min(closest, ground_distance(v, standing));
        }
        w.scene.destroy(v.game_object());
        w.rt.frame(kStep);
    }
    EXPECT_LT(nearest_spawn, 11.0f); // the test did spawn close behind it
    EXPECT_GT(closest, kCarLength + 1.0f);
}

} // namespace
