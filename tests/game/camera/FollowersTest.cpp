// The yaw touch camera, the tag follower, the look towards the player's vehicle and the two spinners.
#include "game/camera/LookAt.h"
#include "game/camera/ObjectFollow.h"
#include "game/camera/Rotate.h"
#include "game/camera/RotateCameraByTouchYOnly.h"
#include "game/camera/Text_lookat.h"

#include "TouchFixture.h"
#include "engine/core/GameObject.h"
#include "engine/looks/Camera.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Mission_Manager.h"

#include <gtest/gtest.h>

namespace {

using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// The tests place touches or objects, run frames of 0.02 s and compare the resulting transforms
// with values worked out by hand. The yaw camera keeps the point where a finger went down and
// turns at each physics step by the distance from it; the followers find their target through a
// tag or through the mission controller; the spinners depend on game time alone. Yaw tests share a
// camera that has already started, and vehicle tests share a static controller pointer that must
// be cleared afterwards.
struct YawTest : ::testing::Test, touch_test::Screen {
    engine::GameObject* cam_obj = nullptr;
    game::RotateCameraByTouchYOnly* yaw = nullptr;
    void SetUp() override {
        cam_obj = &rt.scene().create("Preview");
        auto& cam = cam_obj->add_component<engine::Camera>();
        yaw = &cam_obj->add_component<game::RotateCameraByTouchYOnly>();
        yaw->cam = &cam;
        step(); // started
    }
    float heading() const { return engine::euler_from_quat(cam_obj->transform().rotation()).y; }
    // One frame of 0.02 s: exactly one physics step.
    void step() { rt.frame(0.02f); }
};

// Each step adds (800 - 900) * 0.02 * 0.5 * -1 = 1 degree, so 50 steps give 50. The start stays at
// 800 while the finger moves, so a constant offset gives a constant turning rate.
TEST_F(YawTest, AFingerAHundredPixelsRightOfItsStartTurnsAboutFiftyDegreesASecond) {
    touch(0, TouchPhase::Began, {800, 500});
    step();
    for (int i = 0; i < 50; ++i) { // one second
        touch(0, TouchPhase::Moved, {900, 500});
        step();
    }
    EXPECT_NEAR(yaw->rotY, 50.0f, 1e-3f);
    EXPECT_NEAR(heading(), 50.0f, 1e-2f);
    // Held still, it stops turning.
    touch(0, TouchPhase::Stationary, {900, 500});
    // The finger is still 100 pixels from its start, so it is the Stationary phase that stops the
    // turn, not the distance.
    step();
    EXPECT_NEAR(yaw->rotY, 50.0f, 1e-3f);
}

TEST_F(YawTest, DownAndUpWithoutMovingDoesNotTurn) {
    touch(0, TouchPhase::Began, {800, 500});
    step();
    touch(0, TouchPhase::Ended, {800, 500});
    step();
    EXPECT_EQ(yaw->rotY, 0.0f);
}

// The end of a touch resets the stored start to zero. A later move to x = 100 without a Began
// therefore gives (0 - 100) * 0.02 * 0.5 * -1 = 1 degree.
TEST_F(YawTest, AfterAnEndAMoveWhoseStartWasNotSeenIsMeasuredFromZero) {
    touch(0, TouchPhase::Began, {800, 500});
    step();
    touch(0, TouchPhase::Ended, {800, 500});
    step();
    touch(0, TouchPhase::Moved, {100, 500});
    step();
    EXPECT_NEAR(yaw->rotY, (0.0f - 100.0f) * 0.02f * 0.5f * -1.0f, 1e-4f);
}

// Began lasts a single frame, so reading touches only in the physics step would miss it here. The
// start would then stay at 0 and the move to 900 would turn 9 degrees instead of 1.
TEST_F(YawTest, AFingerThatWentDownInAFrameWithoutAPhysicsStepStillSetsTheStart) {
    touch(0, TouchPhase::Began, {800, 500});
    rt.frame(0.001f); // too short for a physics step
    EXPECT_NEAR(yaw->initTouch.position.x, 800.0f, 1e-3f);
    touch(0, TouchPhase::Moved, {900, 500});
    step();
    EXPECT_NEAR(yaw->rotY, 1.0f, 1e-4f); // measured from where it went down, not from the edge
}

// Both fingers go down in the same frame; the one handled later overwrites the start, together
// with its finger id.
TEST_F(YawTest, WithTwoFingersTheOneThatBeganLastSetsTheStart) {
    touch(0, TouchPhase::Began, {100, 500});
    touch(1, TouchPhase::Began, {600, 500});
    step();
    EXPECT_EQ(yaw->initTouch.finger_id, 1);
    EXPECT_NEAR(yaw->initTouch.position.x, 600.0f, 1e-3f);
}

TEST(ObjectFollowTest, KeepsTwoUnitsAboveTheTaggedObjectWithoutTurning) {
    engine::Runtime rt{1};
    engine::GameObject& car = rt.scene().create("Car");
    car.set_tag("Player");
    car.transform().set_position({5, 0, 7});
    car.transform().set_euler_angles({0, 40, 0});
    engine::GameObject& light = rt.scene().create("Light");
    auto& f = light.add_component<game::ObjectFollow>();
    f.m_sTagToFollow = "Player";
    f.m_vOffset = {0, 2, 0};
    rt.frame(0.02f);
    // Moved after the first frame, so the second frame proves that the position is followed and
    // not just copied once: (9, 1, -3) + (0, 2, 0) = (9, 3, -3).
    car.transform().set_position({9, 1, -3});
    rt.frame(0.02f);
    EXPECT_NEAR(glm::length(light.transform().position() - Vec3(9, 3, -3)), 0.0f, 1e-5f);
    // A w of 1 is the identity rotation: the car's 40 degree yaw is not passed on.
    EXPECT_NEAR(light.transform().rotation().w, 1.0f, 1e-6f);
}

// A missing tag is a handled case: the component logs the tag it looked for and leaves its own
// position alone over several frames.
TEST(ObjectFollowTest, WithoutATaggedObjectItSaysSoAndStays) {
    engine::Runtime rt{1};
    engine::LogCapture log;
    engine::GameObject& light = rt.scene().create("Light");
    light.transform().set_position({1, 2, 3});
    light.add_component<game::ObjectFollow>().m_sTagToFollow = "Nobody";
    rt.run_frames(3, 0.02f);
    EXPECT_TRUE(log.contains("GO with tag: Nobody"));
    EXPECT_NEAR(glm::length(light.transform().position() - Vec3(1, 2, 3)), 0.0f, 1e-6f);
}

struct PlayerVehicleTest : ::testing::Test {
    engine::Runtime rt{1};
    engine::GameObject* car = nullptr;
    void SetUp() override {
        // The chain the followers read: the mission controller's vehicle manager's current vehicle. Both
        // controllers sit on an inactive object, so they never wake.
        engine::GameObject& ctl = rt.scene().create("Controllers");
        // Switched off before the components are added, so that adding them cannot wake them.
        ctl.set_active(false);
        auto& mm = ctl.add_component<game::Mission_Manager>();
        auto& vm = ctl.add_component<game::VehicleManager>();
        // Set by hand because a controller that never wakes cannot register itself.
        game::Mission_Manager::instance = &mm;
        mm.VeH_manager = &vm;
        car = &rt.scene().create("Car");
        vm.CurrentPlayer = &car->transform();
    }
    // The controller dies with this fixture's runtime, and the static pointer would be left
    // dangling for the next test.
    void TearDown() override { game::Mission_Manager::instance = nullptr; }
};

// The yaw comes from the target's own coordinates, not from the direction between the two objects:
// (10, 0, 0) gives 90 degrees. Measured from the sign at (-30, 5, 12) it would be about 107.
TEST_F(PlayerVehicleTest, LookAtWithTheTargetAtTenAlongXFacesPlusXWhereverItStands) {
    car->transform().set_position({10, 0, 0});
    engine::GameObject& sign = rt.scene().create("Sign");
    sign.transform().set_position({-30, 5, 12});
    auto& look = sign.add_component<game::LookAt>();
    rt.frame(0.02f);
    EXPECT_EQ(look.target.get(), &car->transform());
    const Vec3 fwd = sign.transform().forward();
    EXPECT_NEAR(fwd.x, 1.0f, 1e-5f);
    EXPECT_NEAR(fwd.z, 0.0f, 1e-5f);
    EXPECT_NEAR(engine::euler_from_quat(sign.transform().local_rotation()).y, 90.0f, 1e-3f);
    // The target high up: only the yaw is kept.
    car->transform().set_position({0, 50, 10});
    // At (0, 50, 10) the height is dropped, which leaves +Z, a yaw of 0.
    rt.frame(0.02f);
    EXPECT_NEAR(sign.transform().forward().y, 0.0f, 1e-5f);
    EXPECT_NEAR(sign.transform().forward().z, 1.0f, 1e-5f);
}

// The target is never assigned here, so the component starts with an empty one and has to fetch
// the vehicle itself. The label's rotation stays the identity.
TEST_F(PlayerVehicleTest, TextLookatTakesThePlayersVehicleAgainWhenItsTargetWentAwayAndTurnsNothing) {
    engine::GameObject& label = rt.scene().create("Label");
    auto& t = label.add_component<game::Text_lookat>();
    car->transform().set_position({10, 0, 0});
    rt.frame(0.02f);
    EXPECT_EQ(t.target.get(), &car->transform());
    EXPECT_NEAR(label.transform().rotation().w, 1.0f, 1e-6f);
}

// 100 frames of 0.02 s are 2 s, so 90 degrees means a fixed 45 degrees a second; the speed of 7
// has no effect.
TEST(SpinnerTest, RotateTurnsNinetyDegreesAboutZInTwoSecondsWhateverItsSpeedSaid) {
    engine::Runtime rt{1};
    engine::GameObject& fan = rt.scene().create("Fan");
    fan.add_component<game::Rotate>().speed = 7.0f;
    rt.run_frames(100, 0.02f);
    // A quarter turn about Z carries the X axis onto Y, which checks the direction as well as the
    // angle.
    const Vec3 x = fan.transform().rotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(x.x, 0.0f, 1e-4f);
    EXPECT_NEAR(x.y, 1.0f, 1e-4f);
}

// This class differs from the one above only in the case of its name. Its axis holds degrees per
// second: 30 * 3 s = 90.
TEST(SpinnerTest, LowerCaseRotateTurnsAtItsAxisRatesAndStandsStillWhileTimeIsFrozen) {
    engine::Runtime rt{1};
    engine::GameObject& dish = rt.scene().create("Radar");
    dish.add_component<game::rotate>().axis = {0, 30, 0};
    rt.run_frames(150, 0.02f); // 3 s
    EXPECT_NEAR(engine::euler_from_quat(dish.transform().rotation()).y, 90.0f, 1e-2f);
    // Frames still run at time scale zero, but game time does not advance, so the angle must not
    // change.
    rt.set_time_scale(0.0f);
    rt.run_frames(50, 0.02f);
    EXPECT_NEAR(engine::euler_from_quat(dish.transform().rotation()).y, 90.0f, 1e-2f);
}

} // namespace
