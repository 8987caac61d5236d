// Heavy traffic that never locks: a full map takes no more vehicles, none appears where the camera looks, a
// vehicle whose way on is full takes another, a ring of full lanes drains (out of the camera's sight), and
// traffic waiting for a player who stands still goes round the player's vehicle, or backs off.
#include "HandPlacedTraffic.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/RoadTraffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace engine;
using kit::Lane;
using kit::LaneGraph;
using kit::Road;
using kit::TrafficVehicle;

namespace {

using traffic_test::kCarLength;
using traffic_test::kStep;

float ground_distance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A square ring of four lanes, each 60 m long and ending 8 m short of the corner, where it turns into the
// next one. With `exits`, each corner also leads out along a lane of its own (lanes 4..7). The last lane lies
// far off, unlinked: the cars a test places by hand are spawned there first.
LaneGraph ring(bool exits) {
    LaneGraph g;
    const Vec3 corner[4] = {Vec3(0, 0, 0), Vec3(0, 0, 76), Vec3(76, 0, 76), Vec3(76, 0, 0)};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = corner[i], b = corner[(i + 1) % 4];
        const Vec3 d = glm::normalize(b - a);
        Lane l;
        l.points = {a + d * 8.0f, a + d * 38.0f, b - d * 8.0f};
        l.next = {(i + 1) % 4};
        g.lanes.push_back(l);
    }
    if (exits)
        for (int i = 0; i < 4; ++i) {
            // Out of the corner where lane i ends, away from the ring's centre.
            const Vec3 at = corner[(i + 1) % 4];
            const Vec3 out = glm::normalize(at - Vec3(38, 0, 38));
            Lane l;
            l.points = {at + out * 8.0f, at + out * 200.0f};
            g.lanes[i].next.push_back(4 + i);
            g.lanes.push_back(l);
        }
    Lane spare;
    spare.points = {Vec3(2000, 0, 0), Vec3(2000, 0, 3000)};
    g.lanes.push_back(spare);
    return g;
}

// Cars 6.5 m apart, bumper to bumper as a queue stands, along every lane of the ring. Held by weak
// references: the ones taken off the road are gone.
std::vector<Ref<TrafficVehicle>> fill_ring(traffic_test::HandPlacedTraffic& w) {
    std::vector<Ref<TrafficVehicle>> cars;
    for (int l = 0; l < 4; ++l) {
        const auto& pts = w.traffic->graph.lanes[l].points;
        const Vec3 d = glm::normalize(pts.back() - pts.front());
        for (float back = 0.5f; back < 58.0f; back += 6.5f) {
            const Vec3 at = pts.back() - d * back;
            TrafficVehicle& v = w.car(l, ground_distance(at, pts.front()) < 30.0f ? 1 : 2, at, 12.0f);
            v.speed = 0.0f;
            cars.emplace_back(&v);
        }
    }
    return cars;
}

// Whether the car is still on the road (not taken off, not about to be).
const TrafficVehicle* on_road(const Ref<TrafficVehicle>& r) {
    const TrafficVehicle* v = r.get();
    return v && !v->is_pending_destroy() ? v : nullptr;
}

int moving(const std::vector<Ref<TrafficVehicle>>& cars) {
    return static_cast<int>(std::count_if(cars.begin(), cars.end(), [](const Ref<TrafficVehicle>& r) {
        const TrafficVehicle* v = on_road(r);
        return v && v->speed > 1.0f;
    }));
}

