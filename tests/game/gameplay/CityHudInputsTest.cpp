// The measures the city feeds its HUD with: drift strength, wrong way, road and hard braking.
#include "game/gameplay/CityHudInputs.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;
using game::HudMeasures;

TEST(HudMeasures, DriftStrengthFromSlipAndSpeed) {
    struct Case {
        float forward, ground;
        int drift;
    };
    for (const Case& c : {Case{50.0f, 50.0f, 0},        // straight on: no slip
                          Case{-30.0f, 30.0f, 0},       // reversing never drifts
                          Case{18.0f, 19.0f, 0},        // too slow to count
                          Case{49.24f, 50.0f, 250},     // 10 degrees at 50 km/h
                          Case{39.85f, 40.0f, 100},     // 5 degrees at 40: exactly 100, not yet drifting
                          Case{49.15f, 60.0f, 1050}}) { // 35 degrees at 60: the top band
        const float slip = HudMeasures::slip_degrees(c.forward, c.ground);
        EXPECT_NEAR(HudMeasures::drift_amount(slip, c.ground), c.drift, 2) << c.forward << " of " << c.ground;
    }
}

TEST(HudMeasures, WrongWayIsFacingAgainstTheNearestLane) {
    kit::LaneGraph g;
    g.lanes.push_back({{Vec3(0, 0, -50), Vec3(0, 0, 50)}, {}, 50.0f}); // northbound
    g.lanes.push_back({{Vec3(4, 0, 50), Vec3(4, 0, -50)}, {}, 50.0f}); // southbound beside it
    EXPECT_FALSE(HudMeasures::against_lane(g, {0.5f, 1, 0}, {0, 0, 1}));
    EXPECT_TRUE(HudMeasures::against_lane(g, {0.5f, 1, 0}, {0, 0, -1}));
    EXPECT_FALSE(HudMeasures::against_lane(g, {3.5f, 1, 0}, {0, 0, -1}));
    EXPECT_FALSE(HudMeasures::against_lane(g, {0.5f, 1, 0}, {1, 0, 0})); // across it, at a crossing
    EXPECT_FALSE(HudMeasures::against_lane(g, {30, 1, 0}, {0, 0, -1}));  // far from any lane
    EXPECT_FALSE(HudMeasures::against_lane({}, {0, 1, 0}, {0, 0, -1}));
}

TEST(HudMeasures, RoadReachesItsEdgeAndAShoulder) {
    const std::vector<kit::MapSegment> roads = {{Vec3(0, 0, -50), Vec3(0, 0, 50), 10.0f}};
    EXPECT_TRUE(HudMeasures::on_road(roads, {0, 1, 0}));
    EXPECT_TRUE(HudMeasures::on_road(roads, {6.0f, 1, 20}));
    EXPECT_FALSE(HudMeasures::on_road(roads, {7.0f, 1, 20}));
    EXPECT_FALSE(HudMeasures::on_road(roads, {0, 1, 60}));
    EXPECT_FALSE(HudMeasures::on_road({}, {0, 1, 0}));
}

TEST(HudMeasures, HardBrakingOnlyAtSpeed) {
    EXPECT_TRUE(HudMeasures::hard_braking(60.0f, 0.0f, 1.0f, false));
    EXPECT_TRUE(HudMeasures::hard_braking(60.0f, 0.0f, 0.0f, true));
    EXPECT_TRUE(HudMeasures::hard_braking(60.0f, -1.0f, 0.0f, false)); // reverse throttle brakes first
    EXPECT_FALSE(HudMeasures::hard_braking(60.0f, 1.0f, 0.2f, false));
    EXPECT_FALSE(HudMeasures::hard_braking(30.0f, 0.0f, 1.0f, false));
    EXPECT_FALSE(HudMeasures::hard_braking(-50.0f, 1.0f, 0.0f, false)); // reversing fast, throttle forward
}

TEST(MeterBackdrop, FadesInAsTheDriftWheelFills) {
    struct Case {
        float fill, alpha;
    };
    // No drift: no box; a slide just starting: barely there round its thin arc; well under way and
    // drifting: the whole backdrop.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.06f, 0.072f}, Case{0.3f, 0.36f}, Case{0.6f, 0.72f},
                          Case{1.0f, 0.72f}, Case{-0.5f, 0.0f}, Case{3.0f, 0.72f}})
        EXPECT_NEAR(game::MeterBackdrop::alpha_for(c.fill, 0.72f), c.alpha, 1e-4f) << c.fill;
}

} // namespace
