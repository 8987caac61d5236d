// How the game's vehicles handle: steering that eases with speed and springs back, brakes on the reverse
// key, staying straight when braking into a turn or pulling away on full lock, the fire engine's pace, and
// taking a city crossing at 40 km/h without touching the corner buildings.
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

constexpr float kFrame = 0.02f;
// The city's crossings: roads 12 m wide, a 4 m pavement, and the corner buildings beyond.
constexpr float kBuildingsFromCentre = 10.0f;
constexpr float kLane = 3.0f; // a lane's centre from its road's centre; traffic keeps right

const char* const kVehicles[] = {"FireTruck", "PoliceCar", "Ambulance", "SportsCar"};

struct Handling : ::testing::Test {
    Runtime rt{7};
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    VehicleTuning tuning;

    void SetUp() override {
        GameObject& ground = rt.scene().create("Road");
        ground.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));
        ground.add_component<BoxCollider>(Vec3(4000.0f, 1.0f, 4000.0f));
    }
    // Four blocks of buildings round a crossing at the origin.
    void build_crossing() {
        const float half = 40.0f;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                GameObject& b = rt.scene().create("Building");
                b.transform().set_position(
                    Vec3(sx * (kBuildingsFromCentre + half), 5.0f, sz * (kBuildingsFromCentre + half)));
                b.add_component<BoxCollider>(Vec3(2.0f * half, 10.0f, 2.0f * half));
            }
    }
    VehicleController& spawn(const std::string& name, Vec3 at = Vec3(0.0f)) {
        tuning = testdata::shipped_tuning(name);
        car = &rt.scene().create(name);
        car->set_tag("Player");
        car->transform().set_position(Vec3(at.x, tuning.ride_height(), at.z));
        vc = &car->add_component<VehicleController>(tuning);
        run(1.0f);
        return *vc;
    }
    void remove() {
        rt.scene().destroy(*car);
        rt.frame(kFrame);
    }
    void run(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i)
            rt.frame(kFrame);
    }
    // Full throttle until the speed passes kmh.
    void reach(float kmh) {
        for (int i = 0; i < 3000 && vc->speed_kmh() < kmh; ++i) {
            vc->set_input(1.0f, 0.0f, 0.0f);
            rt.frame(kFrame);
        }
        ASSERT_GE(vc->speed_kmh(), kmh);
    }
    // Throttle that holds a speed without braking.
    float hold(float kmh) const { return std::clamp((kmh - vc->speed_kmh()) * 0.3f, 0.0f, 1.0f); }
    float heading() const {
        const Vec3 f = car->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // One frame, adding the heading's change to `turned` (degrees, positive to the right, past a full turn).
    float turned = 0.0f;
    void frame_turning() {
        const float before = heading();
        rt.frame(kFrame);
        float d = heading() - before;
        d -= 360.0f * std::round(d / 360.0f);
        turned += d;
    }
    // The angle between the rear axle's path and the heading: near 0 while the tyres hold, large in a slide.
    float rear_slip() const {
        const Rigidbody& rb = *car->get_component<Rigidbody>();
        const Vec3 f = ground_direction(car->transform().forward());
        const Vec3 arm = -f * (tuning.wheel_base * 0.5f);
        Vec3 v = rb.velocity() + glm::cross(rb.angular_velocity(), arm);
        v.y = 0.0f;
        if (glm::length(v) < 3.0f) return 0.0f;
        return glm::degrees(std::acos(std::clamp(std::fabs(glm::dot(glm::normalize(v), f)), 0.0f, 1.0f)));
    }
    // Whether the chassis' outline reaches into a corner building.
    bool touches_building() const {
        const Transform& t = car->transform();
        const float hx = tuning.body_size.x * 0.5f, hz = tuning.body_size.z * 0.5f;
        for (int i = -2; i <= 2; ++i)
            for (int j = -4; j <= 4; ++j) {
                if (std::abs(i) != 2 && std::abs(j) != 4) continue;
                const Vec3 p = t.transform_point(Vec3(hx * float(i) / 2.0f, 0.0f, hz * float(j) / 4.0f));
                if (std::fabs(p.x) > kBuildingsFromCentre && std::fabs(p.z) > kBuildingsFromCentre)
                    return true;
            }
        return false;
    }
};

