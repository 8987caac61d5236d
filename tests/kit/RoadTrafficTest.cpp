// Road traffic: filling a map the way the gameplay scene does, free spawn spots, lane driving, keeping
// distance, stopping for obstacles and recycling far vehicles.
#include "kit/RoadTraffic.h"
#include "HandPlacedTraffic.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using kit::Lane;
using kit::LaneGraph;
using kit::Road;
using kit::RoadTraffic;
using kit::TrafficVehicle;

namespace {

using traffic_test::kStep;
using traffic_test::make_car;

// A grid of two-lane roads `count` x `count`, `spacing` metres apart; every lane turns back at its end.
LaneGraph grid(int count, float spacing) {
    // Road r fills slots 2r and 2r+1 of g.lanes, and the loop below adds two roads a round: the
    // even ones run along x, the odd ones along z. grid(3, 60) gives 6 roads and 12 lanes of 120 m
    // each.
    LaneGraph g;
    // point_at turns a distance along the road and a side offset into a world point. The lane at
    // side -2 runs outward, the one at +2 takes its points in reverse and runs back.
    auto add_road = [&](auto point_at) {
        Lane there, back;
        for (int i = 0; i < count; ++i)
            there.points.push_back(point_at(spacing * i, -2.0f));
        for (int i = count - 1; i >= 0; --i)
            back.points.push_back(point_at(spacing * i, 2.0f));
        // Read before the pushes below, so a and a + 1 are the slots the two lanes are about to
        // get. Each names the other as its sole next lane: roads meet at crossings without being
        // linked, and no lane is a dead end.
        int a = static_cast<int>(g.lanes.size());
        there.next = {a + 1};
        back.next = {a};
        g.lanes.push_back(there);
        g.lanes.push_back(back);
        g.roads.push_back(Road{{a, a + 1}});
    };
    for (int r = 0; r < count; ++r) {
        float z = spacing * r;
        add_road([z](float along, float side) { return Vec3(along, 0.0f, z + side); });
        float x = spacing * r;
        // The side is subtracted here but added for roads along x, which keeps traffic on the same
        // hand on both: heading +x it runs at z - 2, heading +z at x + 2.
        add_road([x](float along, float side) { return Vec3(x - side, 0.0f, along); });
    }
    return g;
}

// Distance from p to the nearest segment of any lane.
float off_lane(const LaneGraph& g, const Vec3& p) {
    // Stays at 1e9 for a graph without segments, so a test that expects a small distance fails
    // there instead of passing.
    float best = 1e9f;
    for (const Lane& l : g.lanes)
        for (size_t i = 0; i + 1 < l.points.size(); ++i) {
            Vec3 a = l.points[i], b = l.points[i + 1], ab = b - a;
            // Projects p onto the segment and clamps to its ends. From (0,0,0) to (40,0,0) with p
            // = (50,0,3), t is 2000 / 1600 = 1.25, cut to 1, so the distance is taken to the end
            // point, about 10.4. Two equal neighbouring points would divide by zero.
            float t = clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
            best = std::min(best, distance(p, a + ab * t));
        }
    return best;
}

// A scene with physics, a player object and a traffic system that spawns plain boxes.
struct TrafficWorld {
    // The member initialisers below run before this body, so scene is already bound when the
    // physics system and then the traffic are added to it.
    explicit TrafficWorld(std::uint64_t seed = 11) : rt(seed) {
        scene.system<PhysicsWorld>();
        traffic = &scene.create("Traffic").add_component<RoadTraffic>();
        traffic->vehicle_prefabs = {make_car};
    }
    // Has to stay the first member: scene is bound to rt.scene(), and player is created in that
    // scene, in declaration order.
    Runtime rt;
    Scene& scene = rt.scene();
    GameObject& player = scene.create("Player");
    RoadTraffic* traffic = nullptr;

    // What the gameplay scene controller does: request until the target is met, 20 requests a frame.
    int fill(int target, int max_requests = 5000) {
        // Counts requests, not vehicles, and that count is returned. max_requests ends the loop on
        // a map too full to reach the target.
        int attempts = 0;
        while (traffic->ai_vehicle_count() < target && attempts < max_requests) {
            // Size before the request; a successful spawn must append exactly one vehicle. The
            // check runs before the next frame, because the spawn rules hold for the moment of
            // placing and driving may bring vehicles closer together.
            int before = static_cast<int>(traffic->vehicles().size());
            if (traffic->spawn_random_vehicle(-1, -1)) check_new_vehicle_keeps_gap(before);
            // attempts is raised after this line, so the first frame runs after request 21, the
            // next after request 41.
            if (attempts > 0 && attempts % 20 == 0) rt.frame(kStep);
            ++attempts;
        }
        return attempts;
    }

