// Road traffic taking turns at a junction: vehicles whose ways across it cross never cross it together, the
// one that waited longer goes first, a vehicle right behind another from the same lane follows it in, and
// nobody stands locked in the crossing.
#include "HandPlacedTraffic.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/RoadTraffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace engine;
using kit::Lane;
using kit::LaneGraph;
using kit::RoadTraffic;
using kit::TrafficVehicle;

namespace {

using traffic_test::kStep;

// A crossing at the origin: lane 0 north into 1, lane 2 east into 3, lane 4 south into 5 (past lane 0's way
// on the other side of the road, so the two never cross).
LaneGraph crossing() {
    LaneGraph g;
    Lane n_in, n_out, e_in, e_out, s_in, s_out;
    n_in.points = {Vec3(2, 0, -200), Vec3(2, 0, -8)};
    n_in.next = {1};
    n_out.points = {Vec3(2, 0, 8), Vec3(2, 0, 200)};
    e_in.points = {Vec3(-200, 0, -2), Vec3(-8, 0, -2)};
    e_in.next = {3};
    e_out.points = {Vec3(8, 0, -2), Vec3(200, 0, -2)};
    s_in.points = {Vec3(-2, 0, 200), Vec3(-2, 0, 8)};
    s_in.next = {5};
    s_out.points = {Vec3(-2, 0, -8), Vec3(-2, 0, -200)};
    g.lanes = {n_in, n_out, e_in, e_out, s_in, s_out};
    return g;
}

struct JunctionWorld : traffic_test::HandPlacedTraffic {
    JunctionWorld() : HandPlacedTraffic(crossing(), 5) {}

    TrafficVehicle& car(int lane, const Vec3& at, float cruise) {
        return HandPlacedTraffic::car(lane, 1, at, cruise);
    }
};

// Inside the square the crossing's lanes leave free.
bool in_crossing(const TrafficVehicle& v) {
    const Vec3 p = v.position();
    return std::fabs(p.x) < 8.0f && std::fabs(p.z) < 8.0f;
}

TEST(TrafficJunction, TheGraphsJunctionsAndWhichWaysCross) {
    JunctionWorld w;
    const int j = w.traffic->end_junction(0);
    EXPECT_GE(j, 0);
    EXPECT_EQ(w.traffic->start_junction(1), j);
    EXPECT_EQ(w.traffic->end_junction(2),
              j); // one crossing: the lane ends and starts that lie close together
    EXPECT_EQ(w.traffic->start_junction(5), j);
    EXPECT_NE(w.traffic->end_junction(1), j); // lane 1's far end leads nowhere: a junction of its own
    EXPECT_EQ(w.traffic->end_junction(-1), -1);
    EXPECT_EQ(w.traffic->end_junction(99), -1);
    EXPECT_TRUE(w.traffic->ways_cross(0, 1, 2, 3));  // north and east cross
    EXPECT_FALSE(w.traffic->ways_cross(0, 1, 4, 5)); // north and south pass each other
    EXPECT_FALSE(w.traffic->ways_cross(0, 1, 0, 1)); // one behind the other
    EXPECT_TRUE(w.traffic->ways_cross(0, 1, 4, 1));  // into the same lane
}

TEST(TrafficJunction, CrossingWaysTakeTurnsAndBothGetAcross) {
    JunctionWorld w;
    // Both arrive together; the eastbound one is a little nearer, so it comes to wait first.
    TrafficVehicle& north = w.car(0, Vec3(2, 0, -40), 10.0f);
    TrafficVehicle& east = w.car(2, Vec3(-38, 0, -2), 10.0f);
    bool together = false, east_first = false, north_in = false;
    for (int i = 0; i < 50 * 12; ++i) {
        w.rt.frame(kStep);
        together = together || (in_crossing(north) && in_crossing(east));
        if (in_crossing(east) && !north_in) east_first = true;
        north_in = north_in || in_crossing(north);
    }
    EXPECT_FALSE(together);
    EXPECT_TRUE(east_first);
    EXPECT_EQ(north.lane, 1);
    EXPECT_EQ(east.lane, 3);
    EXPECT_GT(north.position().z, 20.0f);
    EXPECT_GT(east.position().x, 20.0f);
}

TEST(TrafficJunction, WaysThatDoNotCrossAndFollowersGoWithoutWaiting) {
    JunctionWorld w;
    TrafficVehicle& north = w.car(0, Vec3(2, 0, -30), 10.0f);
    TrafficVehicle& behind = w.car(0, Vec3(2, 0, -43), 10.0f);
    TrafficVehicle& south = w.car(4, Vec3(-2, 0, 30), 10.0f);
    bool north_and_south = false;
    float slowest = 1e9f, slowest_behind = 1e9f;
    for (int i = 0; i < 50 * 6; ++i) {
        w.rt.frame(kStep);
        north_and_south = north_and_south || (in_crossing(north) && in_crossing(south));
        slowest = std::min({slowest, north.speed, south.speed});
        slowest_behind = std::min(slowest_behind, behind.speed);
    }
    EXPECT_TRUE(north_and_south);    // they pass each other in the crossing
    EXPECT_GT(slowest, 9.5f);        // nobody waited
    EXPECT_GT(slowest_behind, 7.5f); // the follower only kept its distance
    EXPECT_EQ(behind.lane, 1);
}

TEST(TrafficJunction, ABusyCrossingNeverLocks) {
    JunctionWorld w;
    // Queues from three sides, run for 40 s: every vehicle gets across.
    std::vector<Ref<TrafficVehicle>> cars;
    for (int k = 0; k < 5; ++k) {
        cars.push_back(&w.car(0, Vec3(2, 0, -20.0f - 12.0f * k), 9.0f));
        cars.push_back(&w.car(2, Vec3(-20.0f - 12.0f * k, 0, -2), 9.0f));
        cars.push_back(&w.car(4, Vec3(-2, 0, 20.0f + 12.0f * k), 9.0f));
    }
    std::vector<bool> across(cars.size(), false);
    for (int i = 0; i < 50 * 40; ++i) {
        w.rt.frame(kStep);
        bool east_in = false, other_in = false;
        for (std::size_t c = 0; c < cars.size(); ++c) {
            TrafficVehicle* v = cars[c].get();
            if (!v) continue;
            if ((v->lane == 1 || v->lane == 3 || v->lane == 5) && !in_crossing(*v)) across[c] = true;
            if (in_crossing(*v)) (v->heading().x > 0.7f ? east_in : other_in) = true;
        }
        ASSERT_FALSE(east_in && other_in) << "step " << i; // the eastbound ones cross only among themselves
    }
    for (std::size_t c = 0; c < cars.size(); ++c)
        EXPECT_TRUE(across[c]) << "vehicle " << c;
}

} // namespace