TEST_F(Handling, SteeringEasesWithSpeedRampsInAndSpringsBack) {
    for (const char* name : kVehicles) {
        SCOPED_TRACE(name);
        VehicleController& v = spawn(name);
        const float lock = tuning.max_steer_degrees;
        EXPECT_FLOAT_EQ(v.steer_reach(0.0f), lock);
        EXPECT_FLOAT_EQ(v.steer_reach(10.0f), lock) << "full lock when slow";
        EXPECT_LT(v.steer_reach(60.0f), 0.6f * v.steer_reach(30.0f));
        EXPECT_GT(v.steer_reach(150.0f), 0.0f);
        for (float kmh = 0.0f; kmh < 200.0f; kmh += 10.0f)
            EXPECT_LE(v.steer_reach(kmh + 10.0f), v.steer_reach(kmh));

        // A key held at walking pace: the wheels turn in over 1 / steer_speed seconds, not at once.
        reach(8.0f);
        v.set_input(hold(8.0f), 1.0f, 0.0f);
        rt.frame(kFrame);
        EXPECT_GT(v.steer_angle_degrees(), 0.0f);
        EXPECT_LT(v.steer_angle_degrees(), 0.2f * lock);
        float in = kFrame;
        for (; in < 2.0f && v.steer_angle_degrees() < 0.99f * v.steer_reach(v.speed_kmh()); in += kFrame) {
            v.set_input(hold(8.0f), 1.0f, 0.0f);
            rt.frame(kFrame);
        }
        EXPECT_NEAR(in, 1.0f / tuning.steer_speed, 0.1f);
        // Let go: back to straight in well under the time it took to turn.
        float out = 0.0f;
        for (; out < 2.0f && v.steer_angle_degrees() > 0.01f; out += kFrame) {
            v.set_input(hold(8.0f), 0.0f, 0.0f);
            rt.frame(kFrame);
        }
        EXPECT_LT(out, 0.5f * in);
        rt.frame(kFrame);
        EXPECT_NEAR(v.steer_angle_degrees(), 0.0f, 1e-4f);
        remove();
    }
}

TEST_F(Handling, FullLockAtSpeedTurnsWithoutSliding) {
    for (const char* name : kVehicles) {
        SCOPED_TRACE(name);
        VehicleController& v = spawn(name);
        reach(60.0f);
        turned = 0.0f;
        float worst = 0.0f;
        for (int i = 0; i < 150; ++i) {
            v.set_input(hold(60.0f), 1.0f, 0.0f);
            frame_turning();
            worst = std::max(worst, rear_slip());
        }
        EXPECT_GT(turned, 30.0f) << "it turns";
        EXPECT_LT(worst, 6.0f) << "the tail stays behind it";
        EXPECT_GT(glm::dot(car->transform().up(), kUp), 0.95f);
        remove();
    }
}

TEST_F(Handling, TheReverseKeyBrakesBeforeItReverses) {
    VehicleController& v = spawn("FireTruck");
    reach(50.0f);
    v.set_input(-1.0f, 0.0f, 0.0f);
    float stop = 0.0f;
    for (; stop < 6.0f && v.forward_speed_kmh() > 1.0f; stop += kFrame) {
        rt.frame(kFrame);
        EXPECT_GT(v.forward_speed_kmh(), -0.5f) << "reversed before it stopped";
    }
    EXPECT_LT(stop, 2.0f) << "brakes as the brake pedal does";
    run(3.0f);
    const float back = v.forward_speed_kmh();
    EXPECT_LT(back, -10.0f) << "then backs up";
    // The throttle while it rolls back brakes it the same way, then drives it forward.
    v.set_input(1.0f, 0.0f, 0.0f);
    run(0.3f);
    EXPECT_GT(v.forward_speed_kmh(), back + 8.0f);
    run(2.0f);
    EXPECT_GT(v.forward_speed_kmh(), 5.0f);
}

TEST_F(Handling, BrakingIntoATurnStaysStraight) {
    struct Case {
        float throttle, brake; // the reverse key, or the brake pedal
    };
    for (const char* name : kVehicles)
        for (const Case& c : {Case{-1.0f, 0.0f}, Case{0.0f, 1.0f}}) {
            SCOPED_TRACE(std::string(name) + (c.brake > 0.0f ? " brake" : " reverse key"));
            VehicleController& v = spawn(name);
            reach(70.0f);
            turned = 0.0f;
            float worst = 0.0f, t = 0.0f;
            for (; t < 6.0f && v.speed_kmh() > 5.0f; t += kFrame) {
                v.set_input(c.throttle, 1.0f, c.brake);
                frame_turning();
                worst = std::max(worst, rear_slip());
            }
            EXPECT_LT(t, 3.0f);
            EXPECT_LT(worst, 8.0f) << "the tail came round";
            EXPECT_LT(turned, 90.0f) << "spun";
            EXPECT_GT(turned, 10.0f) << "it still turns";
            remove();
        }
}

