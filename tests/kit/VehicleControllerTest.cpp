// The drivable vehicle on flat ground: acceleration past the call threshold, braking, holding by drag,
// steering, speed limits, staying upright, and no motion while time stands still.
#include "kit/VehicleController.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "kit/ShippedTunings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;
using kit::VehicleController;
using kit::VehicleTuning;

namespace {

constexpr float kFrame = 0.02f; // one fixed step per frame

// GoogleTest builds a fresh fixture for each test, so every test has its own world, but the lows
// and highs gathered by run() add up over a whole test, across all vehicles it spawns, unless the
// test resets them.
struct Drive : ::testing::Test {
    Runtime rt{21};
    // Neither pointer owns anything. Both name the vehicle spawned last and must not be used
    // between its destruction and the next spawn().
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    float min_up = 1.0f;     // lowest dot(up, world up) seen while driving
    float min_height = 1e9f; // lowest origin height seen
    float max_height = -1e9f;

    void SetUp() override {
        GameObject& ground = rt.scene().create("Road");
        // The box is 1 m thick and centred half a metre down, so the road's surface is y = 0, the
        // level that the height checks count from.
        ground.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));
        ground.add_component<BoxCollider>(Vec3(4000.0f, 1.0f, 4000.0f));
    }

    // Starts the vehicle with its origin already at ride height above the road, so it has little
    // or no drop to settle from. It also repoints car and vc, which body(), run(), time_to() and
    // wheels_down() work on.
    VehicleController& spawn(const VehicleTuning& t, const std::string& name = "Vehicle") {
        car = &rt.scene().create(name);
        car->set_tag("Player");
        car->transform().set_position(Vec3(0.0f, t.ride_height(), 0.0f));
        vc = &car->add_component<VehicleController>(t);
        return *vc;
    }
    Rigidbody& body() { return *car->get_component<Rigidbody>(); }
    void run(float seconds) {
        // The half rounds to the nearest whole frame, so that a quotient just under an integer
        // loses no frame: 1.5 s gives 75 frames, and run(kFrame) gives exactly one.
        int n = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < n; ++i) {
            rt.frame(kFrame);
            min_up = std::min(min_up, glm::dot(car->transform().up(), kUp));
            min_height = std::min(min_height, car->transform().position().y);
            max_height = std::max(max_height, car->transform().position().y);
        }
    }
    // Seconds of full throttle until the speed passes `kmh`, or -1 within `limit` seconds.
    float time_to(float kmh, float limit) {
        // Sets no input itself: the caller must already have applied the throttle. The speed is
        // read after each frame, so the result is a multiple of kFrame and at least one frame,
        // even if the vehicle was over the speed to begin with.
        for (float t = 0.0f; t < limit; t += kFrame) {
            run(kFrame);
            if (vc->speed_kmh() > kmh) return t + kFrame;
        }
        return -1.0f;
    }
    int wheels_down() {
        int n = 0;
        for (int i = 0; i < vc->wheel_count(); ++i)
            n += vc->wheel_on_ground(i);
        return n;
    }
};

