// Traffic already in a crossing when the fire engine arrives at it with its siren on: it drives on and
// clears the crossing instead of standing in it to let the fire engine go first, and leaves the fire
// engine's way free. Only vehicles that have not yet entered the crossing wait for it.
#include "HandPlacedTraffic.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "kit/RoadTraffic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using kit::Lane;
using kit::LaneGraph;
using kit::TrafficVehicle;

namespace {

using traffic_test::cross_roads;
using traffic_test::kStep;

constexpr float kCrossing = 8.0f; // the crossing's square: |x| and |z| below this

// The fire engine: a 2.6 × 3.2 × 8.5 m box the traffic keeps clear of, its siren on.
struct CrossingWorld : traffic_test::HandPlacedTraffic {
    CrossingWorld() : HandPlacedTraffic(cross_roads(), 5) {
        engine_obj.add_component<BoxCollider>(Vec3(2.6f, 3.2f, 8.5f)).set_center(Vec3(0.0f, 1.6f, 0.0f));
        traffic->yield_delay_min = traffic->yield_delay_max = 0.2f;
    }
    GameObject& engine_obj = scene.create("FireEngine");
    void engine_at(const Vec3& at) {
        engine_obj.transform().set_position_and_rotation(at, look_rotation(kForward));
        traffic->set_monitored_transform(&engine_obj.transform());
        traffic->set_emergency_vehicle(&engine_obj.transform(), true);
    }
};

// Whether any of the car's body lies in the crossing's square.
bool in_crossing(const TrafficVehicle& v) {
    const Vec3 c = v.transform().position(), f = v.heading();
    for (const float s : {-1.0f, 1.0f}) {
        const Vec3 end = c + f * (s * v.tuning.half_length);
        if (std::fabs(end.x) < kCrossing && std::fabs(end.z) < kCrossing) return true;
    }
    return false;
}

// Whether the car's body keeps out of the strip the fire engine drives north along: its width and a margin
// either side of x = engine_x, from the crossing's south edge on.
bool clear_of_way(const TrafficVehicle& v, float engine_x) {
    const Vec3 c = v.transform().position(), f = v.heading(), side(f.z, 0.0f, -f.x);
    const float half_way = 1.3f + 0.2f;
    for (const float a : {-1.0f, 0.0f, 1.0f})
        for (const float b : {-1.0f, 1.0f}) {
            const Vec3 p = c + f * (a * v.tuning.half_length) + side * (b * 1.0f);
            if (p.z > -kCrossing && std::fabs(p.x - engine_x) < half_way) return false;
        }
    return true;
}

struct InCrossingCase {
    const char* name;
    int lane, segment;
    Vec3 at;
    float speed;
};

TEST(TrafficCrossing, ACarAlreadyInTheCrossingClearsItForTheFireEngineArrivingWithItsSiren) {
    const InCrossingCase cases[] = {
        // Turning north in front of the fire engine, half way round.
        {"turning into its road", 1, 0, Vec3(-3.0f, 0, 5.0f), 3.0f},
        // Crossing from the west, past where a waiting car stands: its front in the crossing.
        {"front past its stop line", 2, 2, Vec3(-8.1f, 0, 0), 1.0f},
        // Driving north across, just ahead of the fire engine.
        {"ahead in its lane", 1, 0, Vec3(0, 0, 4.0f), 2.0f},
    };
    for (const InCrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CrossingWorld w;
        TrafficVehicle& v = w.car(c.lane, c.segment, c.at, 8.0f);
        v.speed = c.speed;
        // Arriving at the crossing's mouth, 1.1 m left of its lane's centre as it drives with the siren, and
        // waiting there for the way across to be free.
        float z = -40.0f;
        w.engine_at(Vec3(-1.1f, 0, z));
        bool clear = false;
        for (int i = 0; i < 50 * 5 && !clear; ++i) {
            z = std::min(-12.5f, z + 10.0f * kStep);
            w.engine_obj.transform().set_position(Vec3(-1.1f, 0, z));
            w.rt.frame(kStep);
            clear = !in_crossing(v) && clear_of_way(v, -1.1f);
        }
        EXPECT_TRUE(clear) << "the car stands at " << v.transform().position().x << ", "
                           << v.transform().position().z << " at " << v.speed << " m/s";
        // And the fire engine drives through: the car stays out of its way.
        for (int i = 0; i < 50 * 4; ++i) {
            z += 10.0f * kStep;
            w.engine_obj.transform().set_position(Vec3(-1.1f, 0, z));
            w.rt.frame(kStep);
            const float engine_rear = z - 4.25f;
            if (v.transform().position().z > engine_rear - 2.0f) {
                EXPECT_TRUE(clear_of_way(v, -1.1f)) << "engine at z " << z;
            }
        }
    }
}

// Not yet in it, a car waits at its stop line for the fire engine crossing: it stands out of the crossing.
TEST(TrafficCrossing, ACarNotYetInTheCrossingWaitsOutOfIt) {
    CrossingWorld w;
    TrafficVehicle& v = w.car(2, 2, Vec3(-30.0f, 0, 0), 8.0f);
    float z = -30.0f;
    w.engine_at(Vec3(-1.1f, 0, z));
    bool waited = false;
    for (int i = 0; i < 50 * 11; ++i) {
        z += 8.0f * kStep;
        w.engine_obj.transform().set_position(Vec3(-1.1f, 0, z));
        w.rt.frame(kStep);
        waited = waited || (v.waiting_at_junction() && v.speed < 0.01f);
        if (z < 12.0f) {
            EXPECT_LT(v.position().x, -kCrossing) << "engine at z " << z;
        }
    }
    EXPECT_TRUE(waited);
    EXPECT_GT(v.position().x, kCrossing); // and then it went on
}

} // namespace
