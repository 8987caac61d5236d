// The physics world: drag as the game means it, triggers on both sides, ray casts, teleports, deactivation.
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Speeds turn into distances through this step: 5 m/s is 0.1 m a step, and 50 steps are one
// second.
constexpr float kStep = 0.02f;

// Writes every contact call as "kind:other-name:other-tag" so tests can read what each side heard.
struct ContactLog : Behaviour {
    // Points at a vector the test owns, so one test can give each side its own log and still read
    // it after the object is switched off.
    std::vector<std::string>* out;
    explicit ContactLog(std::vector<std::string>& o) : out(&o) {}
    // The collider passed in is the other side's, so an entry names what was met and never the
    // object that logs it.
    void on_trigger_enter(Collider& c) override {
        out->push_back("enter:" + c.name() + ":" + c.game_object().tag());
    }
    void on_trigger_stay(Collider& c) override {
        out->push_back("stay:" + c.name() + ":" + c.game_object().tag());
    }
    void on_trigger_exit(Collider& c) override {
        out->push_back("exit:" + c.name() + ":" + c.game_object().tag());
    }
};

int count_prefix(const std::vector<std::string>& v, const std::string& p) {
    int n = 0;
    for (auto& s : v)
        if (s.rfind(p, 0) == 0) ++n;
    return n;
}

struct PhysicsFixture : ::testing::Test {
    Runtime rt{3};
    Scene& scene() { return rt.scene(); }
    void steps(int n) { rt.run_frames(n, kStep); }

    GameObject& make_static_box(const std::string& name, const Vec3& pos, const Vec3& size,
                                bool trigger = false) {
        // The size is the full extent and the position is the centre. Without a Rigidbody the box
        // is static, and it moves only when a test sets its transform.
        GameObject& g = scene().create(name);
        g.transform().set_position(pos);
        g.add_component<BoxCollider>(size).set_trigger(trigger);
        return g;
    }
    // A free body with gravity off, so only drag changes its velocity.
    Rigidbody& make_floating_ball(const std::string& name, const Vec3& pos, const Vec3& velocity) {
        GameObject& g = scene().create(name);
        g.transform().set_position(pos);
        g.add_component<SphereCollider>(0.5f);
        auto& rb = g.add_component<Rigidbody>(10.0f);
        rb.set_use_gravity(false);
        rb.set_angular_drag(0.0f);
        rb.set_velocity(velocity);
        return rb;
    }
};

// Each step divides the velocity by 1 + drag x 0.02. Drag 250 leaves a sixth, so 10 m/s becomes
// 1.67 after one step; drag 10 leaves 1/1.2, about 1.6 m/s after ten; drag 0 changes nothing.
TEST_F(PhysicsFixture, DragScalesVelocityEveryStepAsTheGameExpects) {
    struct Case {
        float drag;
        int steps;
    };
    for (Case c : {Case{250.0f, 50}, Case{0.0f, 50}, Case{0.05f, 50}, Case{10.0f, 10}}) {
        SCOPED_TRACE("drag " + std::to_string(c.drag));
        Rigidbody& rb = make_floating_ball("ball", Vec3(0.0f), Vec3(10.0f, 0.0f, 0.0f));
        rb.set_drag(c.drag);
        float expected = 10.0f;
        for (int i = 0; i < c.steps; ++i) {
            steps(1);
            expected *= 1.0f / (1.0f + c.drag * kStep);
            // Checked after every step, because a drag applied one step late would end up just as
            // close to zero.
            ASSERT_NEAR(rb.velocity().x, expected, 1e-3f * 10.0f) << "step " << i;
        }
        EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-5f);
        // The next ball starts at the same spot, so this one must be out of the world first or the
        // two would collide.
        scene().destroy(rb.game_object());
        steps(1);
    }
}

TEST_F(PhysicsFixture, DragOf250HoldsAndZeroReleases) {
    Rigidbody& held = make_floating_ball("held", Vec3(0.0f), Vec3(0.0f, 0.0f, 20.0f));
    held.set_drag(250.0f);
    Rigidbody& free = make_floating_ball("free", Vec3(10.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 20.0f));
    steps(50);
    // 20 m/s stops within a second after moving a handful of centimetres past the first step.
    EXPECT_LT(glm::length(held.velocity()), 1e-3f);
    // Covers a first move at full speed, 20 x 0.02 = 0.4 m, plus the 0.08 m that all the later
    // shrinking moves add up to.
    EXPECT_LT(held.transform().position().z, 0.5f);
    EXPECT_NEAR(free.velocity().z, 20.0f, 1e-3f);
    EXPECT_NEAR(free.transform().position().z, 20.0f, 0.05f);
    // Released, a push moves it again.
    held.set_drag(0.0f);
    // Drag has eaten the old speed, so releasing the body does not bring it back; it needs a new
    // push.
    held.set_velocity(Vec3(0.0f, 0.0f, 5.0f));
    steps(50);
    EXPECT_NEAR(held.velocity().z, 5.0f, 1e-3f);
}

