// The walking character: keys and set inputs move it, the pointer turns it with the right button held,
// walls stop it, it stands on the ground, and disabled it ignores everything.
#include "kit/Walker.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

using namespace engine;
using kit::Walker;

namespace {

// The step is fixed at 20 ms, so each test covers the same number of frames on every machine.
constexpr float kFrame = 1.0f / 50.0f;

// Members initialise in declaration order: rt must come first because scene is a reference into
// it, and both objects are created through scene.
struct WalkerFixture : ::testing::Test {
    Runtime rt{1};
    Scene& scene = rt.scene();
    GameObject& ground = scene.create("Ground");
    GameObject& body = scene.create("Walker");
    Walker* walker = nullptr;

    void SetUp() override {
        scene.system<PhysicsWorld>();
        ground.add_component<BoxCollider>(Vec3(400.0f, 1.0f, 400.0f));
        // The box is 1 m thick and centred at -0.5, which puts its top at y = 0, so a walker on
        // the ground reads y = 0.
        ground.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));
        walker = &body.add_component<Walker>();
    }
    Vec3 pos() const { return body.transform().position(); }
    // Adding a half rounds to the nearest frame: 1.5 s gives 75, even if the division lands
    // slightly below a whole number and the cast would drop a frame.
    void seconds(float s) { rt.run_frames(static_cast<int>(s / kFrame + 0.5f), kFrame); }
};

TEST_F(WalkerFixture, BringsItsOwnKinematicCapsule) {
    // The fixture adds nothing but the Walker to this object, so a capsule or rigid body found
    // here came with that component.
    auto* capsule = body.get_component<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->height(), walker->height);
    EXPECT_FLOAT_EQ(capsule->center().y, walker->height * 0.5f); // origin at the feet
    ASSERT_NE(body.get_component<Rigidbody>(), nullptr);
    EXPECT_TRUE(body.get_component<Rigidbody>()->is_kinematic());
}