TEST_F(Drive, EachVehicleAcceleratesPastThirtyBrakesToAStopAndStaysUpright) {
    struct Case {
        const char* name;
        VehicleTuning tuning;
        float max_seconds_to_30;
    };
    for (const Case& c : {Case{"fire engine", testdata::shipped_tuning("FireTruck"), 5.0f},
                          Case{"police car", testdata::shipped_tuning("PoliceCar"), 3.0f},
                          Case{"sports car", testdata::shipped_tuning("SportsCar"), 3.0f},
                          Case{"ambulance", testdata::shipped_tuning("Ambulance"), 4.0f}}) {
        SCOPED_TRACE(c.name);
        // The vehicles take turns in one world on the same spot, which is why each pass ends by
        // destroying its own and running a frame before the next spawn.
        VehicleController& v = spawn(c.tuning);
        const float rest = v.ride_height();

        // Standing: settles on its wheels at the ride height and does not creep.
        run(1.5f);
        EXPECT_EQ(wheels_down(), 4);
        EXPECT_NEAR(car->transform().position().y, rest, 0.1f);
        EXPECT_LT(v.speed_kmh(), 0.3f);

        // Forgets the settling phase and the vehicles before this one, so the limits below judge
        // this drive alone. There is no second reset before braking, so the later 0.97 check
        // covers both phases.
        min_up = 1.0f;
        min_height = 1e9f;
        v.set_input(1.0f, 0.0f, 0.0f);
        float t30 = time_to(30.0f, 10.0f);
        // Rules out the -1 of a timeout, which would otherwise pass the upper limit on the next
        // line.
        EXPECT_GT(t30, 0.0f) << "never reached 30 km/h";
        EXPECT_LT(t30, c.max_seconds_to_30);
        run(4.0f);
        const float top = v.speed_kmh();
        EXPECT_GT(top, 45.0f);
        EXPECT_GT(v.forward_speed_kmh(), 0.0f);
        EXPECT_NEAR(car->transform().position().x, 0.0f, 0.5f) << "straight driving drifted";
        EXPECT_GT(min_up, 0.98f) << "tipped while accelerating";
        EXPECT_GT(min_height, rest - 0.35f) << "sank towards the ground";
        EXPECT_EQ(wheels_down(), 4);

        // Motor off and brakes on: a stop within a few seconds, still upright.
        v.kill_motor();
        // The throttle stays fully down beside the brake, so the stop also shows that a killed
        // motor gives no drive.
        v.set_input(1.0f, 0.0f, 1.0f);
        run(5.0f);
        EXPECT_LT(v.speed_kmh(), 0.5f);
        EXPECT_GT(min_up, 0.97f) << "tipped while braking";
        EXPECT_FALSE(v.motor_running());

        // Brake released with the motor still off: the throttle does nothing.
        v.set_input(1.0f, 0.0f, 0.0f);
        Vec3 parked = car->transform().position();
        run(2.0f);
        EXPECT_LT(glm::length(car->transform().position() - parked), 0.05f);
        EXPECT_NEAR(car->transform().position().y, rest, 0.1f);

        rt.scene().destroy(*car);
        rt.frame(kFrame);
    }
}

TEST_F(Drive, TheFireEngineIsHeavierAndSlowerThanTheCars) {
    VehicleTuning fire = testdata::shipped_tuning("FireTruck"),
                  police = testdata::shipped_tuning("PoliceCar");
    EXPECT_GT(fire.mass, 5.0f * police.mass);
    EXPECT_LT(fire.max_speed_kmh, police.max_speed_kmh);
    EXPECT_GT(fire.track_width, police.track_width);
    // Filled in the order of the loop: index 0 is the fire engine, index 1 the police car.
    float times[2];
    int i = 0;
    for (const VehicleTuning& t : {fire, police}) {
        VehicleController& v = spawn(t);
        run(1.0f);
        v.set_input(1.0f, 0.0f, 0.0f);
        times[i++] = time_to(50.0f, 20.0f);
        rt.scene().destroy(*car);
        rt.frame(kFrame);
    }
    EXPECT_GT(times[0], 1.3f * times[1]);
}

TEST_F(Drive, ClimbsACurbAndARampOnItsWheels) {
    GameObject& curb = rt.scene().create("Curb");
    // Half its height of 0.15 m, so the curb stands on the road from y = 0 to 0.15. It reaches
    // from z = 11.8 to 12.2, which the check for z above 13 lies beyond.
    curb.transform().set_position(Vec3(0.0f, 0.075f, 12.0f));
    curb.add_component<BoxCollider>(Vec3(20.0f, 0.15f, 0.4f));
    GameObject& ramp = rt.scene().create("Ramp"); // 10 degrees up, starting at z = 30
    ramp.transform().set_rotation(angle_axis(-10.0f, kRight));
    // The rotation has to be set first, because this position is worked out from it. Going half
    // the ramp's length along its own slope puts the near end at z = 30, with its top edge almost
    // level with the road.
    ramp.transform().set_position(Vec3(0.0f, -0.5f, 30.0f) +
                                  ramp.transform().rotation() * Vec3(0.0f, 0.0f, 100.0f));
    ramp.add_component<BoxCollider>(Vec3(20.0f, 1.0f, 200.0f));
    VehicleController& v = spawn(testdata::shipped_tuning("PoliceCar"));
    run(1.0f);
    v.set_input(0.6f, 0.0f, 0.0f);
    run(3.0f);
    EXPECT_GT(car->transform().position().z, 13.0f) << "over the curb";
    EXPECT_GT(min_up, 0.95f);
    run(5.0f);
    const Vec3 p = car->transform().position();
    EXPECT_GT(p.z, 40.0f);
    // The surface rises by tan(10°), about 0.176 m per metre: at z = 40 it is 1.76 m up, so the
    // origin must be more than 1.16 m above its ride height. The 0.6 m is slack for the suspension
    // and the tilt.
    EXPECT_GT(p.y, v.ride_height() + std::tan(glm::radians(10.0f)) * (p.z - 30.0f) - 0.6f)
        << "on the ramp's surface";
    // Standing square on a 10 degree slope gives a dot product of about 0.985, so the limit leaves
    // roughly 4 degrees more of tilt.
    EXPECT_GT(glm::dot(car->transform().up(), kUp), 0.97f);
    EXPECT_EQ(wheels_down(), 4);
}

