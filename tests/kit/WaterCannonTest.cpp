// The water cannon's aiming: the arc it picks lands on the target, and the nozzle turns within its limits.
#include "kit/WaterCannon.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Where water fired at this elevation from the origin is when it has travelled d horizontally.
float height_at(float d, float elevation_deg, float v, float g) {
    float e = glm::radians(elevation_deg);
    float t = d / (v * std::cos(e));
    return v * std::sin(e) * t - 0.5f * g * t * t;
}

TEST(WaterCannonTest, ElevationLandsTheArcOnTheTarget) {
    struct Case {
        float d, h;
    } cases[] = {{10, 0}, {25, 5}, {14, -1.5f}, {40, 10}, {5, 8}};
    for (auto c : cases) {
        float e = kit::WaterCannon::elevation_for(c.d, c.h, 25.0f, 3.43f);
        EXPECT_NEAR(height_at(c.d, e, 25.0f, 3.43f), c.h, 0.05f) << c.d << "," << c.h;
    }
    // Out of reach: the farthest throw.
    EXPECT_FLOAT_EQ(kit::WaterCannon::elevation_for(1000.0f, 0.0f, 10.0f, 9.81f), 45.0f);
}

TEST(WaterCannonTest, AimsRelativeToTheVehicleAndKeepsItsLimits) {
    Runtime rt;
    GameObject& truck = rt.scene().create("truck");
    truck.transform().set_euler_angles({0, 90, 0}); // facing +x
    GameObject& nozzle = rt.scene().create("nozzle", truck);
    auto& cannon = nozzle.add_component<kit::WaterCannon>();
    cannon.aim_at(Vec3(0, 0, 20)); // to the truck's left
    EXPECT_NEAR(cannon.target_yaw(), -90.0f, 0.01f);
    for (int i = 0; i < 120; ++i)
        rt.frame(1.0f / 60.0f);
    EXPECT_TRUE(cannon.on_target());
    Vec3 f = nozzle.transform().forward();
    EXPECT_NEAR(yaw_of(f), 0.0f, 0.5f); // world heading +z
    EXPECT_GT(f.y, 0.0f);               // tilted up for the arc

    cannon.aim_at(Vec3(-20, 0, 0)); // straight behind: past the turning limit
    EXPECT_FLOAT_EQ(std::fabs(cannon.target_yaw()), cannon.max_yaw);
    cannon.set_turn_input(1.0f, 0.0f);
    for (int i = 0; i < 600; ++i)
        rt.frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(cannon.yaw(), cannon.max_yaw);
}

} // namespace
