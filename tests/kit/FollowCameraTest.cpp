// The chase camera: where it settles, that its easing does not depend on the frame rate, that it freezes
// with time and that it pulls in before walls but not for the vehicle's own parts or triggers.
#include "kit/FollowCamera.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using kit::FollowCamera;

namespace {

// Kept apart from the gtest fixture so that one test can build several independent worlds. The
// Runtime comes first because the references below are bound to objects inside it.
struct CameraWorld {
    Runtime rt{1};
    Scene& scene = rt.scene();
    GameObject& car = scene.create("Car");
    GameObject& cam_obj = scene.create("Camera");
    FollowCamera* cam = nullptr;
    CameraWorld() {
        scene.system<PhysicsWorld>();
        cam = &cam_obj.add_component<FollowCamera>();
        cam->target = &car.transform();
    }
    Vec3 cam_pos() const { return cam_obj.transform().position(); }
    // The resting place with nothing in the way: back from the car along its heading by distance,
    // then up by height. For a car at (5, 0, 5) with yaw 90 that is (5 - distance, height, 5).
    Vec3 behind(const Vec3& car_pos, float yaw) const {
        return car_pos - angle_axis(yaw, kUp) * kForward * cam->distance + kUp * cam->height;
    }
};

struct CameraFixture : ::testing::Test, CameraWorld {};

TEST_F(CameraFixture, SnapJumpsBehindTheTargetLookingAtIt) {
    car.transform().set_position_and_rotation(Vec3(5, 0, 5), angle_axis(90.0f, kUp));
    cam->snap();
    EXPECT_NEAR(distance(cam_pos(), behind(Vec3(5, 0, 5), 90.0f)), 0.0f, 1e-4f);
    // A dot product of 1 between unit vectors means the camera faces exactly along the line to the
    // look point.
    Vec3 look = glm::normalize(cam->look_point() - cam_pos());
    EXPECT_NEAR(glm::dot(cam_obj.transform().forward(), look), 1.0f, 1e-4f);
}

TEST_F(CameraFixture, ItTrailsAMovingTargetAndEndsBehindIt) {
    cam->snap();
    // The target moves 50 units and turns a quarter circle in one step, so both position and
    // heading have to be eased.
    car.transform().set_position_and_rotation(Vec3(0, 0, 50), angle_axis(-90.0f, kUp));
    Vec3 start = cam_pos();
    rt.frame(1.0f / 60.0f);
    float first = distance(cam_pos(), start);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, distance(start, behind(Vec3(0, 0, 50), -90.0f)) * 0.2f); // eases, does not jump
    // 180 frames are three seconds, by which time the easing must have closed the gap to within a
    // centimetre.
    rt.run_frames(180, 1.0f / 60.0f);
    EXPECT_NEAR(distance(cam_pos(), behind(Vec3(0, 0, 50), -90.0f)), 0.0f, 0.01f);
    // A pitched nose (going up a ramp) does not lift the camera's trail off the ground heading.
    car.transform().set_rotation(quat_from_euler(Vec3(-20.0f, -90.0f, 0.0f)));
    rt.run_frames(180, 1.0f / 60.0f);
    EXPECT_NEAR(distance(cam_pos(), behind(Vec3(0, 0, 50), -90.0f)), 0.0f, 0.01f);
}

TEST(FollowCameraEasing, TheSameTimeGivesTheSamePathAtAnyFrameRate) {
    auto after_half_second = [](int fps) {
        CameraWorld w;
        w.cam->snap();
        w.car.transform().set_position(Vec3(0, 0, 20));
        // Both rates cover half a second: 10 frames at 20 fps, 120 at 240 fps. Easing by a fixed
        // share per frame would fail: at 10 % a frame, 35 % of the way would be left after 10
        // frames and almost nothing after 120.
        w.rt.run_frames(fps / 2, 1.0f / static_cast<float>(fps));
        return w.cam_pos();
    };
    Vec3 slow = after_half_second(20), fast = after_half_second(240);
    // The camera starts at z = -9 and heads for 11, so passing -4 means at least a quarter of the
    // way is done. Without this, two cameras that never moved would also agree.
    EXPECT_GT(slow.z, -9.0f + 5.0f); // well on its way
    EXPECT_NEAR(distance(slow, fast), 0.0f, 0.01f);
}

TEST_F(CameraFixture, ItHoldsStillWhileTimeIsFrozen) {
    cam->snap();
    car.transform().set_position(Vec3(30, 0, 0));
    rt.set_time_scale(0.0f);
    Vec3 before = cam_pos();
    rt.run_frames(30, 1.0f / 60.0f);
    EXPECT_EQ(cam_pos(), before);
    rt.set_time_scale(1.0f);
    // One frame of running time must move the camera, which shows that it was held by the freeze
    // and had not already arrived.
    rt.frame(1.0f / 60.0f);
    EXPECT_NE(cam_pos(), before);
}