TEST_F(PhysicsFixture, BodiesFallAndRestOnStaticGround) {
    make_static_box("ground", Vec3(0.0f, -0.5f, 0.0f), Vec3(50.0f, 1.0f, 50.0f));
    GameObject& crate = scene().create("crate");
    crate.transform().set_position(Vec3(0.0f, 3.0f, 0.0f));
    crate.add_component<BoxCollider>(Vec3(1.0f));
    auto& rb = crate.add_component<Rigidbody>(20.0f);
    // The 2.5 m fall takes about 0.7 s, so 3 s leave time to settle. The ground's top is at y = 0,
    // which puts the centre of a 1 m crate at rest at 0.5.
    steps(150);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    // A dot product above 0.999 allows a tilt of less than 3 degrees.
    EXPECT_GT(glm::dot(crate.transform().up(), kUp), 0.999f);
}

TEST_F(PhysicsFixture, ChildCollidersBecomePartOfTheBodyAbove) {
    GameObject& root = scene().create("truck");
    root.transform().set_position(Vec3(0.0f, 10.0f, 0.0f));
    auto& rb = root.add_component<Rigidbody>(100.0f);
    rb.set_use_gravity(false);
    GameObject& cab = scene().create("cab", root);
    // The cab spans z = 1 to 3 and the sensor, at the root's origin, z = -1 to 1. A ray down at z
    // = 2 therefore meets only the cab, and one at z = 0 only the sensor.
    cab.transform().set_local_position(Vec3(0.0f, 0.0f, 2.0f));
    auto& cab_box = cab.add_component<BoxCollider>(Vec3(2.0f));
    GameObject& sensor = scene().create("sensor", root);
    sensor.add_component<SphereCollider>(1.0f).set_trigger(true);
    // Holds before any step has run: the collider finds the body on its parent when it is added.
    EXPECT_EQ(cab_box.attached_rigidbody(), &rb);

    rb.set_velocity(Vec3(1.0f, 0.0f, 0.0f));
    // 50 steps at 1 m/s carry the truck to x = 1, which is where the rays below come down.
    steps(50);
    // The child rides with the body, and a ray finds the child's object.
    EXPECT_NEAR(cab.transform().position().x, 1.0f, 0.02f);
    auto hit = scene().system<PhysicsWorld>().raycast(Vec3(1.0f, 20.0f, 2.0f), -kUp, 30.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->game_object(), &cab);
    // The body is at y = 10 and the cab is 2 m high, so its top is at 11.
    EXPECT_NEAR(hit->point.y, 11.0f, 0.05f);
    // The trigger is skipped unless asked for.
    auto through = scene().system<PhysicsWorld>().raycast(Vec3(1.0f, 20.0f, 0.0f), -kUp, 30.0f);
    EXPECT_FALSE(through);
    // The last argument lets triggers count as hits; the ray is otherwise the same as the one that
    // found nothing.
    auto sensed = scene().system<PhysicsWorld>().raycast(Vec3(1.0f, 20.0f, 0.0f), -kUp, 30.0f, true);
    ASSERT_TRUE(sensed);
    EXPECT_EQ(&sensed->game_object(), &sensor);
}

TEST_F(PhysicsFixture, RaycastReportsTheNearestHitAndHonoursIgnore) {
    GameObject& near_wall = make_static_box("near", Vec3(0.0f, 0.0f, 5.0f), Vec3(4.0f, 4.0f, 1.0f));
    make_static_box("far", Vec3(0.0f, 0.0f, 10.0f), Vec3(4.0f, 4.0f, 1.0f));
    PhysicsWorld& world = scene().system<PhysicsWorld>();
    auto hit = world.raycast(Vec3(0.0f), kForward, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object().name(), "near");
    // The wall is centred on z = 5 and 1 m deep, so its near face is at 4.5. The normal points
    // back towards the start of the ray.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    // Ignoring the near wall must let the ray go on to the next one, not end it with no hit.
    auto past = world.raycast(Vec3(0.0f), kForward, 100.0f, false, near_wall.get_component<Collider>());
    ASSERT_TRUE(past);
    EXPECT_EQ(past->game_object().name(), "far");

    EXPECT_FALSE(world.raycast(Vec3(0.0f), kForward, 4.0f)) << "too short to reach";
    // Rays that start just short of a surface still find it (ground probes and particles do this).
    for (float gap : {0.1f, 0.02f, 0.005f}) {
        auto close = world.raycast(Vec3(1.0f, 1.0f, 4.5f - gap), kForward, 0.5f);
        ASSERT_TRUE(close) << "gap " << gap;
        EXPECT_NEAR(close->distance, gap, 2e-3f);
    }
    // A zero vector cannot be normalised, so this input needs an answer of its own: no hit.
    EXPECT_FALSE(world.raycast(Vec3(0.0f), Vec3(0.0f), 100.0f)) << "no direction hits nothing";
    EXPECT_FALSE(world.raycast(Vec3(0.0f), kForward, -1.0f)) << "negative distance hits nothing";
}

