// Road traffic making way for an emergency vehicle with its siren on, on small lane graphs: a vehicle ahead
// in the same lane pulls over to the kerb after its reaction delay, stops, and drives on once passed; an
// oncoming one slows; one at a junction waits; the siren off changes nothing; the delays follow the seed.
#include "HandPlacedTraffic.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/RoadTraffic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace engine;
using kit::Lane;
using kit::LaneGraph;
using kit::Road;
using kit::RoadTraffic;
using kit::TrafficVehicle;
using kit::YieldState;

namespace {

using traffic_test::kStep;
using traffic_test::make_car;

// One straight road north along x = 0..-4: lane 0 northbound at x = 0 (its kerb at +x, on its right), lane 1
// southbound at x = -4 (its kerb at -x).
LaneGraph two_way_road() {
    LaneGraph g;
    Lane north, south;
    for (int i = 0; i <= 12; ++i) {
        north.points.push_back(Vec3(0, 0, 50.0f * i));
        south.points.push_back(Vec3(-4, 0, 600.0f - 50.0f * i));
    }
    g.lanes = {north, south};
    g.roads = {Road{{0, 1}}};
    return g;
}

// A scene with traffic on a hand-made graph and an emergency vehicle moved by hand (no body: its direction
// of travel is where it went since the last step).
struct YieldWorld {
    explicit YieldWorld(LaneGraph g, std::uint64_t seed = 11) : rt(seed) {
        scene.system<PhysicsWorld>();
        traffic = &scene.create("Traffic").add_component<RoadTraffic>();
        traffic->vehicle_prefabs = {make_car};
        traffic->target_count = 0; // vehicles are placed by hand
        traffic->graph = std::move(g);
    }
    Runtime rt;
    Scene& scene = rt.scene();
    RoadTraffic* traffic = nullptr;
    GameObject& engine_obj = scene.create("FireEngine");