TEST(FollowCameraWalls, ItPullsInBeforeSolidWallsOnly) {
    struct Case {
        const char* name;
        std::function<void(CameraWorld&)> build;
        bool pulls_in;
        float wall_face = 0.0f; // z of the wall's face towards the car
    };
    // The box is 1 thick and centred on z, so its face towards the car lies half a unit nearer: -5
    // gives -4.5 and -1.5 gives -1.0, the wall_face values below.
    auto wall_at = [](CameraWorld& w, float z, bool trigger) {
        GameObject& wall = w.scene.create("Wall");
        auto& box = wall.add_component<BoxCollider>(Vec3(20.0f, 20.0f, 1.0f));
        box.set_trigger(trigger);
        wall.transform().set_position(Vec3(0.0f, 0.0f, z));
    };
    const std::vector<Case> cases = {
        {"a wall between", [&](CameraWorld& w) { wall_at(w, -5.0f, false); }, true, -4.5f},
        {"a wall right behind the car", [&](CameraWorld& w) { wall_at(w, -1.5f, false); }, true, -1.0f},
        {"a trigger volume between", [&](CameraWorld& w) { wall_at(w, -5.0f, true); }, false},
        {"the car's own body and parts",
         [](CameraWorld& w) {
             w.car.add_component<BoxCollider>(Vec3(2.0f, 1.5f, 4.4f)).set_center(Vec3(0, 0.75f, 0));
             // The ladder is a child of the car and reaches from z = -6 to 0, right across the
             // camera's line of sight. It must be passed over because it belongs to the target,
             // not because it is out of the way.
             GameObject& ladder = w.scene.create("Ladder", w.car);
             ladder.add_component<BoxCollider>(Vec3(1.0f, 1.0f, 6.0f)).set_center(Vec3(0, 2.0f, -3.0f));
         },
         false},
        {"a wall beyond the camera", [&](CameraWorld& w) { wall_at(w, -12.0f, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraWorld w;
        c.build(w);
        w.rt.frame(0.02f); // let the physics take the colliders in
        w.cam->snap();
        w.rt.run_frames(30, 1.0f / 60.0f);
        Vec3 p = w.cam_pos();
        float from_look = distance(p, w.cam->look_point());
        EXPECT_EQ(w.cam->occluded(), c.pulls_in);
        if (c.pulls_in) {
            EXPECT_GT(p.z, c.wall_face); // on the car's side of the wall, never inside it
            // With the wall right behind the car both limits apply at once: the camera stays in
            // front of the face at -1.0 and still keeps min_distance from the look point.
            EXPECT_GE(from_look, w.cam->min_distance - 1e-3f);
            EXPECT_LT(from_look, w.cam->distance);
        } else {
            // Walls that do not count must leave the camera at its full trail, not merely
            // unflagged.
            EXPECT_NEAR(distance(p, w.behind(Vec3(0.0f), 0.0f)), 0.0f, 0.01f);
        }
    }
}

TEST_F(CameraFixture, MovingBehindAWallItComesInAtOnceRatherThanGlidingThrough) {
    cam->snap();
    GameObject& wall = scene.create("Wall");
    wall.add_component<BoxCollider>(Vec3(20.0f, 20.0f, 1.0f));
    // The wall fills z from 44.5 to 45.5. With the car at 48 the free resting place would be z =
    // 39, on the far side, so the camera has to end up between wall and car.
    wall.transform().set_position(Vec3(0.0f, 0.0f, 45.0f));
    rt.frame(0.02f);
    // The car drives through a gate in one jump; the wall now stands between it and the camera.
    car.transform().set_position(Vec3(0, 0, 48));
    // The position is checked after every frame, because a camera gliding through the wall would
    // still pass a check made only at the end.
    for (int i = 0; i < 60; ++i) {
        rt.frame(1.0f / 60.0f);
        float z = cam_pos().z;
        EXPECT_FALSE(z > 44.5f - 0.01f && z < 45.5f + 0.01f) << "inside the wall at frame " << i;
    }
    EXPECT_GT(cam_pos().z, 45.5f);
}

TEST_F(CameraFixture, WithoutATargetItStaysPut) {
    cam_obj.transform().set_position(Vec3(1, 2, 3));
    // A null target is a valid state: frames still run and the position stays exactly as it was
    // set.
    cam->target = nullptr;
    rt.run_frames(10, 1.0f / 60.0f);
    EXPECT_EQ(cam_pos(), Vec3(1, 2, 3));
}

} // namespace