TEST_F(PhysicsFixture, DeactivatedCollidersLeaveTheWorldUntilActiveAgain) {
    GameObject& parent = scene().create("site");
    GameObject& wall = scene().create("wall", parent);
    wall.transform().set_position(Vec3(0.0f, 0.0f, 5.0f));
    auto& box = wall.add_component<BoxCollider>(Vec3(2.0f));
    PhysicsWorld& world = scene().system<PhysicsWorld>();
    // Casts afresh on every call. No step runs between most of the switches and the casts, so a
    // query has to see the change at once.
    auto ray = [&] { return world.raycast(Vec3(0.0f), kForward, 20.0f); };
    ASSERT_TRUE(ray());

    wall.set_active(false);
    EXPECT_FALSE(ray());
    wall.set_active(true);
    EXPECT_TRUE(ray());
    parent.set_active(false); // a parent switched off takes its children out too
    EXPECT_FALSE(ray());
    parent.set_active(true);
    // Here only the component is disabled while its object stays active, which must take the
    // collider out just the same.
    box.set_enabled(false);
    EXPECT_FALSE(ray());
    box.set_enabled(true);
    EXPECT_TRUE(ray());
    scene().destroy(box);
    // Unlike the switches above, the destroyed collider is checked only after a step has run.
    steps(1);
    EXPECT_FALSE(ray());
}