TEST_F(WalkerFixture, KeysWalkRelativeToTheFacing) {
    struct Case {
        Key key;
        Vec3 direction; // with yaw 0
    };
    const Case cases[] = {{Key::W, kForward}, {Key::Up, kForward}, {Key::S, -kForward},
                          {Key::D, kRight},   {Key::A, -kRight},   {Key::Left, -kRight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(key_name(c.key));
        // Starting from the origin each time lets the final position double as the distance moved.
        body.transform().set_position(Vec3(0.0f));
        rt.input().queue_key_down(c.key);
        seconds(1.0f);
        rt.input().queue_key_up(c.key);
        // One more frame takes in the release, so the next case doesn't run with two keys down.
        rt.frame(kFrame);
        Vec3 moved = pos();
        EXPECT_NEAR(glm::dot(moved, c.direction), walker->walk_speed, 0.25f);
        // Taking away the part along the expected direction leaves the sideways and vertical
        // drift, which should be almost nothing.
        EXPECT_NEAR(glm::length(moved - c.direction * glm::dot(moved, c.direction)), 0.0f, 0.05f);
        EXPECT_NEAR(moved.y, 0.0f, 0.02f);
    }

    // Shift runs; a turned walker walks its own way.
    walker->set_yaw(90.0f);
    body.transform().set_position(Vec3(0.0f));
    rt.input().queue_key_down(Key::W);
    rt.input().queue_key_down(Key::LeftShift);
    seconds(1.0f);
    EXPECT_NEAR(pos().x, walker->run_speed, 0.3f);
    EXPECT_NEAR(pos().z, 0.0f, 0.05f);
}

TEST_F(WalkerFixture, SetInputsMoveAndTurnIt) {
    // The turn input is a rate in degrees per second, so 90 held for one second gives a quarter
    // turn. It stays set until changed, hence the zero before walking.
    walker->set_turn(90.0f);
    seconds(1.0f);
    EXPECT_NEAR(walker->yaw(), 90.0f, 2.0f);
    EXPECT_NEAR(yaw_of(body.transform().forward()), 90.0f, 2.0f);
    walker->set_turn(0.0f);
    walker->set_move(1.0f, 0.0f);
    seconds(1.0f);
    EXPECT_NEAR(pos().x, walker->walk_speed, 0.25f);
    // Diagonal input is no faster than straight input.
    walker->set_move(1.0f, 1.0f);
    Vec3 from = pos();
    seconds(1.0f);
    // Unscaled, an input of (1, 1) has length 1.41 and would cover about 1.41 times the walking
    // distance.
    EXPECT_NEAR(glm::length(pos() - from), walker->walk_speed, 0.25f);
}

TEST_F(WalkerFixture, ThePointerTurnsItOnlyWithTheRightButtonHeld) {
    // This first position gives the later moves a known starting point.
    rt.input().queue_pointer(Vec2(100.0f, 100.0f));
    rt.frame(kFrame);
    rt.input().queue_pointer(Vec2(200.0f, 100.0f)); // 100 px right, no button
    rt.frame(kFrame);
    EXPECT_NEAR(walker->yaw(), 0.0f, 1e-3f);
    rt.input().queue_mouse_button(MouseButton::Right, true);
    rt.frame(kFrame);
    rt.input().queue_pointer(Vec2(300.0f, 60.0f)); // 100 px right, 40 px up
    rt.frame(kFrame);
    // Only the second 100 px counts; had the move without the button been added, the yaw would be
    // twice this.
    EXPECT_NEAR(walker->yaw(), 100.0f * walker->turn_degrees_per_pixel, 1e-3f);
    EXPECT_NEAR(walker->pitch(), 40.0f * walker->turn_degrees_per_pixel, 1e-3f);
}

TEST_F(WalkerFixture, DisabledItNeitherMovesNorTurns) {
    walker->set_enabled(false);
    walker->set_move(1.0f, 0.0f);
    walker->set_turn(90.0f);
    rt.input().queue_key_down(Key::W);
    seconds(1.0f);
    EXPECT_EQ(pos(), Vec3(0.0f));
    EXPECT_FLOAT_EQ(walker->yaw(), 0.0f);
    walker->set_enabled(true);
    // W is still down from before, so walking resumes without a new press. Clearing the turn keeps
    // the path along +z.
    walker->set_turn(0.0f);
    seconds(1.0f);
    EXPECT_GT(pos().z, 1.0f);
}

TEST_F(WalkerFixture, AWallStopsItAndItSlidesAlongAnAngledOne) {
    GameObject& wall = scene.create("Wall");
    wall.add_component<BoxCollider>(Vec3(20.0f, 4.0f, 1.0f));
    wall.transform().set_position(Vec3(0.0f, 2.0f, 3.5f)); // near face at z = 3
    walker->set_move(1.0f, 0.0f);
    seconds(2.0f);
    EXPECT_LE(pos().z, 3.0f - walker->radius + 0.01f);
    // The two bounds work together: the upper one shows the body stays a radius short of the face,
    // the lower one that it actually got there.
    EXPECT_GT(pos().z, 3.0f - walker->radius - 0.1f);

    // Walking at 45 degrees into the wall slides along it instead of sticking.
    body.transform().set_position(Vec3(0.0f, 0.0f, 2.0f));
    walker->set_yaw(45.0f);
    seconds(1.0f);
    // The forward input is still set, so x can only grow this far if the sideways half of the
    // motion survives the contact.
    EXPECT_GT(pos().x, 1.5f);
    EXPECT_LE(pos().z, 3.0f - walker->radius + 0.01f);
}

TEST_F(WalkerFixture, ItFallsOntoTheGroundAndStepsUpALowKerb) {
    body.transform().set_position(Vec3(0.0f, 3.0f, 0.0f));
    seconds(2.0f);
    EXPECT_NEAR(pos().y, 0.0f, 0.02f);
    EXPECT_TRUE(walker->grounded());

    GameObject& kerb = scene.create("Kerb");
    kerb.add_component<BoxCollider>(Vec3(20.0f, 0.2f, 20.0f));
    kerb.transform().set_position(Vec3(0.0f, 0.1f, 12.0f)); // from z = 2 on, 0.2 m high
    walker->set_move(1.0f, 0.0f);
    seconds(1.5f);
    // Past z = 4 it is well beyond the kerb's edge at z = 2, so the height below is measured on
    // top of it.
    EXPECT_GT(pos().z, 4.0f);
    EXPECT_NEAR(pos().y, 0.2f, 0.02f);
}

} // namespace