TEST(TrafficGridlock, AFullMapTakesNoMoreAndEveryLaneKeepsRoom) {
    struct Case {
        int lanes;
        float length, fill;
    };
    // Two long lanes (each with room for 33 vehicles 9 m apart), and twenty short ones that each take one
    // however little of them the fill leaves: there the map's share holds the count down.
    for (const Case c : {Case{2, 300.0f, 0.2f}, Case{2, 300.0f, 0.5f}, Case{20, 10.0f, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes of " << c.length << " m, fill " << c.fill);
        LaneGraph g;
        for (int l = 0; l < c.lanes; ++l) {
            Lane lane;
            lane.points = {Vec3(50.0f * l, 0, 0), Vec3(50.0f * l, 0, c.length)};
            g.lanes.push_back(lane);
        }
        traffic_test::HandPlacedTraffic w(std::move(g), 3);
        w.traffic->max_fill = c.fill;
        int placed = 0;
        for (int i = 0; i < 400; ++i)
            placed += w.traffic->spawn_random_vehicle() ? 1 : 0;
        const float lane_room = c.length / w.traffic->min_gap, room = lane_room * c.lanes;
        EXPECT_LT(placed, c.fill * room + 1.0f);
        EXPECT_GT(placed, c.fill * room - 3.0f);
        for (int l = 0; l < c.lanes; ++l) {
            const auto n = std::count_if(w.traffic->vehicles().begin(), w.traffic->vehicles().end(),
                                         [&](const auto& v) { return v->lane == l; });
            EXPECT_LE(n, std::max(1L, std::lround(c.fill * lane_room + 0.5f))) << "lane " << l;
        }
    }
}

TEST(TrafficGridlock, NoVehicleAppearsWhereTheCameraLooksUnlessAWallHidesIt) {
    // Lane 0 runs north in front of a camera at its south end looking north; lane 1 runs behind it.
    LaneGraph g;
    Lane ahead, behind;
    ahead.points = {Vec3(0, 0, 20), Vec3(0, 0, 600)};
    behind.points = {Vec3(0, 0, -20), Vec3(0, 0, -600)};
    g.lanes = {ahead, behind};
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "a wall before the camera" : "open view");
        traffic_test::HandPlacedTraffic w(g, 5);
        GameObject& eye = w.scene.create("Camera");
        eye.add_component<Camera>();
        eye.transform().set_position(Vec3(0, 3, 0));
        if (wall) {
            GameObject& block = w.scene.create("Wall");
            block.add_component<BoxCollider>(Vec3(20, 20, 1));
            block.transform().set_position(Vec3(0, 5, 10));
        }
        w.rt.frame(kStep);
        int ahead_count = 0;
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(w.traffic->spawn_random_vehicle());
            ahead_count += w.traffic->vehicles().back()->lane == 0 ? 1 : 0;
        }
        if (wall) {
            EXPECT_GT(ahead_count, 3);
        } else {
            EXPECT_EQ(ahead_count, 0);
        }
    }
}

TEST(TrafficGridlock, AVehicleWhoseWayOnIsFullTakesAnotherWay) {
    // The corner of the ring where lane 0 ends: lane 1 (on round the ring) stands full of parked cars, lane
    // 4 leads out empty. Every car coming up lane 0 goes out.
    traffic_test::HandPlacedTraffic w(ring(true), 9);
    const auto& full = w.traffic->graph.lanes[1].points;
    const Vec3 along_full = glm::normalize(full.back() - full.front());
    for (float along = 1.0f; along < 58.0f; along += 6.5f)
        w.car(1, along < 30.0f ? 1 : 2, full.front() + along_full * along, 0.0f);
    std::vector<TrafficVehicle*> coming;
    for (int k = 0; k < 5; ++k)
        coming.push_back(&w.car(0, 1, Vec3(0, 0, 8.0f + 5.0f * k), 12.0f));
    w.rt.run_frames(50 * 14, kStep);
    for (const TrafficVehicle* v : coming) {
        EXPECT_EQ(v->lane, 4);
        EXPECT_FALSE(v->is_pending_destroy());
    }
}

TEST(TrafficGridlock, ARingOfFullLanesDrainsWhereTheCameraDoesNotLook) {
    struct Case {
        const char* name;
        int camera; // 0: none, 1: looking down on the ring, 2: looking away from it
        bool drains;
    };
    for (const Case c : {Case{"no camera", 0, true}, Case{"the camera on the ring", 1, false},
                         Case{"the camera looking away", 2, true}}) {
        SCOPED_TRACE(c.name);
        traffic_test::HandPlacedTraffic w(ring(false), 4);
        if (c.camera != 0) {
            GameObject& eye = w.scene.create("Camera");
            eye.add_component<Camera>().field_of_view = 90.0f;
            eye.transform().set_position(Vec3(38, 90, 38));
            eye.transform().set_euler_angles(Vec3(c.camera == 1 ? 90.0f : -90.0f, 0, 0));
        }
        std::vector<Ref<TrafficVehicle>> cars = fill_ring(w);
        const int count = static_cast<int>(cars.size());
        w.rt.run_frames(50 * 10, kStep);
        ASSERT_EQ(moving(cars), 0) << "the ring stands locked";
        int most_moving = 0;
        float closest = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 50 * 60; ++i) {
            w.rt.frame(kStep);
            most_moving = std::max(most_moving, moving(cars));
            for (const auto& ra : cars)
                for (const auto& rb : cars) {
                    const TrafficVehicle *a = on_road(ra), *b = on_road(rb);
                    if (a && b && a < b)
                        closest = std::min(closest, ground_distance(a->position(), b->position()));
                }
        }
        EXPECT_GT(closest, kCarLength);
        if (c.drains) {
            // A few taken off the road, and the rest drive round.
            EXPECT_GE(w.traffic->gridlock_removals(), 1);
            EXPECT_LE(w.traffic->gridlock_removals(), 6);
            EXPECT_GE(most_moving, (count - 6) / 2);
            EXPECT_EQ(w.traffic->ai_vehicle_count(), count - w.traffic->gridlock_removals());
        } else {
            // Nothing vanishes before the player's eyes.
            EXPECT_EQ(w.traffic->gridlock_removals(), 0);
            EXPECT_EQ(w.traffic->ai_vehicle_count(), count);
        }
    }
}