TEST_F(PhysicsFixture, StaticCollidersFollowTheirTransformAndScale) {
    GameObject& gate = make_static_box("gate", Vec3(0.0f, 0.0f, 5.0f), Vec3(1.0f));
    PhysicsWorld& world = scene().system<PhysicsWorld>();
    ASSERT_TRUE(world.raycast(Vec3(0.0f), kForward, 20.0f));
    // No step follows the move, so the query itself has to pick up the new transform of a static
    // collider.
    gate.transform().set_position(Vec3(10.0f, 0.0f, 5.0f));
    EXPECT_FALSE(world.raycast(Vec3(0.0f), kForward, 20.0f));
    gate.transform().set_local_scale(Vec3(30.0f, 1.0f, 1.0f)); // now 30 wide around x = 10
    auto hit = world.raycast(Vec3(0.0f), kForward, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    // A 1 m box scaled by 30 reaches 15 m to each side of x = 10, from -5 to 25, which is why the
    // ray at x = 0 hits it again.
    EXPECT_NEAR(gate.get_component<Collider>()->bounds_min().x, -5.0f, 1e-3f);
    EXPECT_NEAR(gate.get_component<Collider>()->bounds_max().x, 25.0f, 1e-3f);
}

TEST_F(PhysicsFixture, TeleportedBodiesMoveInPhysicsAndKeepTheirVelocity) {
    Rigidbody& rb = make_floating_ball("ball", Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f));
    steps(5);
    rb.transform().set_position(Vec3(100.0f, 5.0f, 0.0f));
    steps(1);
    // 100 m plus one step at 1 m/s. The jump must not be read as motion: nearly 100 m in 0.02 s
    // would be about 5000 m/s.
    EXPECT_NEAR(rb.transform().position().x, 100.02f, 1e-3f);
    EXPECT_NEAR(rb.transform().position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    auto hit = scene().system<PhysicsWorld>().raycast(Vec3(100.0f, 20.0f, 0.0f), -kUp, 30.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object().name(), "ball");
    EXPECT_NEAR(hit->point.y, 5.5f, 1e-2f);
}

TEST_F(PhysicsFixture, QueriesInAFrameSeeBodiesTheGameJustMovedAndNewColliders) {
    // A respawn followed at once by a ground probe, as game code does within one update.
    struct Respawner : Behaviour {
        Rigidbody* body = nullptr;
        bool found_body = false, found_new_wall = false;
        // Both casts happen inside the same update as the changes they look for, with no physics
        // step between, so they succeed only if queries take in moved bodies and new colliders by
        // themselves.
        void update() override {
            body->transform().set_position(Vec3(50.0f, 0.0f, 0.0f));
            auto& world = scene().system<PhysicsWorld>();
            found_body = world.raycast(Vec3(50.0f, 10.0f, 0.0f), -kUp, 20.0f).has_value();
            GameObject& wall = scene().create("new wall");
            wall.transform().set_position(Vec3(-50.0f, 0.0f, 0.0f));
            wall.add_component<BoxCollider>(Vec3(1.0f));
            found_new_wall = world.raycast(Vec3(-50.0f, 10.0f, 0.0f), -kUp, 20.0f).has_value();
        }
    };
    Rigidbody& rb = make_floating_ball("ball", Vec3(0.0f), Vec3(0.0f));
    steps(2); // the query sync of this frame has happened before the move
    auto& r = scene().create("respawner").add_component<Respawner>();
    // Must be set before the next step, because update() uses the pointer without checking it.
    r.body = &rb;
    steps(2);
    EXPECT_TRUE(r.found_body);
    EXPECT_TRUE(r.found_new_wall);
}

TEST_F(PhysicsFixture, KinematicBodiesFollowMovesAndPushDynamicOnes) {
    make_static_box("ground", Vec3(0.0f, -0.5f, 0.0f), Vec3(100.0f, 1.0f, 100.0f));
    GameObject& pusher = scene().create("pusher");
    // The 2 m box stands on the ground and its front is at z = 1, while the crate spans z = 2 to
    // 3. Moving 0.05 m a step, it touches the crate around the 20th move.
    pusher.transform().set_position(Vec3(0.0f, 1.0f, 0.0f));
    pusher.add_component<BoxCollider>(Vec3(2.0f));
    auto& kin = pusher.add_component<Rigidbody>(500.0f);
    kin.set_kinematic(true);
    GameObject& crate = scene().create("crate");
    crate.transform().set_position(Vec3(0.0f, 0.5f, 2.5f));
    crate.add_component<BoxCollider>(Vec3(1.0f));
    crate.add_component<Rigidbody>(5.0f);
    steps(10);
    for (int i = 1; i <= 100; ++i) {
        kin.move_position(Vec3(0.0f, 1.0f, 0.05f * static_cast<float>(i)));
        // One step per target: the body goes to the place set by move_position when the world is
        // stepped.
        steps(1);
    }
    // The tight tolerance shows that neither gravity nor the crate's resistance shifts a kinematic
    // body from its path.
    EXPECT_NEAR(pusher.transform().position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 1.0f, 1e-4f);
    // The pusher's front ends at z = 6, so a crate pushed ahead of it has its centre near 6.5.
    EXPECT_GT(crate.transform().position().z, 6.0f) << "pushed ahead of the mover";
}

TEST_F(PhysicsFixture, ABodySlidesAlongAKinematicOneWithLittleFrictionAndIsHeldByOneWithMore) {
    // A crate dropped onto a kinematic slab, moving sideways: a slab that grips stops it; a slick one lets
    // it slide on.
    struct Case {
        float friction;
        bool slides;
    };
    for (const Case c : {Case{0.6f, false}, Case{0.02f, true}}) {
        SCOPED_TRACE("friction " + std::to_string(c.friction));
        Runtime run{3};
        Scene& s = run.scene();
        GameObject& slab = s.create("slab");
        slab.transform().set_position(Vec3(0.0f, 0.0f, 0.0f));
        slab.add_component<BoxCollider>(Vec3(40.0f, 1.0f, 4.0f));
        auto& kin = slab.add_component<Rigidbody>(1200.0f);
        kin.set_kinematic(true);
        kin.set_use_gravity(false);
        kin.set_friction(c.friction);
        EXPECT_FLOAT_EQ(kin.friction(), c.friction);
        GameObject& crate = s.create("crate");
        crate.transform().set_position(Vec3(0.0f, 1.0f, 0.0f));
        crate.add_component<BoxCollider>(Vec3(1.0f));
        auto& rb = crate.add_component<Rigidbody>(50.0f);
        run.run_frames(20, kStep);
        rb.set_velocity(Vec3(4.0f, 0.0f, 0.0f));
        run.run_frames(50, kStep);
        if (c.slides) {
            EXPECT_GT(rb.velocity().x, 3.0f);
        } else {
            EXPECT_LT(rb.velocity().x, 0.5f);
        }
    }
    // Bad values change nothing.
    GameObject& g = scene().create("body");
    auto& rb = g.add_component<Rigidbody>(1.0f);
    rb.set_friction(-1.0f);
    rb.set_friction(std::nanf(""));
    EXPECT_FLOAT_EQ(rb.friction(), 0.6f);
}

TEST_F(PhysicsFixture, OverlapSphereFindsCollidersByBounds) {
    make_static_box("a", Vec3(0.0f, 0.0f, 2.0f), Vec3(1.0f));
    make_static_box("b", Vec3(0.0f, 0.0f, 8.0f), Vec3(1.0f));
    make_static_box("zone", Vec3(0.0f, 0.0f, -2.0f), Vec3(1.0f), true);
    PhysicsWorld& world = scene().system<PhysicsWorld>();
    // Sorted because these tests do not rely on the order in which the colliders are returned.
    auto names = [](const std::vector<Collider*>& v) {
        std::vector<std::string> out;
        for (Collider* c : v)
            out.push_back(c->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Box a spans z = 1.5 to 2.5, so a radius of 2 reaches it though it does not enclose it. The
    // zone is just as near on the other side but is a trigger, so it appears only when asked for.
    EXPECT_EQ(names(world.overlap_sphere(Vec3(0.0f), 2.0f)), (std::vector<std::string>{"a"}));
    EXPECT_EQ(names(world.overlap_sphere(Vec3(0.0f), 2.0f, true)), (std::vector<std::string>{"a", "zone"}));
    // b starts at z = 7.5, inside a radius of 8; the zone is in range too and is still left out.
    EXPECT_EQ(names(world.overlap_sphere(Vec3(0.0f), 8.0f)), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(world.overlap_sphere(Vec3(0.0f), 1.0f).empty());
}

// ---- triggers -------------------------------------------------------------------------------------------

struct TriggerFixture : PhysicsFixture {
    // One log per side, so a test can check that both objects heard of the same contact.
    std::vector<std::string> zone_log, car_log;
    // Both pointers are null until build() has run, and each call of build() replaces them.
    GameObject* zone = nullptr;
    Rigidbody* car = nullptr;

    // A static trigger zone at z = 5 (2 m deep) and a car 1 m long driving through it at 5 m/s.
    void build(bool car_collider_is_trigger) {
        zone = &make_static_box("WaterZone", Vec3(0.0f, 0.0f, 5.0f), Vec3(4.0f, 4.0f, 2.0f), true);
        zone->set_tag("Water");
        zone->add_component<ContactLog>(zone_log);
        GameObject& g = scene().create("PlayerCar");
        g.set_tag("Player");
        // Contacts must be reported whether the moving collider is solid or a trigger itself, so
        // the caller chooses.
        g.add_component<BoxCollider>(Vec3(1.0f)).set_trigger(car_collider_is_trigger);
        car = &g.add_component<Rigidbody>(1000.0f);
        car->set_use_gravity(false);
        car->set_velocity(Vec3(0.0f, 0.0f, 5.0f));
        g.add_component<ContactLog>(car_log);
    }
};

TEST_F(TriggerFixture, EnterStayAndExitReachBothObjectsWithNamesAndTags) {
    for (bool car_is_trigger : {false, true}) {
        SCOPED_TRACE(car_is_trigger ? "trigger on the moving body" : "solid moving body");
        build(car_is_trigger);
        // Before reaching the zone: nothing.
        steps(20); // z = 2, front at 2.5, zone starts at 4
        EXPECT_TRUE(zone_log.empty());
        steps(20); // z = 4: inside
        // ASSERT stops the test here if nothing was logged, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(zone_log.empty());
        EXPECT_EQ(zone_log.front(), "enter:PlayerCar:Player");
        EXPECT_EQ(car_log.front(), "enter:WaterZone:Water");
        EXPECT_EQ(count_prefix(zone_log, "enter:"), 1);
        EXPECT_EQ(count_prefix(car_log, "enter:"), 1);
        steps(60); // z = 10: well past
        EXPECT_EQ(count_prefix(zone_log, "enter:"), 1);
        EXPECT_EQ(count_prefix(zone_log, "exit:PlayerCar:Player"), 1);
        EXPECT_EQ(count_prefix(car_log, "exit:WaterZone:Water"), 1);
        EXPECT_EQ(zone_log.back(), "exit:PlayerCar:Player");
        // Overlapping from z = 3.5 to 6.5 (3 m at 0.1 m a step): one enter then a stay each step after it.
        int stays = count_prefix(zone_log, "stay:");
        // The 30 steps of overlap are one enter and 29 stays; the margin of 2 allows for rounding
        // where the faces just touch.
        EXPECT_NEAR(stays, 29, 2);
        EXPECT_EQ(count_prefix(car_log, "stay:"), stays);
        // Leaves out the enter at the front and the exit at the back. Written as i + 1 < size so
        // that an empty log cannot make an unsigned size - 1 wrap around.
        for (std::size_t i = 1; i + 1 < zone_log.size(); ++i)
            EXPECT_EQ(zone_log[i], "stay:PlayerCar:Player");
        scene().destroy(*zone);
        scene().destroy(car->game_object());
        steps(1);
        // Cleared only after the step that follows the removal, so anything logged on the way out
        // does not reach the second round.
        zone_log.clear();
        car_log.clear();
    }
}

// All three boxes overlap, but none has a Rigidbody, so neither the trigger against the solid
// ground nor the two triggers against each other may report.
TEST_F(TriggerFixture, StaticCollidersDoNotTriggerEachOther) {
    std::vector<std::string> log;
    GameObject& zone = make_static_box("zone", Vec3(0.0f), Vec3(4.0f), true);
    zone.add_component<ContactLog>(log);
    make_static_box("ground", Vec3(0.0f), Vec3(10.0f, 1.0f, 10.0f));
    make_static_box("other zone", Vec3(1.0f, 0.0f, 0.0f), Vec3(4.0f), true);
    steps(5);
    EXPECT_TRUE(log.empty());
}

TEST_F(TriggerFixture, ChildColliderContactsAlsoReachTheBodyObject) {
    std::vector<std::string> root_log, child_log;
    make_static_box("Finish", Vec3(0.0f, 0.0f, 3.0f), Vec3(4.0f, 4.0f, 2.0f), true);
    GameObject& root = scene().create("Bike");
    auto& rb = root.add_component<Rigidbody>(100.0f);
    rb.set_use_gravity(false);
    root.add_component<ContactLog>(root_log);
    // Only the child has a collider; the root has just the body. One contact must therefore be
    // told twice, to the object that owns the collider and to the one that owns the body.
    GameObject& frame = scene().create("Frame", root);
    frame.add_component<BoxCollider>(Vec3(1.0f));
    frame.add_component<ContactLog>(child_log);
    rb.set_velocity(Vec3(0.0f, 0.0f, 5.0f));
    // 30 steps bring the bike to z = 3, the middle of the finish zone at 2 to 4, so there is one
    // enter and no exit yet.
    steps(30);
    EXPECT_EQ(count_prefix(root_log, "enter:Finish"), 1);
    EXPECT_EQ(count_prefix(child_log, "enter:Finish"), 1);
}

TEST_F(TriggerFixture, HandlersThatSwitchObjectsOffStopLaterDeliveries) {
    // The pickup switches itself off on entry: no stay follows, and no exit is sent for a collider that left.
    struct Pickup : Behaviour {
        int enters = 0, stays = 0, exits = 0;
        void on_trigger_enter(Collider&) override {
            ++enters;
            // Switches the object off while the contact is still being delivered, so the code that
            // calls the handlers must cope with a collider leaving halfway.
            game_object().set_active(false);
        }
        void on_trigger_stay(Collider&) override { ++stays; }
        void on_trigger_exit(Collider&) override { ++exits; }
    };
    build(false);
    GameObject& diamond = make_static_box("Diamond", Vec3(0.0f, 0.0f, 1.5f), Vec3(1.0f), true);
    auto& pickup = diamond.add_component<Pickup>();
    // The car ends at z = 3 with its back at 2.5, past the diamond's far side at 2, so stays and
    // an exit would have come by now had the diamond stayed active.
    steps(30);
    EXPECT_EQ(pickup.enters, 1);
    EXPECT_EQ(pickup.stays, 0);
    EXPECT_EQ(pickup.exits, 0);
    // The car still hears of the entry, although the diamond switched itself off during the same
    // contact.
    EXPECT_EQ(count_prefix(car_log, "enter:Diamond"), 1);
    EXPECT_EQ(count_prefix(car_log, "exit:Diamond"), 0);
    EXPECT_EQ(count_prefix(car_log, "stay:Diamond"), 0);
}

TEST_F(PhysicsFixture, TimeScaleZeroFreezesTheWorld) {
    Rigidbody& rb = make_floating_ball("ball", Vec3(0.0f), Vec3(3.0f, 0.0f, 0.0f));
    rt.set_time_scale(0.0f);
    steps(20);
    // Exact equality is meant: at time scale 0 the ball must not move at all, not even by a
    // rounding error.
    EXPECT_EQ(rb.transform().position(), Vec3(0.0f));
    rt.set_time_scale(1.0f);
    steps(50);
    // One second at 3 m/s gives 3 m, so the velocity survived the freeze and the frozen frames
    // were not made up for.
    EXPECT_NEAR(rb.transform().position().x, 3.0f, 1e-3f);
}

TEST_F(PhysicsFixture, BadInputIsLoggedNotFatal) {
    // Must exist before the first bad call, so that it catches the message for the mass given on
    // creation.
    LogCapture logs;
    GameObject& g = scene().create("odd");
    // The negative mass here and the zero below are both refused, which makes the two messages
    // counted at the end.
    auto& rb = g.add_component<Rigidbody>(-5.0f);
    EXPECT_GT(rb.mass(), 0.0f);
    rb.set_mass(0.0f);
    EXPECT_GT(rb.mass(), 0.0f);
    rb.set_velocity(Vec3(NAN, 0.0f, 0.0f));
    // The bad velocity is dropped as a whole. Had the NaN got through, this comparison would fail,
    // since NaN equals nothing.
    EXPECT_EQ(rb.velocity(), Vec3(0.0f));
    g.add_component<SphereCollider>(1.0f).set_radius(-1.0f);
    // Steps the world with the odd body in it, to show that it still runs after the refused
    // values.
    steps(3);
    EXPECT_GE(logs.count_containing("mass must be positive"), 2);
    EXPECT_GE(logs.count_containing("velocity must be finite"), 1);
    EXPECT_GE(logs.count_containing("radius must not be negative"), 1);
}

// Rays of up to 64 m along the ground look in the world's own grids, longer ones walk Bullet's tree: a ray
// and the same ray made long must agree on everything nearer than the short one's end, in a field of turned
// boxes, balls, bodies at rest and colliders that moved or left between the casts.
TEST_F(PhysicsFixture, ShortRaysFindWhatTheSameRayMadeLongFinds) {
    make_static_box("ground", Vec3(0.0f, -0.5f, 0.0f), Vec3(300.0f, 1.0f, 300.0f));
    // Drawn from the fixture's seeded generator, so a failing round and ray number can be
    // reproduced.
    Random& rnd = rt.random();
    std::vector<GameObject*> movable;
    for (int i = 0; i < 120; ++i) {
        GameObject& g = scene().create("piece");
        g.transform().set_position(Vec3(rnd.range_float(-60.0f, 60.0f), rnd.range_float(0.0f, 6.0f),
                                        rnd.range_float(-60.0f, 60.0f)));
        g.transform().set_rotation(quat_from_euler(Vec3(0.0f, rnd.range_float(0.0f, 360.0f), 0.0f)));
        if (i % 4 == 0)
            g.add_component<SphereCollider>(rnd.range_float(0.3f, 2.0f));
        else
            g.add_component<BoxCollider>(
                Vec3(rnd.range_float(0.2f, 8.0f), rnd.range_float(0.2f, 3.0f), rnd.range_float(0.2f, 8.0f)));
        // Kinematic and never given a new target, these stand still like the static pieces but are
        // held in the world as bodies.
        if (i % 5 == 0) g.add_component<Rigidbody>(10.0f).set_kinematic(true);
        // Every seventh piece, 18 in all, and some of them carry a body, so moving and leaving are
        // tried on both kinds.
        if (i % 7 == 0) movable.push_back(&g);
    }
    int agreed_hits = 0;
    for (int round = 0; round < 3; ++round) {
        steps(1);
        auto& world = scene().system<PhysicsWorld>();
        for (int k = 0; k < 400; ++k) {
            Vec3 o(rnd.range_float(-70.0f, 70.0f), rnd.range_float(0.1f, 5.0f),
                   rnd.range_float(-70.0f, 70.0f));
            Vec3 d(rnd.range_float(-1.0f, 1.0f), rnd.range_float(-0.3f, 0.3f), rnd.range_float(-1.0f, 1.0f));
            // At most 40 m, which stays under the 64 m limit, while the 200 m cast below goes over
            // it. Directions are not unit length, but reach and distance are both in metres.
            float reach = rnd.range_float(1.0f, 40.0f);
            auto near = world.raycast(o, d, reach);
            auto far = world.raycast(o, d, 200.0f);
            if (far && std::fabs(far->distance - reach) < 1e-3f) continue; // right at the end: either is fine
            // The long ray decides what the short one must say. With a reach of 10, a far hit at
            // 12 means the short ray finds nothing, and a far hit at 8 means it finds the same
            // collider at 8.
            if (!far || far->distance > reach) {
                EXPECT_FALSE(near) << "round " << round << " ray " << k;
                continue;
            }
            ASSERT_TRUE(near) << "round " << round << " ray " << k;
            EXPECT_EQ(near->collider, far->collider) << "round " << round << " ray " << k;
            EXPECT_NEAR(near->distance, far->distance, 1e-4f);
            ++agreed_hits;
        }
        // Between casts some colliders move and some leave.
        for (std::size_t i = 0; i < movable.size(); ++i) {
            // In the second round every other movable piece leaves and the rest shift; the third
            // round then casts into the changed field.
            if (round == 1 && i % 2 == 0)
                movable[i]->set_active(false);
            else
                movable[i]->transform().translate(Vec3(3.0f, 0.0f, -2.0f));
        }
    }
    // Out of 1200 pairs of casts, enough must really hit something, or the agreement would rest on
    // empty results.
    EXPECT_GT(agreed_hits, 300);
}

// A lane of kinematic boxes the way a jammed road holds its traffic: a queue, and a pile standing almost on
// top of itself, all moved this step (so their broadphase bounds reach ahead of them). Short rays along it
// must find what the same ray made long finds, of two surfaces at the same distance the older one, and a
// ray from behind a queue tests the shapes near its hit only, not every body its path crosses.
TEST_F(PhysicsFixture, RaysAlongAJammedLaneFindTheNearestBodyAndTestOnlyThoseNearIt) {
    std::vector<Rigidbody*> bodies;
    std::vector<Vec3> spots;
    for (int i = 0; i < 20; ++i)
        spots.push_back(Vec3(0.0f, 0.8f, 6.0f * static_cast<float>(i))); // a queue
    for (int i = 0; i < 30; ++i)
        spots.push_back(Vec3(0.0f, 0.8f, 200.0f + 0.11f * static_cast<float>(i % 17)));
    // Made far end first, so the nearest box is the youngest.
    for (auto it = spots.rbegin(); it != spots.rend(); ++it) {
        GameObject& g = scene().create("car");
        g.transform().set_position(*it - Vec3(0.0f, 0.0f, 0.3f));
        g.add_component<BoxCollider>(Vec3(1.8f, 1.5f, 4.4f));
        auto& rb = g.add_component<Rigidbody>(1200.0f);
        rb.set_kinematic(true);
        rb.set_use_gravity(false);
        bodies.push_back(&rb);
    }
    steps(1);
    for (std::size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->move_position(spots[spots.size() - 1 - i]);
    steps(1);
    PhysicsWorld& world = scene().system<PhysicsWorld>();

    // From behind the queue: the last car of it, 4 m ahead, and only a few shapes tested for it.
    const auto before = world.ray_counts();
    auto hit = world.raycast(Vec3(0.0f, 0.8f, -6.2f), kForward, 60.0f);
    const auto after = world.ray_counts();
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
    EXPECT_EQ(after.rays - before.rays, 1u);
    EXPECT_LE(after.shapes_tested - before.shapes_tested, 2u) << "of the ten cars the ray's path crosses";

    // Along the whole lane, from inside cars and from the gaps, forwards and backwards.
    Random& rnd = rt.random();
    int hits = 0;
    for (int k = 0; k < 600; ++k) {
        Vec3 o(rnd.range_float(-0.5f, 0.5f), rnd.range_float(0.2f, 1.4f), rnd.range_float(-10.0f, 210.0f));
        if (k % 3 == 0) o.z = 200.0f + rnd.range_float(-3.0f, 4.0f); // in and around the pile
        Vec3 d(rnd.range_float(-0.05f, 0.05f), 0.0f, k % 2 ? 1.0f : -1.0f);
        float reach = rnd.range_float(2.0f, 40.0f);
        auto near = world.raycast(o, d, reach);
        auto far = world.raycast(o, d, 300.0f);
        if (far && std::fabs(far->distance - reach) < 1e-3f) continue;
        if (!far || far->distance > reach) {
            EXPECT_FALSE(near) << "ray " << k;
            continue;
        }
        ASSERT_TRUE(near) << "ray " << k;
        EXPECT_EQ(near->collider, far->collider) << "ray " << k;
        EXPECT_NEAR(near->distance, far->distance, 1e-4f);
        ++hits;
    }
    EXPECT_GT(hits, 300);

    // Two cars side by side with their fronts level: the older one is hit, whichever lies first.
    for (float x : {-0.45f, 0.45f}) {
        GameObject& g = scene().create(x < 0.0f ? "older" : "younger");
        g.transform().set_position(Vec3(x + 20.0f, 0.8f, x < 0.0f ? 50.0f : 51.0f));
        g.add_component<BoxCollider>(Vec3(1.0f, 1.5f, x < 0.0f ? 4.4f : 6.4f));
        g.add_component<Rigidbody>(1200.0f).set_kinematic(true);
    }
    steps(1);
    auto level = world.raycast(Vec3(20.0f, 0.8f, 40.0f), kForward, 20.0f);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->game_object().name(), "older");
    EXPECT_NEAR(level->distance, 7.8f, 1e-3f);
}

} // namespace
