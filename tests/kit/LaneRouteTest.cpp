// The shortest drive along lanes: ahead on one lane, round a block, unreachable, and no lanes.
#include "kit/LaneRoute.h"

#include <gtest/gtest.h>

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

TEST(LaneRoute, AheadOnTheSameLane) {
    auto r = kit::shortest_route(block(), {24, 0, 2}, {76, 0, -2});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.front(), Vec3(25, 0, 0));
    EXPECT_EQ(r.back(), Vec3(75, 0, 0));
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
