// Road traffic and closed areas (a burning job site): nothing is placed on a lane through one, nothing turns
// into one while another way is open, and a vehicle already inside drives out instead of standing there to
// make way for the fire engine.
#include "HandPlacedTraffic.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/RoadTraffic.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using kit::ClosedArea;
using kit::Lane;
using kit::LaneGraph;
using kit::RoadTraffic;
using kit::TrafficVehicle;

namespace {

using traffic_test::kStep;

// Lane 0 north to a crossing at the origin, where it goes on north (lane 1) or turns east (lane 2).
LaneGraph fork() {
    LaneGraph g;
    Lane in, north, east;
    in.points = {Vec3(0, 0, -200), Vec3(0, 0, -100), Vec3(0, 0, -8)};
    in.next = {1, 2};
    north.points = {Vec3(0, 0, 8), Vec3(0, 0, 100), Vec3(0, 0, 200)};
    east.points = {Vec3(8, 0, 0), Vec3(100, 0, 0), Vec3(200, 0, 0)};
    g.lanes = {in, north, east};
    return g;
}

struct ClosedWorld : traffic_test::HandPlacedTraffic {
    explicit ClosedWorld(std::uint64_t seed = 3) : HandPlacedTraffic(fork(), seed) {}
};

TEST(TrafficClosedArea, ALaneThroughAClosedAreaIsClosedAndOpensAgainWhenTheAreaGoes) {
    ClosedWorld w;
    EXPECT_FALSE(w.traffic->lane_is_closed(1));
    w.traffic->set_closed_areas({ClosedArea{Vec3(6, 0, 150), 7.0f}}); // reaches lane 1's line, not lane 2's
    EXPECT_TRUE(w.traffic->lane_is_closed(1));
    EXPECT_FALSE(w.traffic->lane_is_closed(0));
    EXPECT_FALSE(w.traffic->lane_is_closed(2));
    EXPECT_TRUE(w.traffic->in_closed_area(Vec3(6, 3, 150)));
    EXPECT_FALSE(w.traffic->in_closed_area(Vec3(0, 0, 50)));
    // A lane that only passes by between two of its points is closed too.
    w.traffic->set_closed_areas({ClosedArea{Vec3(3, 0, 50), 4.0f}});
    EXPECT_TRUE(w.traffic->lane_is_closed(1));
    EXPECT_FALSE(w.traffic->lane_is_closed(-1)); // no such lane: never closed, never a crash
    EXPECT_FALSE(w.traffic->lane_is_closed(99));
    w.traffic->set_closed_areas({});
    EXPECT_FALSE(w.traffic->lane_is_closed(1));
}

TEST(TrafficClosedArea, NothingIsPlacedOnAClosedLane) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        ClosedWorld w;
        if (closed) w.traffic->set_closed_areas({ClosedArea{Vec3(0, 0, 100), 10.0f}});
        int on_north = 0;
        for (int i = 0; i < 16; ++i) {
            ASSERT_TRUE(w.traffic->spawn_random_vehicle());
            if (w.traffic->vehicles().back()->lane == 1) ++on_north;
        }
        if (closed) {
            EXPECT_EQ(on_north, 0);
        } else {
            EXPECT_GT(on_north, 0); // the same draws place some there while it is open
        }
    }
}

TEST(TrafficClosedArea, AtACrossingVehiclesTakeTheOpenWayAndWithEveryWayClosedDriveOnAllTheSame) {
    const struct {
        std::vector<ClosedArea> areas;
        bool north_allowed, east_allowed;
    } cases[] = {{{ClosedArea{Vec3(0, 0, 100), 10.0f}}, false, true},
                 {{ClosedArea{Vec3(100, 0, 0), 10.0f}}, true, false},
                 {{ClosedArea{Vec3(0, 0, 100), 10.0f}, ClosedArea{Vec3(100, 0, 0), 10.0f}}, true, true}};
    for (const auto& c : cases) {
        ClosedWorld w;
        w.traffic->set_closed_areas(c.areas);
        std::vector<TrafficVehicle*> cars;
        for (int k = 0; k < 6; ++k)
            cars.push_back(&w.car(0, 2, Vec3(0, 0, -30.0f - 14.0f * k), 12.0f));
        for (int i = 0; i < 50 * 14; ++i)
            w.rt.frame(kStep);
        int north = 0, east = 0;
        for (TrafficVehicle* v : cars) {
            ASSERT_FALSE(v->is_pending_destroy()); // none left the road
            EXPECT_NE(v->lane, 0);
            north += v->lane == 1;
            east += v->lane == 2;
        }
        EXPECT_EQ(north + east, 6);
        if (!c.north_allowed) {
            EXPECT_EQ(north, 0);
        }
        if (!c.east_allowed) {
            EXPECT_EQ(east, 0);
        }
    }
}

TEST(TrafficClosedArea, AVehicleInsideDrivesOutBeforeItStandsToMakeWay) {
    ClosedWorld w;
    // The stretch z = 90..120 of lane 1 is closed; a car drives in it with the fire engine behind, siren on.
    w.traffic->set_closed_areas({ClosedArea{Vec3(0, 0, 105), 15.0f}});
    TrafficVehicle& v = w.car(1, 1, Vec3(0, 0, 95), 8.0f);
    w.traffic->yield_delay_min = w.traffic->yield_delay_max = 0.0f;
    GameObject& engine_obj = w.scene.create("FireEngine");
    engine_obj.transform().set_position_and_rotation(Vec3(-1.1f, 0, 75), look_rotation(kForward));
    w.traffic->set_monitored_transform(&engine_obj.transform());
    w.traffic->set_emergency_vehicle(&engine_obj.transform(), true);
    float stopped_z = -1.0f;
    for (int i = 0; i < 50 * 16 && stopped_z < 0.0f; ++i) {
        Transform& t = engine_obj.transform();
        t.set_position(t.position() + Vec3(0, 0, 4.0f * kStep)); // slowly, so it never passes the car
        w.rt.frame(kStep);
        if (w.traffic->in_closed_area(v.position())) {
            EXPECT_FLOAT_EQ(v.speed, 8.0f) << "at z " << v.position().z;
            EXPECT_FLOAT_EQ(v.kerb_offset(), 0.0f);
        }
        if (v.speed == 0.0f) stopped_z = v.position().z;
    }
    // Out of the area it made way as ever: pulled over and stopped.
    EXPECT_GT(stopped_z, 120.0f);
    EXPECT_GE(v.kerb_offset(), 1.5f);
}

} // namespace