    // The spawn rules, checked on each vehicle as it appears: on a lane facing along it, inside the ring
    // around the player, and min_gap from every other vehicle and from the player.
    void check_new_vehicle_keeps_gap(int before) {
        const auto& v = traffic->vehicles();
        // ASSERT returns from this helper alone, not from the test that called fill; it keeps the
        // code below from taking an older vehicle for the new one.
        ASSERT_EQ(static_cast<int>(v.size()), before + 1);
        const TrafficVehicle& added = *v.back();
        const Vec3 p = added.position();
        // Stops one short of the end, since the last entry is the new vehicle itself. Entries may
        // be empty references and are skipped.
        for (size_t i = 0; i + 1 < v.size(); ++i)
            if (v[i]) {
                EXPECT_GE(distance(v[i]->position(), p), traffic->min_gap) << "vehicle " << i;
            }
        EXPECT_LT(off_lane(traffic->graph, p), 1e-3f);
        const Lane& lane = traffic->graph.lanes[added.lane];
        // segment is the index of the lane point the vehicle is driving towards, so this vector is
        // the direction it should face.
        Vec3 to = lane.points[added.segment] - p;
        // Within 1 cm of that point the vector is too short to give a usable direction. Otherwise
        // a dot product above 0.999 allows about 2.5 degrees of error.
        if (glm::length(to) > 1e-2f) {
            EXPECT_GT(glm::dot(glm::normalize(to), added.heading()), 0.999f);
        }
        // The ring around the player applies just when a transform is monitored; without one, the
        // gap and lane rules above are all that is checked.
        if (Transform* m = traffic->monitored_transform()) {
            float d = distance(p, m->position());
            EXPECT_GE(d, traffic->spawn_min_distance);
            EXPECT_LE(d, traffic->spawn_max_distance);
        }
    }

