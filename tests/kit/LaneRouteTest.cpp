// The shortest drive along lanes: ahead on one lane, round a block, the lane a heading starts on, turning
// round, arriving, unreachable, and no lanes.
#include "kit/LaneRoute.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using engine::Vec3;

// A one-way square block: 0 east along z = 0, 1 north along x = 100, 2 west along z = 100, 3 south along
// x = 0, each linked to the next; lane 4 stands alone.
kit::LaneGraph block() {
    kit::LaneGraph g;
    auto lane = [](Vec3 a, Vec3 b) {
        kit::Lane l;
        for (int i = 0; i <= 4; ++i)
            l.points.push_back(a + (b - a) * (float(i) / 4.0f));
        return l;
    };
    g.lanes = {lane({0, 0, 0}, {100, 0, 0}), lane({100, 0, 0}, {100, 0, 100}),
               lane({100, 0, 100}, {0, 0, 100}), lane({0, 0, 100}, {0, 0, 0}),
               lane({500, 0, 500}, {600, 0, 500})};
    for (int i = 0; i < 4; ++i)
        g.lanes[std::size_t(i)].next = {(i + 1) % 4};
    return g;
}

// Two-way roads on a 3 x 3 grid of crossings 100 m apart (x and z from 0 to 200), a lane each way 3 m
// right of the road's centre, points every 25 m; at a crossing a lane goes on into every lane leaving it but
// the one straight back, as the city's are linked.
kit::LaneGraph grid() {
    kit::LaneGraph g;
    std::vector<std::pair<Vec3, Vec3>> ends;
    auto add = [&](Vec3 a, Vec3 b) {
        for (int dir = 0; dir < 2; ++dir) {
            const Vec3 from = dir ? b : a, to = dir ? a : b;
            const Vec3 d = glm::normalize(to - from), right(d.z, 0.0f, -d.x);
            kit::Lane l;
            for (int i = 0; i <= 4; ++i)
                l.points.push_back(from + (to - from) * (float(i) / 4.0f) + right * 3.0f);
            g.lanes.push_back(l);
            ends.push_back({from, to});
        }
    };
    for (float z : {0.0f, 100.0f, 200.0f})
        for (float x : {0.0f, 100.0f})
            add({x, 0, z}, {x + 100, 0, z});
    for (float x : {0.0f, 100.0f, 200.0f})
        for (float z : {0.0f, 100.0f})
            add({x, 0, z}, {x, 0, z + 100});
    for (std::size_t in = 0; in < ends.size(); ++in)
        for (std::size_t out = 0; out < ends.size(); ++out)
            if (ends[out].first == ends[in].second && ends[out].second != ends[in].first)
                g.lanes[in].next.push_back(int(out));
    return g;
}

float route_length(const std::vector<Vec3>& r) {
    float sum = 0.0f;
    for (std::size_t i = 1; i < r.size(); ++i)
        sum += glm::length(r[i] - r[i - 1]);
    return sum;
}

TEST(LaneRoute, AheadOnTheSameLane) {
    auto r = kit::shortest_route(block(), {24, 0, 2}, {76, 0, -2});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r.front(), Vec3(24, 0, 0)); // from the vehicle's own place on the lane
    EXPECT_EQ(r[1], Vec3(25, 0, 0));
    EXPECT_EQ(r.back(), Vec3(75, 0, 0));
}

// Drifting across the road (nearer the other lane, or on the kerb) leaves the route on the lane the vehicle
// drives along; without a heading it takes the nearest lane.
TEST(LaneRoute, AHeadingKeepsTheRouteOnTheLaneRunningItsWay) {
    const kit::LaneGraph g = grid();
    const Vec3 goal{203, 0, 150}; // up the eastern road, on its lane running away from the first
    for (float z : {-4.0f, -1.0f, 0.0f, 2.0f, 5.0f}) {
        auto r = kit::shortest_route(g, {150, 0, z}, {1, 0, 0}, goal);
        ASSERT_FALSE(r.empty()) << z;
        EXPECT_FLOAT_EQ(r.front().z, -3.0f) << z;
        EXPECT_NEAR(r.front().x, 150.0f, 1e-3f) << z;
        EXPECT_LT(route_length(r), 210.0f) << z; // on east, then left at the next crossing
    }
    auto nearest = kit::shortest_route(g, {150, 0, 2}, goal);
    ASSERT_FALSE(nearest.empty());
    EXPECT_FLOAT_EQ(nearest.front().z, 3.0f);
}

