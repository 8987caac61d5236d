// The minimap's north-up mapping around its target and the target's heading.
#include "kit/Minimap.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;
using kit::Minimap;

namespace {

// Places one car and one map component in a fresh runtime and checks world points turned into map
// fractions, with the target at (0.5, 0.5). A test first picks the target, then moves or destroys
// it, and reads the map again. Members are built in declaration order, so rt has to stay ahead of
// the two references taken from its scene.
struct MinimapFixture : ::testing::Test {
    Runtime rt{1};
    GameObject& car = rt.scene().create("Car");
    Minimap& map = rt.scene().create("MiniMap").add_component<Minimap>();
};

TEST_F(MinimapFixture, MapsWorldPointsNorthUpAroundTheTarget) {
    map.set_target(&car);
    map.view_radius = 100.0f;
    // The 135 degree turn and the 5 m height would shift the results below if the map rotated with
    // the car or used height.
    car.transform().set_position_and_rotation(Vec3(100, 5, 50), angle_axis(135.0f, kUp));
    struct Case {
        Vec3 offset;
        Vec2 expected;
        bool on_map;
    };
    const Case cases[] = {
        {Vec3(0, 0, 0), Vec2(0.5f, 0.5f), true},
        {Vec3(100, 0, 0), Vec2(1.0f, 0.5f), true},     // east edge
        {Vec3(0, 0, 100), Vec2(0.5f, 1.0f), true},     // north edge
        {Vec3(-50, 0, -50), Vec2(0.25f, 0.25f), true}, // south-west
        {Vec3(0, 40, 0), Vec2(0.5f, 0.5f), true},      // height does not matter
        {Vec3(150, 0, 0), Vec2(1.25f, 0.5f), false},   // off the map
        {Vec3(0, 0, -101), Vec2(0.5f, -0.005f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_string(c.offset));
        // Each axis is 0.5 + offset / (2 * view_radius): -50 m gives 0.5 - 50 / 200 = 0.25. Points
        // beyond the radius are not clamped, so 150 m gives 1.25.
        Vec2 m = map.to_map(Vec3(100, 5, 50) + c.offset);
        EXPECT_NEAR(m.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(m.y, c.expected.y, 1e-5f);
        EXPECT_EQ(map.on_map(Vec3(100, 5, 50) + c.offset), c.on_map);
    }
    // The heading turns the marker, not the map.
    EXPECT_NEAR(map.target_heading(), 135.0f, 1e-3f);
}

TEST_F(MinimapFixture, HeadingIsTheTargetsYawInZeroTo360) {
    map.set_target(&car);
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f, 359.0f}) {
        car.transform().set_rotation(quat_from_euler(Vec3(10.0f, yaw, 5.0f))); // pitch and roll ignored
        EXPECT_NEAR(map.target_heading(), yaw, 0.05f) << yaw;
    }
}

TEST_F(MinimapFixture, RetargetingFollowsTheNewVehicleAndNoTargetMeansTheOrigin) {
    GameObject& truck = rt.scene().create("Truck");
    truck.transform().set_position(Vec3(-30, 0, 10));
    map.set_target(&car);
    map.set_target(&truck);
    EXPECT_EQ(map.get_target(), &truck);
    EXPECT_EQ(map.target_position(), Vec3(-30, 0, 10));

    rt.scene().destroy(truck);
    // A frame runs between destroying the target and reading the map.
    rt.frame(0.02f);
    EXPECT_EQ(map.get_target(), nullptr);
    EXPECT_EQ(map.target_position(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(map.target_heading(), 0.0f);
    EXPECT_EQ(map.to_map(Vec3(0.0f)), Vec2(0.5f, 0.5f));
}

TEST_F(MinimapFixture, ADegenerateViewRadiusStillMapsFinitely) {
    map.view_radius = 0.0f;
    Vec2 m = map.to_map(Vec3(0.5f, 0.0f, 0.0f));
    // With a radius of 1 m, 0.5 + 0.5 / 2 = 0.75.
    EXPECT_NEAR(m.x, 0.75f, 1e-5f); // treated as 1 m
}

} // namespace