// A two-lane road, lane 0 north along x = 3 and lane 1 south along x = south_x, with the player's vehicle (a
// fire engine's box, 2.6 x 8.5 m) standing still on it.
struct PlayerOnTheRoad : traffic_test::HandPlacedTraffic {
    PlayerOnTheRoad(const Vec3& at, float yaw_degrees, float south_x = -3.0f)
        : HandPlacedTraffic(road(south_x), 6) {
        player.add_component<BoxCollider>(Vec3(2.6f, 3.2f, 8.5f)).set_center(Vec3(0, 1.6f, 0));
        player.transform().set_position(at);
        player.transform().set_euler_angles(Vec3(0, yaw_degrees, 0));
        traffic->set_monitored_transform(&player.transform());
    }
    static LaneGraph road(float south_x) {
        LaneGraph g;
        Lane north, south;
        north.points = {Vec3(3, 0, -100), Vec3(3, 0, 300)};
        south.points = {Vec3(south_x, 0, 300), Vec3(south_x, 0, -100)};
        g.lanes = {north, south};
        g.roads = {Road{{0, 1}}};
        return g;
    }
    GameObject& player = scene.create("Player");

    // Whether a car's body (2 x 4.4 m, along its heading) overlaps the player's box anywhere.
    bool touches_player(const TrafficVehicle& v) const {
        const Vec3 c = v.position() + Vec3(v.heading().z, 0, -v.heading().x) * v.kerb_offset();
        const Vec3 d = c - player.transform().position();
        const Vec3 f = player.transform().forward(), r(f.z, 0, -f.x);
        // The car's half extents seen along the box's axes (the car runs along the lanes).
        const float along_f = std::fabs(glm::dot(v.heading(), f)),
                    along_r = std::fabs(glm::dot(v.heading(), r));
        const float car_f = 2.2f * along_f + 1.0f * along_r, car_r = 2.2f * along_r + 1.0f * along_f;
        return std::fabs(glm::dot(d, f)) < 4.25f + car_f && std::fabs(glm::dot(d, r)) < 1.3f + car_r;
    }
};

