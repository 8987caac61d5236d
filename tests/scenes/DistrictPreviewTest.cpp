// The level list's district preview in the real menu: its camera takes over while the list is up and a
// finger held to the right of where it went down turns it; BACK gives the showroom its camera again.
#include "engine/core/GameObject.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

namespace {

TEST(DistrictPreviewTest, TheListShowsTheChosenDistrictAndAFingerTurnsTheView) {
    engine::Runtime rt(4);
    rt.set_store(std::make_shared<engine::MemoryStore>());
    rt.add_frame_service([r = &rt] { engine::ui::navigator().frame(*r); });
    scenes::register_all(rt);
    rt.load_scene(0);
    rt.run_frames(3, 0.02f);
    engine::Camera* showroom = engine::Camera::main();
    ASSERT_NE(showroom, nullptr);
    engine::ui::find_control("PlayButton")->press();
    rt.run_frames(2, 0.02f);
    engine::Camera* preview = engine::Camera::main();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->game_object().name(), "DistrictPreviewCamera");
    const engine::Vec3 view = rt.find("DistrictView1")->transform().position();
    EXPECT_NEAR(glm::length(preview->transform().position() - view), 0.0f, 1e-4f);
    // One second with the finger 100 points right of where it went down (the screen is 1280 x 720).
    rt.input().queue_touch({0, {300, 650}, {0, 0}, engine::TouchPhase::Began});
    rt.frame(0.02f);
    for (int i = 0; i < 50; ++i) {
        rt.input().queue_touch({0, {400, 650}, {0, 0}, engine::TouchPhase::Moved});
        rt.frame(0.02f);
    }
    EXPECT_NEAR(preview->transform().euler_angles().y, 50.0f, 1.0f);
    engine::ui::find_control("LevelBack")->press();
    rt.run_frames(2, 0.02f);
    EXPECT_EQ(engine::Camera::main(), showroom);
}

} // namespace