TEST_F(Handling, PullingAwayOnFullLockKeepsGrip) {
    for (const char* name : kVehicles) {
        SCOPED_TRACE(name);
        VehicleController& v = spawn(name);
        reach(10.0f);
        float worst = 0.0f;
        for (int i = 0; i < 200; ++i) {
            v.set_input(1.0f, 1.0f, 0.0f);
            rt.frame(kFrame);
            worst = std::max(worst, rear_slip());
        }
        EXPECT_LT(worst, 6.0f);
        EXPECT_GT(glm::dot(car->transform().up(), kUp), 0.95f);
        remove();
    }
}

TEST_F(Handling, TheFireEngineHasAFireEnginesPaceAndTheCarsAreFaster) {
    VehicleController& v = spawn("FireTruck");
    float t50 = 0.0f;
    for (; t50 < 20.0f && v.speed_kmh() < 50.0f; t50 += kFrame) {
        v.set_input(1.0f, 0.0f, 0.0f);
        rt.frame(kFrame);
    }
    EXPECT_LT(t50, 5.0f);
    run(30.0f);
    EXPECT_GT(v.speed_kmh(), 70.0f);
    EXPECT_LT(v.speed_kmh(), 82.0f);
    const float fire_top = tuning.max_speed_kmh;
    remove();
    for (const char* name : {"PoliceCar", "Ambulance", "SportsCar"})
        EXPECT_GT(testdata::shipped_tuning(name).max_speed_kmh, fire_top) << name;
}

// Coming down the right-hand lane at 40 km/h, the player turns with the key held and the throttle off at
// some point before the crossing: over a good stretch of those points the vehicle comes round into the
// crossing road's lane without touching a corner building.
TEST_F(Handling, TakesACityCrossingAtFortyWithoutTouchingTheCorner) {
    build_crossing();
    struct Case {
        const char* vehicle;
        float side; // +1 a right turn (the tight one), -1 a left turn
    };
    for (const Case& c : {Case{"FireTruck", 1.0f}, Case{"FireTruck", -1.0f}, Case{"PoliceCar", 1.0f},
                          Case{"SportsCar", 1.0f}}) {
        SCOPED_TRACE(std::string(c.vehicle) + (c.side > 0 ? " right" : " left"));
        int longest = 0, run_of = 0;
        for (float turn_at = -24.0f; turn_at <= 4.0f; turn_at += 2.0f) {
            VehicleController& v = spawn(c.vehicle, Vec3(kLane, 0.0f, -100.0f));
            bool turning = false, round = false, touched = false;
            for (int i = 0; i < 1000 && !touched; ++i) {
                const Vec3 p = car->transform().position();
                if (!turning && p.z >= turn_at) {
                    turning = true;
                    EXPECT_NEAR(v.speed_kmh(), 40.0f, 3.0f) << "turned in at 40 km/h";
                }
                if (!turning)
                    v.set_input(hold(40.0f),
                                std::clamp((kLane - p.x) * 0.2f - heading() / 20.0f, -1.0f, 1.0f), 0.0f);
                else if (!round)
                    v.set_input(0.0f, c.side, 0.0f);
                else
                    v.set_input(0.5f, 0.0f, 0.0f);
                rt.frame(kFrame);
                round = round || c.side * heading() > 85.0f;
                touched = touches_building();
                if (round && std::fabs(car->transform().position().x) > 30.0f) break;
            }
            const bool made_it = !touched && round && std::fabs(c.side * heading() - 90.0f) < 25.0f &&
                                 std::fabs(car->transform().position().z) < kBuildingsFromCentre;
            run_of = made_it ? run_of + 1 : 0;
            longest = std::max(longest, run_of);
            remove();
        }
        EXPECT_GE(longest, 4) << "turn-in points 2 m apart that come round cleanly";
    }
}

} // namespace
