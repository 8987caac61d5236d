// The top-down touch camera: drag, pinch, twist, re-anchoring when fingers come and go, fingers on one
// point, and the desktop's wheel.
#include "game/camera/TouchCamera.h"

#include "TouchFixture.h"
#include "engine/core/GameObject.h"
#include "engine/looks/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

struct TouchCameraTest : ::testing::Test, touch_test::Screen {
    engine::GameObject* obj = nullptr;
    engine::Camera* cam = nullptr;
    game::TouchCamera* tc = nullptr;
    void SetUp() override {
        obj = &rt.scene().create("MapCamera");
        obj->transform().set_position({0, 100, 0});
        obj->transform().set_euler_angles({90, 0, 0}); // looking down, its x along world x
        cam = &obj->add_component<engine::Camera>();
        cam->orthographic = true;
        cam->orthographic_size = 10.0f;
        cam->pixel_width = 1600;
        cam->pixel_height = 1000;
        tc = &obj->add_component<game::TouchCamera>();
        tc->TestCamera = cam;
    }
    Vec3 pos() const { return obj->transform().position(); }
    // Two fingers symmetric about the screen's centre at a half-spread and angle (degrees).
    void two(TouchPhase phase, float half, float degrees) {
        const Vec2 c(800, 500);
        const float a = degrees * 3.14159265f / 180.0f;
        const Vec2 r(half * std::cos(a), half * std::sin(a));
        touch(0, phase, c + r);
        touch(1, phase, c - r);
        frame();
    }
};

TEST_F(TouchCameraTest, ATapMovesNothing) {
    touch(0, TouchPhase::Began, {700, 300});
    frame();
    touch(0, TouchPhase::Ended, {700, 300});
    frame();
    EXPECT_NEAR(glm::length(pos() - Vec3(0, 100, 0)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cam->orthographic_size, 10.0f);
}

TEST_F(TouchCameraTest, AHundredPixelDragAtSizeTenOnAThousandPixelScreenMovesTwoUnitsBack) {
    touch(0, TouchPhase::Began, {800, 500});
    frame();
    touch(0, TouchPhase::Moved, {900, 500});
    frame();
    EXPECT_NEAR(pos().x, -2.0f, 1e-4f); // along the camera's own -x, which is world -x here
    EXPECT_NEAR(pos().z, 0.0f, 1e-4f);
    EXPECT_NEAR(pos().y, 100.0f, 1e-4f);
}

TEST_F(TouchCameraTest, SpreadingFromTwoToFourHundredPixelsHalvesTheSizeAndClosingDoublesIt) {
    two(TouchPhase::Began, 100, 0);
    two(TouchPhase::Moved, 200, 0);
    EXPECT_NEAR(cam->orthographic_size, 5.0f, 1e-4f);
    two(TouchPhase::Moved, 100, 0);
    EXPECT_NEAR(cam->orthographic_size, 10.0f, 1e-4f);
    // Symmetric about the centre: the view does not slide.
    EXPECT_NEAR(glm::length(pos() - Vec3(0, 100, 0)), 0.0f, 1e-3f);
}

TEST_F(TouchCameraTest, TurningTheFingersTenDegreesCounterClockwiseRollsTheOtherWay) {
    two(TouchPhase::Began, 100, 0);
    two(TouchPhase::Moved, 100, 10);
    const engine::Quat roll =
        glm::inverse(engine::quat_from_euler({90, 0, 0})) * obj->transform().local_rotation();
    const Vec3 x = roll * Vec3(1, 0, 0); // turned about local z by -10 degrees
    EXPECT_NEAR(x.x, std::cos(glm::radians(10.0f)), 1e-4f);
    EXPECT_NEAR(x.y, -std::sin(glm::radians(10.0f)), 1e-4f);
    EXPECT_NEAR(cam->orthographic_size, 10.0f, 1e-4f);
}

TEST_F(TouchCameraTest, LiftingOneOfTwoFingersReanchorsWithoutAJump) {
    two(TouchPhase::Began, 100, 0);
    two(TouchPhase::Moved, 150, 0);
    const Vec3 before = pos();
    const float size = cam->orthographic_size;
    touch(0, TouchPhase::Moved, {1000, 700}); // finger 1 is up; finger 0 is elsewhere now
    frame();
    EXPECT_NEAR(glm::length(pos() - before), 0.0f, 1e-5f);
    EXPECT_EQ(cam->orthographic_size, size);
    ASSERT_TRUE(tc->oldTouchPositions[0].has_value());
    EXPECT_FALSE(tc->oldTouchPositions[1].has_value());
    touch(0, TouchPhase::Moved, {1000, 800}); // and from there it drags as usual
    frame();
    EXPECT_NEAR(pos().z - before.z, -100.0f * size / 1000.0f * 2.0f, 1e-3f);
}

TEST_F(TouchCameraTest, TwoFingersOnOnePointLeaveTheViewAsItIs) {
    two(TouchPhase::Began, 0, 0);
    two(TouchPhase::Moved, 100, 0); // from no spread
    two(TouchPhase::Moved, 0, 0);   // to no spread
    EXPECT_FLOAT_EQ(cam->orthographic_size, 10.0f);
    EXPECT_NEAR(glm::length(pos() - Vec3(0, 100, 0)), 0.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(obj->transform().local_rotation().w));
    two(TouchPhase::Moved, 100, 0); // spreading again zooms from there
    EXPECT_FLOAT_EQ(cam->orthographic_size, 10.0f);
    two(TouchPhase::Moved, 200, 0);
    EXPECT_NEAR(cam->orthographic_size, 5.0f, 1e-4f);
}

TEST_F(TouchCameraTest, TheWheelZoomsInAboutThePointerKeepingTheSpotUnderIt) {
    const Vec2 px(1200, 800); // pointer, screen pixels from the bottom left
    const Vec3 under_before = cam->screen_to_world_point({px.x, 1000 - px.y, 1.0f});
    rt.input().queue_pointer(rt.input().to_reference(px));
    rt.input().queue_scroll(1.0f);
    frame();
    EXPECT_LT(cam->orthographic_size, 10.0f);
    const Vec3 under_after = cam->screen_to_world_point({px.x, 1000 - px.y, 1.0f});
    EXPECT_NEAR(under_after.x, under_before.x, 1e-3f);
    EXPECT_NEAR(under_after.z, under_before.z, 1e-3f);
}

} // namespace