    // A single straight lane north from the origin, with one vehicle placed at distance z on it. These
    // scenes place their vehicles by hand, so the traffic does not refill them.
    TrafficVehicle& straight_lane_vehicle(float z, float cruise = 10.0f) {
        traffic->target_count = 0;
        // Built on the first call and reused afterwards, so a second vehicle lands on the same
        // lane, ahead of or behind the first.
        if (traffic->graph.lanes.empty()) {
            Lane l;
            l.points = {Vec3(0, 0, 0), Vec3(0, 0, 150), Vec3(0, 0, 400)};
            traffic->graph.lanes = {l};
        }
        // The spawn picks its own spot; place() then moves the vehicle to z. The random spot
        // therefore doesn't matter, but the spawn must succeed for back() to be the new vehicle.
        EXPECT_TRUE(traffic->spawn_random_vehicle());
        TrafficVehicle& v = *traffic->vehicles().back();
        // The lane's points lie at z = 0, 150 and 400, so a vehicle at z = 60 heads for point 1
        // and one at z = 200 for point 2.
        v.place(0, z < 150.0f ? 1 : 2, Vec3(0, 0, z));
        // Setting both starts the vehicle at its cruising speed, with no run-up to allow for in
        // the distances the tests expect.
        v.cruise = v.speed = cruise;
        return v;
    }
};

// Gives TEST_F bodies direct access to the world's members, with a fresh world for each test and
// the default seed 11. Tests that loop over cases build a TrafficWorld per case instead, so that
// no vehicles carry over.
struct TrafficFixture : ::testing::Test, TrafficWorld {};

TEST(TrafficFill, FiftyVehiclesAtTwentyRequestsAFrameKeepingTheSpawnRules) {
    struct Case {
        const char* name;
        int roads;
        float spacing;
        bool some_requests_fail;
    };
    const Case cases[] = {
        {"roomy grid", 5, 60.0f, false},
        {"crowded grid", 3, 36.0f, true}, // about 860 m of lanes for 50 vehicles 9 m apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld w;
        w.traffic->graph = grid(c.roads, c.spacing);
        // Middle of the grid, whose roads run from 0 to spacing * (roads - 1): (120, 0, 120) for
        // the roomy case, (36, 0, 36) for the crowded one.
        Vec3 centre(c.spacing * (c.roads - 1) * 0.5f, 0.0f, c.spacing * (c.roads - 1) * 0.5f);
        w.player.transform().set_position(centre);
        w.traffic->set_monitored_transform(&w.player.transform());
        w.traffic->spawn_min_distance = 20.0f;
        w.traffic->max_fill = 0.0f; // the spacing rules alone decide what fits

        int requests = w.fill(50);
        ASSERT_EQ(w.traffic->ai_vehicle_count(), 50) << "after " << requests << " requests";
        // A request places at most one vehicle, so 50 vehicles from exactly 50 requests means that
        // none was refused. The crowded grid has to refuse some, which shows that the gap rules
        // really turn spots down.
        EXPECT_EQ(requests > 50, c.some_requests_fail) << requests << " requests";

        for (const auto& ref : w.traffic->vehicles())
            EXPECT_TRUE(ref->game_object().get_component<Rigidbody>()->is_kinematic());
    }
}

TEST_F(TrafficFixture, WithoutAMonitoredTransformSpotsAnywhereOnTheMapWillDo) {
    traffic->graph = grid(3, 60.0f);
    traffic->spawn_min_distance = 1000.0f; // the distance rules would forbid every spot
    fill(10);
    EXPECT_EQ(traffic->ai_vehicle_count(), 10);
}

TEST(TrafficSpawn, RequestsWithNoFreeSpotSpawnNothing) {
    struct Case {
        const char* name;
        std::function<void(TrafficWorld&)> setup;
        const char* log_line; // expected log, or null
        // -1 leaves the choice of road to the traffic.
        int road = -1;
    };
    const std::vector<Case> cases = {
        {"every spot too close to the player",
         [](TrafficWorld& f) {
             Lane l;
             // With the player at the middle of a 20 m lane, no spot is more than 10 m away from
             // it.
             l.points = {Vec3(0, 0, 0), Vec3(0, 0, 20)};
             f.traffic->graph.lanes = {l};
             f.player.transform().set_position(Vec3(0, 0, 10));
             f.traffic->set_monitored_transform(&f.player.transform());
         },
         nullptr},
        {"every spot too far from the player",
         [](TrafficWorld& f) {
             Lane l;
             l.points = {Vec3(0, 0, 500), Vec3(0, 0, 520)};
             f.traffic->graph.lanes = {l};
             f.traffic->set_monitored_transform(&f.player.transform());
         },
         nullptr},
        {"the only spot already taken",
         [](TrafficWorld& f) {
             Lane l;
             // The first vehicle is placed during setup. Any other spot on this 4 m lane is at
             // most 4 m from it, less than the gap vehicles must keep.
             l.points = {Vec3(0, 0, 0), Vec3(0, 0, 4)};
             f.traffic->graph.lanes = {l};
             EXPECT_TRUE(f.traffic->spawn_random_vehicle());
         },
         nullptr},
        {"no lanes at all", [](TrafficWorld&) {}, nullptr},
        {"no vehicle prefabs",
         [](TrafficWorld& f) {
             f.traffic->graph = grid(3, 60.0f);
             f.traffic->vehicle_prefabs.clear();
         },
         "traffic: no vehicle prefabs to spawn"},
        {"a road the map does not use",
         [](TrafficWorld& f) {
             f.traffic->graph = grid(3, 60.0f);
             // The grid does have a road 4, but map 0 lists just roads 0 and 1. The refusal comes
             // from the map's list, not from a bad index.
             f.traffic->graph.map_roads = {{0, 1}};
         },
         "traffic: road 4 is not on map 0", 4},
        {"an active map without roads",
         [](TrafficWorld& f) {
             f.traffic->graph = grid(3, 60.0f);
             f.traffic->graph.map_roads = {{0, 1}};
             f.traffic->set_active_map(3);
         },
         "traffic: no roads for map 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld f;
        c.setup(f);
        // Created after setup, so that the expected line has to come from the request under test.
        LogCapture logs;
        // Taken after setup as well, because one case has already spawned a vehicle. The object
        // count next to it shows that a refused request leaves no half-made object in the scene.
        int count = f.traffic->ai_vehicle_count();
        size_t objects = f.scene.objects().size();
        EXPECT_FALSE(f.traffic->spawn_random_vehicle(c.road, -1));
        EXPECT_EQ(f.traffic->ai_vehicle_count(), count);
        EXPECT_EQ(f.scene.objects().size(), objects);
        if (c.log_line) {
            EXPECT_TRUE(logs.contains(c.log_line));
        }
    }
}

TEST_F(TrafficFixture, MapsAndRoadAndLaneArgumentsSelectWhereVehiclesAppear) {
    traffic->graph = grid(3, 60.0f); // roads 0..5, lanes 2r and 2r+1
    // Map 0 gets roads 0 and 1, map 1 roads 4 and 5. With map 1 active, the lanes allowed are 2 *
    // 4 = 8 up to 2 * 5 + 1 = 11.
    traffic->graph.map_roads = {{0, 1}, {4, 5}};
    traffic->set_active_map(1);
    for (int i = 0; i < 12; ++i)
        traffic->spawn_random_vehicle();
    // Single requests may be refused, so their results are ignored, but at least one must succeed
    // or the loop below would check nothing.
    ASSERT_GT(traffic->ai_vehicle_count(), 0);
    for (const auto& v : traffic->vehicles())
        EXPECT_TRUE(v->lane >= 8 && v->lane <= 11) << v->lane;

    // Road 5, its second lane only.
    int before = static_cast<int>(traffic->vehicles().size());
    // The second argument counts lanes within the road: road 5 holds lanes 10 and 11, so index 1
    // is lane 11. New vehicles are appended, hence the check from `before` onwards.
    for (int i = 0; i < 6; ++i)
        traffic->spawn_random_vehicle(5, 1);
    ASSERT_GT(static_cast<int>(traffic->vehicles().size()), before);
    for (size_t i = before; i < traffic->vehicles().size(); ++i)
        EXPECT_EQ(traffic->vehicles()[i]->lane, 11);
}

TEST(TrafficDeterminism, TheSameSeedPlacesTheSameTraffic) {
    // Builds a whole world from the seed, spawns, drives 50 steps and returns the positions, so
    // the comparison covers both placing and driving.
    auto run = [](std::uint64_t seed) {
        Runtime rt{seed};
        rt.scene().system<PhysicsWorld>();
        auto& t = rt.scene().create("Traffic").add_component<RoadTraffic>();
        t.graph = grid(4, 60.0f);
        t.vehicle_prefabs = {make_car};
        for (int i = 0; i < 15; ++i)
            t.spawn_random_vehicle();
        rt.run_frames(50, kStep);
        std::vector<Vec3> out;
        for (const auto& v : t.vehicles())
            out.push_back(v->position());
        return out;
    };
    auto a = run(3), b = run(3), c = run(4);
    ASSERT_EQ(a.size(), b.size());
    // Compared exactly, without a tolerance: the same seed must repeat the same arithmetic. The
    // other seed below has to differ, or equality would prove nothing.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]);
    EXPECT_NE(a, c);
}

TEST_F(TrafficFixture, VehiclesDriveAlongLanesAndPickRandomNextLanes) {
    // A start lane that forks into a long way round and a short cut, both leading back to the start.
    Lane start, round, cut;
    start.points = {Vec3(0, 0, 0), Vec3(40, 0, 0)};
    start.next = {1, 2};
    round.points = {Vec3(40, 0, 0), Vec3(40, 0, 40), Vec3(0, 0, 40), Vec3(0, 0, 0)};
    round.next = {0};
    cut.points = {Vec3(40, 0, 0), Vec3(20, 0, 20), Vec3(0, 0, 0)};
    cut.next = {0};
    traffic->graph.lanes = {start, round, cut};
    ASSERT_TRUE(traffic->spawn_random_vehicle());
    TrafficVehicle& v = *traffic->vehicles().back();
    // Puts the vehicle 5 m into the start lane, heading for its end. All three lanes lead on to
    // another, so it can keep driving for the full minute.
    v.place(0, 1, Vec3(5, 0, 0));
    v.cruise = v.speed = 15.0f;

    std::set<int> lanes_seen;
    Vec3 last = v.position();
    float driven = 0.0f;
    // 60 s at 50 steps a second. One lap is 160 m by the long way or about 97 m by the short cut,
    // so 900 m passes the fork at least five times, enough for both branches to turn up with this
    // seed.
    for (int i = 0; i < 50 * 60; ++i) {
        rt.frame(kStep);
        ASSERT_LT(off_lane(traffic->graph, v.position()), 0.05f) << "step " << i;
        EXPECT_LT(distance(v.transform().position(), v.position()), 0.5f); // the body follows
        // Adds up straight hops of about 0.3 m. A hop across a corner is slightly shorter than the
        // lane, which the 5 % tolerance below (45 m of 900) takes in.
        driven += distance(last, v.position());
        last = v.position();
        lanes_seen.insert(v.lane);
    }
    EXPECT_NEAR(driven, 15.0f * 60.0f, 15.0f * 60.0f * 0.05f);
    EXPECT_EQ(lanes_seen, (std::set<int>{0, 1, 2}));
}

TEST_F(TrafficFixture, AVehicleLeavesAtADeadEnd) {
    Lane l;
    l.points = {Vec3(0, 0, 0), Vec3(0, 0, 30)};
    traffic->graph.lanes = {l};
    // Without this the traffic could spawn a replacement, and the count would not end at 0.
    traffic->target_count = 0;
    ASSERT_TRUE(traffic->spawn_random_vehicle());
    // A Ref rather than a plain reference, because the vehicle is destroyed during the run and the
    // Ref then tests false.
    Ref<TrafficVehicle> v = traffic->vehicles().back();
    v->place(0, 1, Vec3(0, 0, 20));
    v->cruise = v->speed = 10.0f;
    // 100 steps are 2 s, or 20 m at 10 m/s, while the lane ends 10 m ahead.
    rt.run_frames(100, kStep);
    EXPECT_FALSE(v);
    EXPECT_EQ(traffic->ai_vehicle_count(), 0);
}

TEST(TrafficDriving, StopsForWhatStandsInItsLaneAndDrivesOnWhenItIsGone) {
    struct Case {
        const char* name;
        std::function<GameObject&(TrafficWorld&)> obstacle; // stands at z = 60
        // Expected value of stopped_for_obstacle. The vehicle must stop in each case, but the flag
        // stays false for another traffic vehicle and for a player without a collider.
        bool flags_obstacle;
    };
    const std::vector<Case> cases = {
        {"a moving body",
         [](TrafficWorld& f) -> GameObject& {
             GameObject& o = f.scene.create("Crate");
             auto& body = o.add_component<Rigidbody>(50.0f);
             // Nothing in this scene provides a floor, so with gravity the crate would fall out of
             // the lane.
             body.set_use_gravity(false);
             o.add_component<BoxCollider>(Vec3(2.0f)).set_center(Vec3(0, 1, 0));
             o.transform().set_position(Vec3(0, 0, 60));
             return o;
         },
         true},
        {"a moving body, far from the player (looked for every other step)",
         [](TrafficWorld& f) -> GameObject& {
             f.player.transform().set_position(Vec3(30, 0, 0));
             f.traffic->set_monitored_transform(&f.player.transform());
             // The player stands 30 m beside the lane, so the vehicle is farther than 5 m from it
             // for the whole run and counts as far throughout.
             f.traffic->far_ray_distance = 5.0f;
             GameObject& o = f.scene.create("Crate");
             auto& body = o.add_component<Rigidbody>(50.0f);
             body.set_use_gravity(false);
             o.add_component<BoxCollider>(Vec3(2.0f)).set_center(Vec3(0, 1, 0));
             o.transform().set_position(Vec3(0, 0, 60));
             return o;
         },
         true},
        {"the player's vehicle (static collider)",
         [](TrafficWorld& f) -> GameObject& {
             f.player.add_component<BoxCollider>(Vec3(2.0f, 1.5f, 4.0f)).set_center(Vec3(0, 0.75f, 0));
             f.player.transform().set_position(Vec3(0, 0, 60));
             f.traffic->set_monitored_transform(&f.player.transform());
             return f.player;
         },
         true},
        {"the player without a collider",
         [](TrafficWorld& f) -> GameObject& {
             // With no collider there is nothing for a physics query to hit; the traffic can know
             // of the player just through the monitored transform.
             f.player.transform().set_position(Vec3(0, 0, 60));
             f.traffic->set_monitored_transform(&f.player.transform());
             return f.player;
         },
         false},
        {"a slower traffic vehicle",
         [](TrafficWorld& f) -> GameObject& {
             // A cruise of 0 makes it stand at z = 60. The lane exists already, so both vehicles
             // share it.
             TrafficVehicle& lead = f.straight_lane_vehicle(60.0f, 0.0f);
             return lead.game_object();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld f;
        // Spawned before the obstacle is set up: no transform is monitored yet, so the ring around
        // the player can't refuse the spot.
        TrafficVehicle& v = f.straight_lane_vehicle(10.0f, 12.0f);
        GameObject& obstacle = c.obstacle(f);
        const float obstacle_z = 60.0f;
        float closest = 1e9f;
        // 8 s. At 12 m/s an unhindered vehicle would cover 96 m and be far past z = 60, so ending
        // short of it means that it braked.
        for (int i = 0; i < 400; ++i) {
            f.rt.frame(kStep);
            closest = std::min(closest, obstacle_z - v.position().z);
        }
        EXPECT_LT(v.speed, 0.1f);
        EXPECT_GE(closest, 4.0f); // its front never reached what stood there
        EXPECT_LT(v.position().z, obstacle_z);
        EXPECT_GT(v.position().z, 40.0f); // and it drove up to it
        EXPECT_EQ(v.stopped_for_obstacle, c.flags_obstacle);

        // Take the obstacle away: it pulls off again.
        if (&obstacle == &f.player) {
            // Moved aside rather than destroyed, since the traffic still monitors this transform.
            f.player.transform().set_position(Vec3(30, 0, 60)); // steps off the road
        } else {
            f.scene.destroy(obstacle);
        }
        f.rt.run_frames(150, kStep);
        EXPECT_GT(v.speed, 5.0f);
        EXPECT_GT(v.position().z, obstacle_z);
    }
}

TEST_F(TrafficFixture, BuildingsBesideTheLaneNeverStopIt) {
    TrafficVehicle& v = straight_lane_vehicle(10.0f, 12.0f);
    // A collider without a Rigidbody is static. It stands right across the lane, and the vehicle
    // is expected to drive on through it, unlike the player's static collider, which does stop
    // traffic.
    GameObject& wall = scene.create("Building");
    wall.add_component<BoxCollider>(Vec3(10.0f, 10.0f, 2.0f));
    wall.transform().set_position(Vec3(0, 5, 60)); // static: the lanes are trusted to avoid buildings
    rt.run_frames(400, kStep);
    EXPECT_GT(v.position().z, 70.0f);
    EXPECT_FALSE(v.stopped_for_obstacle);
}

TEST_F(TrafficFixture, AFastVehicleFollowsASlowOneAtADistance) {
    TrafficVehicle& slow = straight_lane_vehicle(40.0f, 3.0f);
    TrafficVehicle& fast = straight_lane_vehicle(10.0f, 15.0f);
    float min_gap = 1e9f;
    for (int i = 0; i < 50 * 12; ++i) {
        rt.frame(kStep);
        // Signed distance between centres: it would turn negative if the fast vehicle got past the
        // slow one. Closing 30 m at 12 m/s takes 2.5 s, so most of the 12 s are spent following.
        min_gap = std::min(min_gap, slow.position().z - fast.position().z);
    }
    EXPECT_GE(min_gap, fast.tuning.stop_distance - 0.5f);
    EXPECT_LE(slow.position().z - fast.position().z, fast.tuning.follow_distance);
    EXPECT_NEAR(fast.speed, 3.0f, 0.5f);
}

TEST_F(TrafficFixture, FarVehiclesAreRecycledAndTheCountRefillsNearThePlayer) {
    traffic->graph = grid(5, 60.0f);
    player.transform().set_position(Vec3(120, 0, 120));
    traffic->set_monitored_transform(&player.transform());
    traffic->recycle_distance = 150.0f;
    // Kept below recycle_distance, so that a vehicle placed at the edge of the ring isn't already
    // due for recycling.
    traffic->spawn_max_distance = 140.0f;
    fill(20);
    ASSERT_EQ(traffic->ai_vehicle_count(), 20);

    // The player jumps 150 m east: vehicles now beyond the recycle distance go, the near ones stay.
    std::vector<std::pair<Ref<TrafficVehicle>, Vec3>> before;
    for (const auto& v : traffic->vehicles())
        before.emplace_back(v, v->position());
    // The lanes span x from 0 to 240, so this point lies past the eastern edge: a vehicle near x =
    // 0 is about 270 m away and must go, one near x = 200 about 70 m and must stay.
    player.transform().set_position(Vec3(270, 0, 120));
    rt.run_frames(2, kStep);
    int kept = 0;
    for (auto& [ref, pos] : before) {
        float d = distance(pos, player.transform().position());
        // The distance uses the position from before the jump, and vehicles move a little in the
        // two frames. Those within 1 m of the limit may go either way and are left unchecked.
        if (d > traffic->recycle_distance + 1.0f) {
            EXPECT_FALSE(ref) << to_string(pos);
        }
        if (d < traffic->recycle_distance - 1.0f) {
            EXPECT_TRUE(ref) << to_string(pos);
            ++kept;
        }
    }
    // Both groups must occur, or one of the two rules would have gone untested.
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 20);

    // Far from every lane nothing can be placed; back on the map the count returns to what it was.
    player.transform().set_position(Vec3(5000, 0, 5000));
    rt.run_frames(3, kStep);
    EXPECT_EQ(traffic->ai_vehicle_count(), 0);
    player.transform().set_position(Vec3(120, 0, 120));
    // No spawn request is made here: the traffic refills itself during the frames.
    rt.run_frames(30, kStep);
    EXPECT_EQ(traffic->ai_vehicle_count(), 20);
}

} // namespace

namespace {

// The neighbour grid finds every vehicle a plain scan would, while the traffic drives, spawns and recycles.
TEST(RoadTrafficGrid, NearQueriesFindEveryVehicleInReach) {
    TrafficWorld w(5);
    w.traffic->graph = grid(6, 60.0f);
    w.traffic->set_monitored_transform(&w.player.transform());
    w.player.transform().set_position(Vec3(150.0f, 0.0f, 150.0f));
    w.fill(60);
    int checked = 0;
    for (int step = 0; step < 150; ++step) {
        w.rt.frame(kStep);
        const auto& vs = w.traffic->vehicles();
        // Every seventh vehicle serves as a centre: with 60 vehicles these are indices 0 to 56,
        // nine a step.
        for (std::size_t i = 0; i < vs.size(); i += 7) {
            const TrafficVehicle* centre = vs[i].get();
            if (!centre || centre->is_pending_destroy()) continue;
            for (float radius : {5.0f, 20.0f, 45.0f}) {
                std::set<const TrafficVehicle*> found;
                w.traffic->for_each_near(centre->position(), radius,
                                         [&](TrafficVehicle& v) { found.insert(&v); });
                // The plain scan is the reference. The test works one way: a vehicle in reach must
                // be found, while extra ones reported beyond the radius are not an error.
                for (const auto& ref : vs) {
                    const TrafficVehicle* v = ref.get();
                    if (!v || v->is_pending_destroy()) continue;
                    Vec3 d = v->position() - centre->position();
                    // Measured on the ground plane, without height. The centre is 0 m from itself,
                    // so the query has to report it too.
                    if (std::hypot(d.x, d.z) <= radius) {
                        EXPECT_TRUE(found.count(v)) << "step " << step << " radius " << radius;
                        ++checked;
                    }
                }
            }
        }
    }
    // Guards against a run in which hardly any vehicle was left to compare.
    EXPECT_GT(checked, 1000);
}

TEST(RoadTrafficGrid, RequestsWithoutAFreeSpotAreCounted) {
    TrafficWorld w;
    Lane l;
    l.points = {Vec3(0, 0, 0), Vec3(0, 0, 20)}; // room for three vehicles 9 m apart at most
    w.traffic->graph.lanes = {l};
    w.traffic->target_count = 0;
    int placed = 0;
    // No frame runs between the requests, so placed vehicles stay where they are and keep their
    // spots taken.
    for (int i = 0; i < 40; ++i)
        placed += w.traffic->spawn_random_vehicle() ? 1 : 0;
    EXPECT_GE(placed, 1);
    EXPECT_LE(placed, 3);
    // Each request either places a vehicle or counts as failed: with 2 placed, 38 failures. The
    // counter runs on, so the refused 41st request below makes it 39.
    EXPECT_EQ(w.traffic->failed_spawn_count(), 40 - placed);

    // Far from every lane: no spot at all, counted too.
    w.traffic->set_monitored_transform(&w.player.transform());
    w.player.transform().set_position(Vec3(5000.0f, 0.0f, 0.0f));
    EXPECT_FALSE(w.traffic->spawn_random_vehicle());
    EXPECT_EQ(w.traffic->failed_spawn_count(), 41 - placed);
}

} // namespace