TEST_F(Drive, DragHoldsTheVehicleEvenAtFullThrottleAndZeroReleasesIt) {
    VehicleController& v = spawn(testdata::shipped_tuning("PoliceCar"));
    run(1.0f);
    v.set_input(1.0f, 0.0f, 0.0f);
    ASSERT_GT(time_to(40.0f, 10.0f), 0.0f);
    // The throttle set above is not released, so the drag has to hold the vehicle against the
    // running motor.
    body().set_drag(250.0f);
    run(1.0f);
    EXPECT_LT(v.speed_kmh(), 1.0f);
    Vec3 held = car->transform().position();
    run(2.0f);
    EXPECT_LT(glm::length(car->transform().position() - held), 0.1f);
    EXPECT_GT(min_up, 0.98f);
    // Water adds 10 to the drag and kills the motor: the vehicle comes to a stop quickly.
    body().set_drag(0.0f);
    // The full throttle from the start of the test is still applied, so clearing the drag is
    // enough to set the vehicle moving again.
    ASSERT_GT(time_to(30.0f, 10.0f), 0.0f);
    body().set_drag(body().drag() + 10.0f);
    v.kill_motor();
    run(1.5f);
    EXPECT_LT(v.speed_kmh(), 1.0f);
    // Released and restarted, it drives again.
    body().set_drag(0.0f);
    // No new set_input() here: the throttle given earlier must outlast kill_motor() and act again
    // once the motor runs.
    v.start_motor();
    EXPECT_GT(time_to(30.0f, 5.0f), 0.0f);
}

TEST_F(Drive, SteeringRightTurnsTowardsPositiveX) {
    VehicleController& v = spawn(VehicleTuning{});
    run(1.0f);
    v.set_input(0.6f, 0.0f, 0.0f);
    ASSERT_GT(time_to(25.0f, 10.0f), 0.0f);
    v.set_input(0.3f, 1.0f, 0.0f);
    // Five frames are enough for the wheels to begin turning, and the angle must still be short of
    // the full lock.
    run(0.1f);
    EXPECT_GT(v.steer_angle_degrees(), 0.0f);
    EXPECT_LT(v.steer_angle_degrees(), v.tuning().max_steer_degrees);
    run(1.5f);
    EXPECT_GT(car->transform().position().x, 1.0f);
    // On level ground this is a heading of about 11.5 degrees or more to the right, so the vehicle
    // has turned and not just slid sideways.
    EXPECT_GT(car->transform().forward().x, 0.2f);
    EXPECT_GT(min_up, 0.95f);
    // Back to straight: the wheels return.
    v.set_input(0.0f, 0.0f, 0.0f);
    run(1.0f);
    EXPECT_NEAR(v.steer_angle_degrees(), 0.0f, 1e-3f);
}

TEST_F(Drive, SpeedIsLimitedForwardAndInReverse) {
    VehicleTuning t;
    t.max_speed_kmh = 40.0f;
    t.reverse_speed_kmh = 12.0f;
    VehicleController& v = spawn(t);
    run(1.0f);
    v.set_input(1.0f, 0.0f, 0.0f);
    run(12.0f);
    EXPECT_GT(v.speed_kmh(), 34.0f);
    EXPECT_LT(v.speed_kmh(), 41.0f);
    // Brakes to a stop before reversing, so the six seconds that follow go into reaching the
    // reverse limit and not into losing forward speed.
    v.set_input(0.0f, 0.0f, 1.0f);
    run(4.0f);
    v.set_input(-1.0f, 0.0f, 0.0f);
    run(6.0f);
    EXPECT_LT(v.forward_speed_kmh(), -8.0f);
    EXPECT_GT(v.forward_speed_kmh(), -13.0f);
    // The forward speed carries a sign and speed_kmh() does not: backing up at 12 km/h reads as
    // -12 and 12.
    EXPECT_NEAR(v.speed_kmh(), -v.forward_speed_kmh(), 0.5f);
}

