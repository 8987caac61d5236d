// Traffic in the real city keeps flowing around the player: it fills to its target, and vehicles do not lock
// each other up at the crossings.
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/RoadTraffic.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace engine;

TEST(CityTrafficTest, FillsToFiftyAndKeepsMoving) {
    Runtime rt(11);
    scenes::register_all(rt);
    rt.load_scene(1);
    rt.frame(1.0f / 60.0f);
    ui::find_control("Car1")->press();
    auto* traffic = rt.find_object_of_type<kit::RoadTraffic>();
    ASSERT_NE(traffic, nullptr);
    rt.run_frames(120, 1.0f / 60.0f);
    EXPECT_EQ(traffic->ai_vehicle_count(), 50);

    int samples = 0, moving = 0;
    for (int s = 0; s < 12; ++s) {
        rt.run_frames(600, 1.0f / 60.0f); // 10 s
        for (auto& v : traffic->vehicles())
            if (v) {
                ++samples;
                moving += v->speed > 1.0f;
            }
    }
    std::printf("moving %d of %d samples\n", moving, samples);
    EXPECT_GT(moving, samples * 6 / 10);
}