TEST(TrafficAroundThePlayer, AVehicleWaitingForAPlayerWhoStandsStillGoesRoundOrBacksOff) {
    struct Case {
        const char* name;
        Vec3 at;
        float yaw;
        bool gets_past;
    };
    const Case cases[] = {
        {"parked in its lane", Vec3(3, 0, 60), 0.0f, true},
        {"the nose across its lane", Vec3(7.85f, 0, 60), 90.0f, true},
        {"across the whole road", Vec3(1, 0, 60), 90.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerOnTheRoad w(c.at, c.yaw);
        TrafficVehicle& car = w.car(0, 1, Vec3(3, 0, 0), 12.5f);
        bool touched = false;
        bool stood = false;
        for (int i = 0; i < 50 * 25; ++i) {
            w.rt.frame(kStep);
            touched = touched || w.touches_player(car);
            stood = stood || car.waiting_for_player();
        }
        EXPECT_TRUE(stood); // it did stop for the player first
        EXPECT_FALSE(touched);
        if (c.gets_past) {
            EXPECT_GT(car.position().z, 80.0f);
            EXPECT_FALSE(car.going_round()); // and back in its lane
            EXPECT_NEAR(car.kerb_offset(), 0.0f, 1e-3f);
        } else {
            // No way round: it backed off from where it stopped (2 m short of the box, centre at 54.5 m) and
            // stands back.
            EXPECT_LT(car.position().z, 51.0f);
            EXPECT_GT(car.position().z, 45.0f);
            EXPECT_LT(car.speed, 0.05f);
        }
    }
}

TEST(TrafficAroundThePlayer, GoingRoundItNeverMeetsOncomingTrafficHeadOn) {
    // The player's vehicle in the middle of lane 0 and a car coming the other way on lane 1 while a car
    // behind the player goes round. On a narrow road (lanes 4 m apart) the way round takes some of the
    // oncoming lane: it waits for the oncoming car to pass. On the city's roads (6 m) the two pass side by
    // side.
    for (const float south_x : {-1.0f, -3.0f}) {
        SCOPED_TRACE(south_x);
        PlayerOnTheRoad w(Vec3(3.6f, 0, 60), 0.0f, south_x);
        // Both leave the road at their lanes' far ends (z = 300 and z = -100) before the time is up.
        const Ref<TrafficVehicle> car(&w.car(0, 1, Vec3(3, 0, 40), 12.5f));
        const Ref<TrafficVehicle> oncoming(&w.car(1, 1, Vec3(south_x, 0, 130), 12.5f));
        bool crashed = false, touched = false, passed = false;
        float car_z = 40.0f;
        for (int i = 0; i < 50 * 30; ++i) {
            w.rt.frame(kStep);
            const TrafficVehicle* c = on_road(car);
            const TrafficVehicle* o = on_road(oncoming);
            passed = passed || !o || o->position().z < 0.0f; // it drove on by
            if (!c) break;
            car_z = c->position().z;
            touched = touched || w.touches_player(*c);
            if (!o) continue;
            // The two bodies, both along z, overlapping.
            const float body_x = c->position().x + c->heading().z * c->kerb_offset();
            crashed = crashed || (std::fabs(body_x - o->position().x) < 2.0f &&
                                  std::fabs(c->position().z - o->position().z) < kCarLength);
        }
        EXPECT_GT(car_z, 80.0f) << "never got past";
        EXPECT_TRUE(passed);
        EXPECT_FALSE(crashed);
        EXPECT_FALSE(touched);
    }
}

TEST(TrafficAroundThePlayer, AtACrossingThePlayerStandsInWaysClearOfItGoAfterAWhile) {
    // A crossing at the origin: lane 0 comes north and turns east into lane 1; lane 2 comes west and goes
    // on west into lane 3. The player stands in the crossing's north-west corner, clear of lane 0's turn.
    LaneGraph g;
    Lane n_in, e_out, w_in, w_out;
    n_in.points = {Vec3(3, 0, -200), Vec3(3, 0, -8)};
    n_in.next = {1};
    e_out.points = {Vec3(8, 0, -3), Vec3(200, 0, -3)};
    w_in.points = {Vec3(200, 0, 3), Vec3(8, 0, 3)};
    w_in.next = {3};
    w_out.points = {Vec3(-8, 0, 3), Vec3(-200, 0, 3)};
    g.lanes = {n_in, e_out, w_in, w_out};
    traffic_test::HandPlacedTraffic w(std::move(g), 8);
    GameObject& player = w.scene.create("Player");
    player.add_component<BoxCollider>(Vec3(2.6f, 3.2f, 8.5f)).set_center(Vec3(0, 1.6f, 0));
    player.transform().set_position(Vec3(-3, 0, 4));
    w.traffic->set_monitored_transform(&player.transform());
    TrafficVehicle& turning = w.car(0, 1, Vec3(3, 0, -40), 12.0f);
    TrafficVehicle& blocked = w.car(2, 1, Vec3(40, 0, 3), 12.0f);
    w.rt.run_frames(50 * 4, kStep);
    EXPECT_EQ(turning.lane, 0); // the player goes first, at first
    EXPECT_LT(turning.speed, 0.5f);
    w.rt.run_frames(50 * 10, kStep);
    EXPECT_EQ(turning.lane, 1); // its way keeps clear of the player: it went
    EXPECT_GT(turning.position().x, 40.0f);
    EXPECT_EQ(blocked.lane, 2); // the player stands in this one's way: it waits at the crossing
    EXPECT_LT(blocked.speed, 0.5f);
}

TEST(TrafficGridlock, AFarVehicleTheCameraSeesStaysUntilOutOfSightOrTwiceAsFar) {
    // One long street north of the player; a car stands 300 m up it (past the recycle distance) and one
    // 600 m up (past twice that). The camera stands at the player.
    LaneGraph g;
    Lane street;
    street.points = {Vec3(0, 0, 20), Vec3(0, 0, 1200)};
    g.lanes = {street};
    struct Case {
        const char* name;
        float yaw;
        bool wall, near_stays;
    };
    for (const Case c :
         {Case{"looking up the street", 0.0f, false, true}, Case{"looking away", 180.0f, false, false},
          Case{"a wall before the camera", 0.0f, true, false}}) {
        SCOPED_TRACE(c.name);
        traffic_test::HandPlacedTraffic w(g, 4);
        Ref<TrafficVehicle> near_one(&w.car(0, 1, Vec3(0, 0, 300), 0.0f));
        Ref<TrafficVehicle> far_one(&w.car(0, 1, Vec3(0, 0, 600), 0.0f));
        GameObject& player = w.scene.create("Player");
        w.traffic->set_monitored_transform(&player.transform());
        GameObject& eye = w.scene.create("Camera");
        eye.add_component<Camera>().far_clip = 2000.0f;
        eye.transform().set_position(Vec3(0, 3, 0));
        eye.transform().set_euler_angles(Vec3(0, c.yaw, 0));
        if (c.wall) {
            GameObject& block = w.scene.create("Wall");
            block.add_component<BoxCollider>(Vec3(20, 20, 1));
            block.transform().set_position(Vec3(0, 5, 10));
        }
        w.rt.run_frames(5, kStep);
        EXPECT_EQ(static_cast<bool>(near_one), c.near_stays);
        EXPECT_FALSE(far_one);
    }
}

} // namespace