// A goal just behind on the other lane: turning round beats a lap of the blocks, unless turning costs more
// than the lap saves; a zero heading never turns round; standing across the road takes the shorter way.
TEST(LaneRoute, TurnsRoundOnlyWhenThatIsShorterByMoreThanItsCost) {
    const kit::LaneGraph g = grid();
    const Vec3 at{150, 0, -3}, east{1, 0, 0}, goal{120, 0, 3};
    auto turned = kit::shortest_route(g, at, east, goal);
    ASSERT_FALSE(turned.empty());
    EXPECT_FLOAT_EQ(turned.front().z, 3.0f);
    EXPECT_LT(route_length(turned), 50.0f);
    auto onwards = kit::shortest_route(g, at, east, goal, 1e6f);
    ASSERT_FALSE(onwards.empty());
    EXPECT_FLOAT_EQ(onwards.front().z, -3.0f);
    EXPECT_GT(route_length(onwards), 300.0f);
    EXPECT_FLOAT_EQ(kit::shortest_route(g, at, Vec3(0), goal).front().z, -3.0f);
    // Standing across the road, either lane is half a turn away: the shorter way wins.
    auto across = kit::shortest_route(g, {150, 0, 0}, {0, 0, 1}, goal);
    ASSERT_FALSE(across.empty());
    EXPECT_FLOAT_EQ(across.front().z, 3.0f);
}

// A goal beside the road is as well reached on the lane running the vehicle's way: the route ends there,
// straight ahead, rather than on the far lane the goal lies a little nearer to.
TEST(LaneRoute, AGoalBesideTheRoadIsReachedOnEitherLane) {
    const kit::LaneGraph g = grid();
    auto r = kit::shortest_route(g, {150, 0, -3}, {1, 0, 0}, {180, 0, 5});
    ASSERT_FALSE(r.empty());
    EXPECT_FLOAT_EQ(r.front().z, -3.0f);
    EXPECT_EQ(r.back(), Vec3(175, 0, -3));
    EXPECT_LT(route_length(r), 30.0f);
}

// Rolling a few metres past the goal's lane point ends the route there instead of sending it round again.
TEST(LaneRoute, JustPastTheGoalIsArrivedNotALap) {
    auto r = kit::shortest_route(block(), {79, 0, 1}, {1, 0, 0}, {75, 0, 5});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.back(), Vec3(75, 0, 0));
    auto far_past = kit::shortest_route(block(), {95, 0, 1}, {1, 0, 0}, {75, 0, 5});
    EXPECT_GT(far_past.size(), 10u);
}

TEST(LaneRoute, FollowsTheLinksRoundTheBlock) {
    auto r = kit::shortest_route(block(), {50, 0, 0}, {50, 0, 100});
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front(), Vec3(50, 0, 0));
    EXPECT_EQ(r.back(), Vec3(50, 0, 100));
    bool via_east = false;
    for (const Vec3& p : r)
        via_east = via_east || p == Vec3(100, 0, 50);
    EXPECT_TRUE(via_east);
}

TEST(LaneRoute, BehindOnTheSameLaneGoesRoundTheBlock) {
    auto r = kit::shortest_route(block(), {75, 0, 0}, {25, 0, 0});
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), Vec3(25, 0, 0));
    EXPECT_GT(r.size(), 10u);
}

TEST(LaneRoute, UnreachableOrNoLanesGiveNoRoute) {
    EXPECT_TRUE(kit::shortest_route(block(), {50, 0, 0}, {550, 0, 500}).empty());
    EXPECT_TRUE(kit::shortest_route(kit::LaneGraph{}, {0, 0, 0}, {1, 0, 1}).empty());
}

} // namespace
