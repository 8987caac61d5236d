// Physics determinism: the same scene stepped the same number of times from the same seed ends in exactly the
// same place, and that place is pinned as a hash of every body's transform. A change to the physics order
// (syncing, drag, actions, write-back) shows here at once. After a deliberate change, re-pin the printed
// hash.
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleBody.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// 300 frames of 0.02 s are 6 s of simulated time.
constexpr int kFrames = 300;
constexpr std::uint64_t kSeed = 42;
// Belongs to kSeed, kFrames and the exact scene below: another body, another random draw or a
// different order of creation changes it as well.
constexpr std::uint64_t kPinnedHash = 0xedfa3f86e6bfcc0bULL;

// Hashes the raw bits of each float, so a difference in the last bit counts, and so does 0 against
// -0, which compare equal as numbers.
struct Hash {
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a
    void add(float f) {
        std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        // Takes the low byte first by shifting, which makes the result independent of the
        // machine's byte order.
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ULL;
        }
    }
    void add(const Vec3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(const Quat& q) {
        add(q.x);
        add(q.y);
        add(q.z);
        add(q.w);
    }
};

// A ground with a ramp, a seeded heap of boxes and balls, a kinematic sweeper, a body held by drag and a
// driven vehicle; returns the hash after kFrames frames of 0.02 s.
std::uint64_t run_scene(std::uint64_t seed) {
    // Each call builds its own runtime, so nothing carries over from one run to the next.
    Runtime rt{seed};
    Scene& s = rt.scene();
    GameObject& ground = s.create("ground");
    ground.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));
    ground.add_component<BoxCollider>(Vec3(200.0f, 1.0f, 200.0f));
    GameObject& ramp = s.create("ramp");
    ramp.transform().set_position(Vec3(-8.0f, 0.5f, 0.0f));
    ramp.transform().set_rotation(angle_axis(15.0f, Vec3(0.0f, 0.0f, 1.0f)));
    ramp.add_component<BoxCollider>(Vec3(8.0f, 0.5f, 6.0f));

    std::vector<Rigidbody*> bodies;
    // Position, size and mass all draw from this one generator, so an extra draw anywhere shifts
    // every later value.
    Random& rnd = rt.random();
    for (int i = 0; i < 24; ++i) {
        GameObject& g = s.create("piece");
        g.transform().set_position(
            Vec3(rnd.range_float(-6.0f, 6.0f), rnd.range_float(1.0f, 8.0f), rnd.range_float(-6.0f, 6.0f)));
        if (i % 3 == 0)
            g.add_component<SphereCollider>(rnd.range_float(0.3f, 0.7f));
        else
            g.add_component<BoxCollider>(Vec3(rnd.range_float(0.4f, 1.2f)));
        // The order of this list is the order of hashing.
        bodies.push_back(&g.add_component<Rigidbody>(rnd.range_float(5.0f, 50.0f)));
    }
    GameObject& sweeper = s.create("sweeper");
    sweeper.transform().set_position(Vec3(-10.0f, 0.6f, 10.0f));
    sweeper.add_component<BoxCollider>(Vec3(1.0f, 1.0f, 6.0f));
    Rigidbody& sweep = sweeper.add_component<Rigidbody>(100.0f);
    sweep.set_kinematic(true);
    bodies.push_back(&sweep);
    GameObject& held = s.create("held");
    held.transform().set_position(Vec3(10.0f, 0.5f, 10.0f));
    held.add_component<BoxCollider>(Vec3(1.0f));
    Rigidbody& held_body = held.add_component<Rigidbody>(20.0f);
    // With drag 250 a step leaves 1 / (1 + 250 x 0.02) = 1/6 of the speed: 3 m/s falls to 0.5,
    // then to 0.083.
    held_body.set_drag(250.0f);
    held_body.set_velocity(Vec3(3.0f, 0.0f, 0.0f));
    bodies.push_back(&held_body);

    GameObject& car = s.create("car");
    car.transform().set_position(Vec3(0.0f, 1.2f, -20.0f));
    car.add_component<BoxCollider>(Vec3(2.0f, 1.0f, 4.0f));
    Rigidbody& chassis = car.add_component<Rigidbody>(1000.0f);
    // The car stands undriven for the first 50 frames; kept awake, it is still being simulated
    // when the engine force arrives.
    chassis.set_can_sleep(false);
    bodies.push_back(&chassis);
    VehicleSuspension springs;
    springs.stiffness = 30.0f;
    springs.compression = 3.3f;
    springs.damping = 5.5f;
    springs.max_travel = 0.35f;
    springs.friction_slip = 2.0f;
    springs.max_force = 15000.0f;
    VehicleBody vehicle(chassis, springs);
    for (int i = 0; i < 4; ++i) {
        VehicleWheel w;
        // Wheels 0 and 1 are the front pair and 2 and 3 the rear pair, with even numbers at
        // negative x. The loops below count on this: they drive 2 and 3 and steer 0 and 1.
        w.connection = Vec3(i % 2 ? 0.8f : -0.8f, -0.7f, i < 2 ? 1.3f : -1.3f);
        w.radius = 0.35f;
        w.front = i < 2;
        vehicle.add_wheel(w);
    }
    vehicle.reset_suspension();
    vehicle.attach(s.system<PhysicsWorld>());

    for (int f = 0; f < kFrames; ++f) {
        if (f == 50)
            for (int i = 2; i < 4; ++i)
                vehicle.set_engine_force(i, 3000.0f);
        if (f == 150)
            for (int i = 0; i < 2; ++i)
                vehicle.set_steering(i, 0.25f);
        // Moves 0.05 m a frame, which is 2.5 m/s, from x = -10 to x = 4.95 in the last frame.
        sweep.move_position(Vec3(-10.0f + 0.05f * static_cast<float>(f), 0.6f, 10.0f));
        rt.run_frames(1, 0.02f);
    }

    // Velocities are left out; only where the bodies ended and how they are turned goes into the
    // hash.
    Hash h;
    for (const Rigidbody* b : bodies) {
        h.add(b->transform().position());
        h.add(b->transform().rotation());
    }
    return h.h;
}

TEST(PhysicsDeterminism, TheSameSceneFromTheSameSeedEndsInThePinnedState) {
    // Comparing two runs first tells apart the two ways to fail: runs that differ from each other
    // are not repeatable, while equal runs that miss the pin mean the behaviour changed.
    const std::uint64_t first = run_scene(kSeed);
    EXPECT_EQ(run_scene(kSeed), first) << "two runs of one scene differ";
    EXPECT_NE(run_scene(kSeed + 1), first) << "the seed does not reach the scene";
    char hex[32];
    // Written as a C++ literal, ready to paste into kPinnedHash; its 21 characters and the
    // terminator fit the 32 bytes.
    std::snprintf(hex, sizeof hex, "0x%016llxULL", static_cast<unsigned long long>(first));
    EXPECT_EQ(first, kPinnedHash) << "the physics order changed; the hash is now " << hex;
}

} // namespace
