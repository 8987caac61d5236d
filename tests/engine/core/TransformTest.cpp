// Transforms: world values through a parent's position, rotation and scale, point round trips, paths,
// reparenting, the pose version physics reads teleports from and the epoch of watched transforms.
#include "engine/core/Transform.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Small hierarchies are built in a fresh Runtime, moved through world or local setters, and read
// back through the other space. Vectors are compared per axis within a tolerance because rotations
// round, while transforms found by path or parent are compared by address. Two change counters are
// tested by reading them before and after a move: one kept per transform and one shared by the
// whole class. Only a difference or its absence is checked, so the size of a counter's step is
// left open.
void expect_near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct TransformFixture : ::testing::Test {
    Runtime rt{1};
    // Without a parent the object is created at the top of the scene. The returned reference
    // belongs to the scene's object, so it is used only while rt lives.
    Transform& make(const char* name, Transform* parent = nullptr) {
        return parent ? rt.scene().create(name, parent->game_object()).transform()
                      : rt.scene().create(name).transform();
    }
};

TEST_F(TransformFixture, ChildrenFollowTheParentsPositionRotationAndScale) {
    Transform& truck = make("truck");
    truck.set_position(Vec3(10.0f, 0.0f, 0.0f));
    truck.set_euler_angles(Vec3(0.0f, 90.0f, 0.0f)); // facing +x
    truck.set_local_scale(Vec3(2.0f));
    Transform& nozzle = make("nozzle", &truck);
    nozzle.set_local_position(Vec3(0.0f, 1.0f, 1.0f));

    expect_near(truck.forward(), Vec3(1.0f, 0.0f, 0.0f));
    // The local offset (0, 1, 1) doubles to (0, 2, 2), the 90 degree yaw turns its z into x to
    // give (2, 2, 0), and adding the truck's x of 10 gives (12, 2, 0).
    expect_near(nozzle.position(), Vec3(12.0f, 2.0f, 0.0f));
    expect_near(nozzle.lossy_scale(), Vec3(2.0f));
    expect_near(nozzle.forward(), truck.forward());

    // The offset from the truck is (0, 4, 0); the yaw leaves the y axis alone and dividing by the
    // scale of 2 gives a local y of 2.
    nozzle.set_position(Vec3(10.0f, 4.0f, 0.0f)); // world in, local out
    expect_near(nozzle.local_position(), Vec3(0.0f, 2.0f, 0.0f));
    const Vec3 p(0.3f, -1.0f, 2.5f);
    expect_near(truck.inverse_transform_point(truck.transform_point(p)), p);
}

TEST_F(TransformFixture, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    Transform& a = make("a");
    a.set_position(Vec3(5.0f, 0.0f, 0.0f));
    Transform& b = make("b");
    b.set_position(Vec3(1.0f, 2.0f, 3.0f));
    // The default keeps the world pose, so the local x becomes 1 - 5 = -4.
    b.set_parent(&a);
    expect_near(b.position(), Vec3(1.0f, 2.0f, 3.0f));
    expect_near(b.local_position(), Vec3(-4.0f, 2.0f, 3.0f));
    // Passing false keeps the local values instead, so the old local position is now read as the
    // world position and b jumps from x = 1 to x = -4.
    b.set_parent(nullptr, false);
    expect_near(b.position(), Vec3(-4.0f, 2.0f, 3.0f));
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_FALSE(b.is_child_of(a));
}

TEST_F(TransformFixture, FindWalksNamePaths) {
    Transform& root = make("FireMission");
    Transform& site = make("Site1", &root);
    Transform& fire = make("Fire", &site);
    EXPECT_EQ(root.find("Site1"), &site);
    EXPECT_EQ(root.find("Site1/Fire"), &fire);
    EXPECT_EQ(root.find("Fire"), nullptr); // direct children only
    EXPECT_EQ(root.find("Site1/Smoke"), nullptr);
    EXPECT_EQ(&fire.root(), &root);
    EXPECT_TRUE(fire.is_child_of(root));
}

TEST_F(TransformFixture, PoseVersionMovesWithTheObjectAndItsAncestors) {
    Transform& a = make("a");
    Transform& b = make("b", &a);
    const auto v0 = b.pose_version();
    // b itself is not touched here; its version has to change because its world pose depends on a.
    a.set_position(Vec3(1.0f, 0.0f, 0.0f));
    const auto v1 = b.pose_version();
    EXPECT_NE(v1, v0);
    b.set_local_rotation(angle_axis(10.0f, kUp));
    EXPECT_NE(b.pose_version(), v1);
    const auto a_version = a.pose_version();
    b.set_local_position(Vec3(0.0f, 1.0f, 0.0f)); // a child's move leaves the parent alone
    EXPECT_EQ(a.pose_version(), a_version);
}

TEST_F(TransformFixture, TheWatchedEpochMovesOnlyWithWatchedTransformsAndThoseAboveThem) {
    Transform& city = make("city");
    Transform& truck = make("truck", &city);
    Transform& wheel = make("wheel", &truck);
    // Unrelated to the watched truck during the loop, so its move must not count; it becomes the
    // truck's parent only afterwards.
    Transform& lamp = make("lamp");
    truck.watch();
    struct Case {
        const char* what;
        Transform* moved;
        bool bumps;
    };
    for (const Case& c : {Case{"the watched one", &truck, true}, Case{"one above it", &city, true},
                          Case{"one below it", &wheel, false}, Case{"one elsewhere", &lamp, false}}) {
        // The epoch is static and shared by all transforms, so it is read again for each case,
        // right before the move.
        const std::uint64_t before = Transform::watched_epoch();
        c.moved->set_local_position(c.moved->local_position() + Vec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(Transform::watched_epoch() != before, c.bumps) << c.what;
    }
    // Put below a new parent, a watched transform brings it under watch.
    truck.set_parent(&lamp);
    // Read after the reparenting, so a change caused by set_parent itself cannot make the check
    // pass.
    const std::uint64_t before = Transform::watched_epoch();
    lamp.set_local_position(Vec3(0.0f, 2.0f, 0.0f));
    EXPECT_NE(Transform::watched_epoch(), before);
}

TEST_F(TransformFixture, LookAtUsesTheYawConvention) {
    Transform& t = make("camera");
    // Yaw is measured from +z towards +x, so a target straight along +x gives 90 degrees and not
    // 0.
    t.look_at(Vec3(10.0f, 0.0f, 0.0f));
    EXPECT_NEAR(t.euler_angles().y, 90.0f, 1e-3f);
    expect_near(t.forward(), Vec3(1.0f, 0.0f, 0.0f));
}

} // namespace
