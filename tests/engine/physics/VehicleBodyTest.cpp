// The ray-cast vehicle body: it stands on its wheels, drives, brakes and steers, drops when detached and
// outlives its world safely.
#include "engine/physics/VehicleBody.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace engine;

namespace {

// Runs a ray-cast vehicle inside a simulated scene in 0.02 s frames and checks the resulting
// heights, speeds and wheel contacts, not the forces behind them. The fixture owns the Runtime,
// and make_car fills the car and chassis pointers, so it has to run before steps are judged or
// height() is read. Tests let the car settle first, then change wheel inputs or detach it and step
// again. The last test builds its own Runtime in an inner scope, so that the vehicle is still
// there when the world has gone.
constexpr float kStep = 0.02f;

struct VehicleBodyFixture : ::testing::Test {
    Runtime rt{5};
    Scene& scene() { return rt.scene(); }
    void steps(int n) { rt.run_frames(n, kStep); }

    GameObject* car = nullptr;
    Rigidbody* chassis = nullptr;

    // A 1000 kg box on four wheels whose tops sit 0.2 m under the chassis, over flat ground at y = 0.
    std::unique_ptr<VehicleBody> make_car(const Vec3& pos = Vec3(0.0f, 1.2f, 0.0f)) {
        GameObject& ground = scene().create("ground");
        // The slab is 1 m thick, so a centre at -0.5 puts its top face at y = 0.
        ground.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));
        ground.add_component<BoxCollider>(Vec3(200.0f, 1.0f, 200.0f));
        car = &scene().create("car");
        car->transform().set_position(pos);
        car->add_component<BoxCollider>(Vec3(2.0f, 1.0f, 4.0f));
        chassis = &car->add_component<Rigidbody>(1000.0f);
        // A car at rest must keep being simulated, because tests apply engine force or detach it
        // after it has settled.
        chassis->set_can_sleep(false);
        VehicleSuspension springs;
        springs.stiffness = 30.0f;
        springs.compression = 3.3f;
        springs.damping = 5.5f;
        springs.max_travel = 0.35f;
        springs.friction_slip = 2.0f;
        springs.max_force = 1000.0f * 9.81f * 1.5f;
        auto v = std::make_unique<VehicleBody>(*chassis, springs);
        for (int i = 0; i < 4; ++i) {
            VehicleWheel w;
            // Wheels 0 and 1 sit at z = +1.3 and 2 and 3 at z = -1.3, with even numbers at
            // negative x. From y = 1.2 the mounts start at 0.5, less than the 0.7 of rest length
            // plus radius, so the springs begin 0.2 m compressed.
            w.connection = Vec3(i % 2 ? 0.8f : -0.8f, -0.7f, i < 2 ? 1.3f : -1.3f);
            w.rest_length = 0.35f;
            w.radius = 0.35f;
            w.front = i < 2;
            // The tests address wheels by number, so add_wheel has to hand out 0 to 3 in order.
            EXPECT_EQ(v->add_wheel(w), i);
        }
        v->reset_suspension();
        v->attach(scene().system<PhysicsWorld>());
        return v;
    }
    float height() const { return car->transform().position().y; }
};

TEST_F(VehicleBodyFixture, StandsOnItsWheels) {
    auto v = make_car();
    steps(150);
    ASSERT_EQ(v->wheel_count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(v->wheel_on_ground(i)) << i;
        EXPECT_NEAR(v->wheel_position(i).y, 0.35f, 0.1f) << i; // the wheel centre one radius up
    }
    EXPECT_GT(height(), 0.8f); // the box (0.5 m half height) never touches the ground
    EXPECT_LT(glm::length(chassis->velocity()), 0.05f);
    // One past the last wheel reports no contact, and a wheel number below zero falls back to the
    // chassis position.
    EXPECT_FALSE(v->wheel_on_ground(4));
    EXPECT_EQ(v->wheel_position(-1), car->transform().position());
}

TEST_F(VehicleBodyFixture, DrivesBrakesAndSteers) {
    auto v = make_car();
    steps(50);
    for (int i = 2; i < 4; ++i)
        v->set_engine_force(i, 4000.0f);
    steps(100);
    // Projecting onto the forward axis keeps the sign, so a car rolling backwards fails here even
    // at high speed.
    const float speed = glm::dot(chassis->velocity(), car->transform().forward());
    EXPECT_GT(speed, 3.0f);
    EXPECT_GT(std::fabs(v->wheel_spin(2)), 1.0f);
    EXPECT_GT(car->transform().position().z, 3.0f);

    // Steered front wheels bend the path off the z axis.
    for (int i = 0; i < 2; ++i)
        v->set_steering(i, 0.3f);
    steps(50);
    EXPECT_GT(std::fabs(car->transform().position().x), 0.3f);

    // The drive is cleared on the same wheels that are braked, so the brakes do not have to
    // overcome 4000 on each rear wheel.
    for (int i = 0; i < 4; ++i) {
        v->set_engine_force(i, 0.0f);
        v->set_brake(i, 100.0f);
    }
    steps(200);
    EXPECT_LT(glm::length(chassis->velocity()), 0.1f);
}

TEST_F(VehicleBodyFixture, DetachedTheChassisDropsOntoItsBox) {
    auto v = make_car();
    steps(100);
    EXPECT_GT(height(), 0.8f);
    // Without wheels nothing holds the chassis up, so it falls until its box rests on the ground,
    // at its half height of 0.5.
    v->detach();
    EXPECT_FALSE(v->attached());
    steps(100);
    EXPECT_NEAR(height(), 0.5f, 0.05f);
    v->attach(scene().system<PhysicsWorld>());
    EXPECT_TRUE(v->attached());
}

TEST(VehicleBody, OutlivesItsWorld) {
    std::unique_ptr<VehicleBody> v;
    {
        Runtime rt{1};
        GameObject& g = rt.scene().create("car");
        g.add_component<BoxCollider>(Vec3(2.0f, 1.0f, 4.0f));
        auto& rb = g.add_component<Rigidbody>(500.0f);
        v = std::make_unique<VehicleBody>(rb, VehicleSuspension{});
        v->add_wheel(VehicleWheel{});
        v->attach(rt.scene().system<PhysicsWorld>());
        rt.run_frames(5, kStep);
    }
    EXPECT_FALSE(v->attached());
    EXPECT_EQ(v->wheel_position(0), Vec3(0.0f)); // the chassis is gone
    v->set_engine_force(0, 100.0f);              // harmless
    // Destroying the vehicle here runs its destructor with both world and chassis already gone.
    v.reset();
}

} // namespace