    TrafficVehicle& car(int lane, int segment, const Vec3& at, float cruise) {
        EXPECT_TRUE(traffic->spawn_random_vehicle());
        TrafficVehicle& v = *traffic->vehicles().back();
        v.place(lane, segment, at);
        v.cruise = v.speed = cruise;
        return v;
    }
    // The fire engine at `at` facing `dir`, its siren as given; the traffic keeps an eye on it as the game's
    // does on the player's vehicle.
    void emergency(const Vec3& at, const Vec3& dir, bool siren) {
        engine_obj.transform().set_position_and_rotation(at, look_rotation(dir));
        traffic->set_monitored_transform(&engine_obj.transform());
        traffic->set_emergency_vehicle(&engine_obj.transform(), siren);
    }
    void drive_engine(const Vec3& velocity) {
        Transform& t = engine_obj.transform();
        t.set_position(t.position() + velocity * kStep);
        rt.frame(kStep);
    }
};

// The body's distance from its lane's line (the lane runs along z at x = lane_x).
float off_line(const TrafficVehicle& v, float lane_x) {
    return std::fabs(v.transform().position().x - lane_x);
}

TEST(TrafficYield, ACarAheadInTheLanePullsOverAfterItsDelayStopsAndDrivesOnOncePassed) {
    YieldWorld w(two_way_road());
    TrafficVehicle& v = w.car(0, 3, Vec3(0, 0, 100), 8.0f);
    // The fire engine 30 m behind it, a little left of the lane's centre, at 10 m/s with the siren on.
    w.emergency(Vec3(-1.1f, 0, 70), kForward, true);
    const Vec3 engine_speed(0, 0, 10.0f);

    double noticed_at = -1.0, pulling_at = -1.0, stopped_at = -1.0, resumed_at = -1.0;
    float max_offset = 0.0f, z_stopped = 0.0f;
    for (int i = 0; i < 50 * 20; ++i) {
        const float speed_before = v.speed;
        w.drive_engine(engine_speed);
        const double now = w.rt.time().fixed_time;
        if (noticed_at < 0.0 && v.yield_state() == YieldState::Noticed) noticed_at = now;
        if (pulling_at < 0.0 && v.yield_state() == YieldState::PullOver) {
            pulling_at = now;
            // Nothing changed during its delay: it drove on at its cruise.
            EXPECT_FLOAT_EQ(speed_before, 8.0f);
        }
        if (noticed_at >= 0.0 && pulling_at < 0.0) {
            EXPECT_FLOAT_EQ(v.speed, 8.0f);
        }
        max_offset = std::max(max_offset, off_line(v, 0.0f));
        if (stopped_at < 0.0 && pulling_at >= 0.0 && v.speed == 0.0f) {
            stopped_at = now;
            z_stopped = v.position().z;
            // Stopped at the kerb side of its lane (+x), well off the centre.
            EXPECT_GE(v.transform().position().x, 1.5f);
        }
        if (stopped_at >= 0.0 && resumed_at < 0.0 && v.speed > 0.0f) {
            resumed_at = now;
            // It stood until the fire engine was 25 m past it.
            EXPECT_GE(w.engine_obj.transform().position().z - v.position().z, 25.0f - 0.5f);
            EXPECT_EQ(v.yield_state(), YieldState::Passed);
        }
        // Standing, it lets the fire engine by: it never moved until then.
        if (stopped_at >= 0.0 && resumed_at < 0.0) {
            EXPECT_FLOAT_EQ(v.position().z, z_stopped);
        }
    }
    ASSERT_GE(noticed_at, 0.0);
    ASSERT_GE(pulling_at, 0.0);
    ASSERT_GE(stopped_at, 0.0);
    ASSERT_GE(resumed_at, 0.0);
    EXPECT_NEAR(pulling_at - noticed_at, v.reaction_delay(), kStep * 1.5);
    EXPECT_GE(v.reaction_delay(), w.traffic->yield_delay_min);
    EXPECT_LE(v.reaction_delay(), w.traffic->yield_delay_max);
    EXPECT_GE(max_offset, 1.5f);
    // Driving on, it went back to its lane's centre and its cruise.
    EXPECT_LT(off_line(v, 0.0f), 1e-3f);
    EXPECT_NEAR(v.speed, 8.0f, 0.5f);
    EXPECT_GT(v.position().z, z_stopped + 20.0f);
}

TEST(TrafficYield, AnOncomingCarSlowsButDoesNotPullOver) {
    YieldWorld w(two_way_road());
    TrafficVehicle& v = w.car(1, 5, Vec3(-4, 0, 360), 10.0f); // southbound
    w.emergency(Vec3(-1.1f, 0, 280), kForward, true);
    const Vec3 engine_speed(0, 0, 10.0f);
    float slowest = 1e9f;
    bool slowed = false;
    for (int i = 0; i < 50 * 8; ++i) {
        w.drive_engine(engine_speed);
        slowest = std::min(slowest, v.speed);
        slowed = slowed || v.slowing_for_oncoming();
        EXPECT_EQ(v.yield_state(), YieldState::None);
        EXPECT_FLOAT_EQ(v.kerb_offset(), 0.0f);
        EXPECT_LT(off_line(v, -4.0f), 1e-3f);
    }
    EXPECT_TRUE(slowed);
    EXPECT_NEAR(slowest, 10.0f * w.traffic->oncoming_speed, 0.3f);
    EXPECT_GT(slowest, 1.0f); // slowed, not stopped
    // Long past the fire engine, back at its cruise.
    EXPECT_FALSE(v.slowing_for_oncoming());
    EXPECT_NEAR(v.speed, 10.0f, 0.5f);
}

TEST(TrafficYield, ACarAboutToEnterAJunctionWaitsForTheEmergencyVehicleToCrossIt) {
    YieldWorld w(traffic_test::cross_roads());
    TrafficVehicle& v = w.car(2, 2, Vec3(-40, 0, 0), 8.0f); // eastbound, 32 m from its lane's end
    w.emergency(Vec3(-1.1f, 0, -60), kForward, true);       // northbound, 60 m short of the crossing
    const Vec3 engine_speed(0, 0, 10.0f);
    bool waited = false;
    double crossed_at = -1.0;
    for (int i = 0; i < 50 * 14; ++i) {
        w.drive_engine(engine_speed);
        const float engine_z = w.engine_obj.transform().position().z;
        waited = waited || (v.waiting_at_junction() && v.speed < 0.01f);
        // Never into the crossing while the fire engine is short of it or in it.
        if (engine_z < 14.0f) {
            EXPECT_LT(v.position().x, -8.0f) << "engine at z " << engine_z;
        }
        if (crossed_at < 0.0 && v.position().x > -8.0f) crossed_at = w.rt.time().fixed_time;
        EXPECT_EQ(v.yield_state(), YieldState::None); // not in its path: it does not pull over
    }
    EXPECT_TRUE(waited);
    ASSERT_GE(crossed_at, 0.0); // and then it went on
    EXPECT_GT(v.position().x, 8.0f);
    EXPECT_FALSE(v.waiting_at_junction());
}

TEST(TrafficYield, ACarCrossingAJunctionDrivesOnUntilItCanPullOver) {
    YieldWorld w(traffic_test::cross_roads());
    // In the crossing on its way to lane 1's first point, the fire engine close behind.
    TrafficVehicle& v = w.car(1, 0, Vec3(0, 0, -4), 6.0f);
    w.emergency(Vec3(-1.1f, 0, -16), kForward, true);
    w.traffic->yield_delay_min = w.traffic->yield_delay_max = 0.0f;
    // It may pull over once its front is on lane 1 (which starts at z = 8).
    const float front_on_lane = 8.0f - v.tuning.half_length - 0.5f;
    float z_pulling = 1e9f;
    for (int i = 0; i < 50 * 4; ++i) {
        w.drive_engine(Vec3(0, 0, 3.0f));
        if (v.kerb_offset() > 0.0f) z_pulling = std::min(z_pulling, v.position().z);
        if (v.position().z < front_on_lane) {
            EXPECT_GT(v.speed, 5.0f); // in the crossing it keeps going
        }
    }
    EXPECT_GE(z_pulling, front_on_lane - 0.2f); // it pulled over only once on its lane
    EXPECT_LT(v.speed, 0.01f);
    EXPECT_GE(v.kerb_offset(), 1.5f);
}

// A few vehicles on the two-way road and the fire engine driving up behind them, run for 12 s.
struct Trace {
    std::vector<Vec3> poses;
    std::vector<float> delays;
    float next_random = 0.0f;
};
enum class Siren { None, Off, On };
Trace run_road(std::uint64_t seed, Siren siren) {
    YieldWorld w(two_way_road(), seed);
    std::vector<TrafficVehicle*> cars;
    for (int k = 0; k < 4; ++k)
        cars.push_back(&w.car(0, 3, Vec3(0, 0, 110.0f + 15.0f * k), 8.0f + k));
    for (int k = 0; k < 3; ++k)
        cars.push_back(&w.car(1, 6, Vec3(-4, 0, 300.0f - 25.0f * k), 9.0f));
    if (siren == Siren::None) {
        w.engine_obj.transform().set_position(Vec3(-1.1f, 0, 80));
        w.traffic->set_monitored_transform(&w.engine_obj.transform());
    } else {
        w.emergency(Vec3(-1.1f, 0, 80), kForward, siren == Siren::On);
    }
    Trace out;
    for (int i = 0; i < 50 * 12; ++i) {
        w.drive_engine(Vec3(0, 0, 16.0f));
        for (TrafficVehicle* c : cars)
            out.poses.push_back(c->transform().position());
    }
    for (TrafficVehicle* c : cars)
        out.delays.push_back(c->reaction_delay());
    out.next_random = w.rt.random().value();
    return out;
}

TEST(TrafficYield, WithTheSirenOffNothingChanges) {
    const Trace none = run_road(5, Siren::None), off = run_road(5, Siren::Off), on = run_road(5, Siren::On);
    ASSERT_EQ(none.poses.size(), off.poses.size());
    for (std::size_t i = 0; i < none.poses.size(); ++i)
        ASSERT_EQ(none.poses[i], off.poses[i]) << "pose " << i;
    EXPECT_EQ(none.next_random, off.next_random); // not one draw more from the random source
    for (float d : off.delays)
        EXPECT_LT(d, 0.0f); // no vehicle ever had to react
    // With it on, they do.
    EXPECT_NE(none.poses, on.poses);
}

TEST(TrafficYield, TheSameSeedGivesTheSameDelays) {
    const Trace a = run_road(5, Siren::On), b = run_road(5, Siren::On), c = run_road(6, Siren::On);
    EXPECT_EQ(a.delays, b.delays);
    EXPECT_EQ(a.poses, b.poses);
    // The four cars ahead of it reacted, each after a delay of its own.
    std::set<float> distinct;
    for (int k = 0; k < 4; ++k) {
        EXPECT_GE(a.delays[k], 0.3f);
        EXPECT_LE(a.delays[k], 1.2f);
        distinct.insert(a.delays[k]);
    }
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_NE(a.delays, c.delays);
}

} // namespace