TEST_F(Drive, NothingMovesWhileTimeStandsStill) {
    VehicleController& v = spawn(testdata::shipped_tuning("SportsCar"));
    run(1.0f);
    v.set_input(1.0f, 0.0f, 0.0f);
    ASSERT_GT(time_to(30.0f, 5.0f), 0.0f);
    float speed = v.speed_kmh();
    Vec3 at = car->transform().position();
    // Frames go on being run with the throttle held, but none of them may advance the simulation.
    // The position is therefore compared exactly, with no tolerance.
    rt.set_time_scale(0.0f);
    run(2.0f);
    EXPECT_EQ(car->transform().position(), at);
    EXPECT_FLOAT_EQ(v.speed_kmh(), speed);
    rt.set_time_scale(1.0f);
    run(0.5f);
    // The speed from before the pause must have been kept, since the vehicle gains on it within
    // half a second.
    EXPECT_GT(v.speed_kmh(), speed);
}

TEST_F(Drive, UsesTheBodyAndCollidersTheSceneGave) {
    GameObject& g = rt.scene().create("SceneCar");
    g.transform().set_position(Vec3(0.0f, 1.0f, 0.0f));
    g.add_component<Rigidbody>(2000.0f);
    // The collider sits on a child, so the controller has to search below its own object to find
    // that a chassis shape already exists. The counts below would be 2 if it added its own body or
    // box.
    GameObject& shell = rt.scene().create("Body", g);
    shell.add_component<BoxCollider>(Vec3(2.0f, 1.4f, 4.4f));
    auto& v = g.add_component<VehicleController>();
    EXPECT_EQ(g.get_components<Rigidbody>().size(), 1u);
    EXPECT_FLOAT_EQ(g.get_component<Rigidbody>()->mass(), 2000.0f);
    EXPECT_EQ(g.get_components_in_children<Collider>().size(), 1u);
    EXPECT_EQ(v.wheel_count(), 4);

    // A bare object gets a body of the tuning's mass and a chassis box.
    GameObject& bare = rt.scene().create("Bare");
    // 20 m to the side, so that the two vehicles do not touch while they settle in the same world.
    bare.transform().set_position(Vec3(20.0f, 1.0f, 0.0f));
    bare.add_component<VehicleController>(testdata::shipped_tuning("Ambulance"));
    ASSERT_NE(bare.get_component<Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(bare.get_component<Rigidbody>()->mass(), testdata::shipped_tuning("Ambulance").mass);
    auto* box = bare.get_component<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), testdata::shipped_tuning("Ambulance").body_size);

    // 1.5 s for both vehicles to come down from y = 1 onto their wheels.
    rt.run_frames(75, kFrame);
    EXPECT_EQ(v.wheel_count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(v.wheel_on_ground(i)) << "wheel " << i;
        // With the road at y = 0, the centre of a resting wheel is one radius up.
        EXPECT_NEAR(v.wheel_position(i).y, v.tuning().wheel_radius, 0.08f) << "wheel " << i;
    }
    // An index past the four wheels must answer false.
    EXPECT_FALSE(v.wheel_on_ground(7));
}

TEST_F(Drive, BadInputIsClampedAndDisabledVehiclesCoast) {
    VehicleController& v = spawn(VehicleTuning{});
    // Out-of-range values go to the nearest limit, while NaN has to become 0. A plain clamp would
    // let NaN through, because every comparison with it is false.
    v.set_input(5.0f, -3.0f, NAN);
    EXPECT_FLOAT_EQ(v.throttle(), 1.0f);
    EXPECT_FLOAT_EQ(v.steer(), -1.0f);
    EXPECT_FLOAT_EQ(v.brake(), 0.0f);
    run(1.0f);
    // The clamped input is still applied, so the vehicle gathers this speed on full throttle while
    // steering fully left.
    ASSERT_GT(time_to(20.0f, 5.0f), 0.0f);
    // Switched off, the controller drives no more; switched on again it does.
    v.set_enabled(false);
    float before = v.speed_kmh();
    run(1.0f);
    EXPECT_LT(v.speed_kmh(), before);
    // Coasting may cost less than half the speed in a second, which tells it apart from braking.
    EXPECT_GT(v.speed_kmh(), 0.5f * before);
    EXPECT_EQ(wheels_down(), 4);
    v.set_enabled(true);
    v.set_input(1.0f, 0.0f, 0.0f);
    float again = v.speed_kmh();
    run(1.0f);
    EXPECT_GT(v.speed_kmh(), again);
}

} // namespace
