// Lane-based road traffic: a graph of lanes over the city's roads, AI vehicles that follow lanes, keep their
// distance and stop for obstacles, and a spawn request that places a random vehicle near the monitored
// transform. Vehicles that fall far behind the monitored transform are recycled.
//
// Spawning picks, with the runtime's random source, up to spawn_tries spots on the allowed lanes of the
// active map whose distance to the monitored transform lies between spawn_min_distance and
// spawn_max_distance and that keep min_gap to every traffic vehicle and to the monitored transform. Without
// a monitored transform the distance rules are dropped and any spot of the map will do (only min_gap counts),
// and nothing is recycled. After vehicles were recycled (or destroyed by anyone), the traffic refills itself
// up to target_count, a few requests per physics step, so the count holds without the game asking again.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <vector>

namespace kit {

// A lane: a polyline travelled from first to last point, with the lanes it may continue into.
struct Lane {
    std::vector<engine::Vec3> points;
    std::vector<int> next; // indices into LaneGraph::lanes
    float speed_limit_kmh = 50.0f;
};

struct Road {
    std::vector<int> lanes; // indices into LaneGraph::lanes
};

struct LaneGraph {
    std::vector<Lane> lanes;
    // With no roads at all, every lane counts as one road of its own.
    std::vector<Road> roads;
    // One entry per map: the roads it uses (indices into roads; an empty entry, or no entries: all roads).
    std::vector<std::vector<int>> map_roads;
};

class RoadTraffic;

// One AI vehicle in the traffic. It moves kinematically along its lane (its body is kinematic, so the
// player's vehicle collides with it), takes a random next lane at a lane's end and is removed at a dead end.
class TrafficVehicle : public engine::Behaviour {
  public:
    int lane = -1;
    int segment = 0;                   // index of the lane point it drives towards
    float speed = 0.0f;                // m/s
    float cruise = 12.0f;              // m/s
    bool stopped_for_obstacle = false; // something other than traffic blocks its path (the player, a body)
    engine::Ref<RoadTraffic> traffic;  // the traffic it drives in; without one it stands still

    float acceleration = 3.0f;     // m/s^2
    float braking = 9.0f;          // m/s^2
    float follow_distance = 12.0f; // centre to centre: slows for a vehicle ahead closer than this
    float stop_distance = 6.5f;    // centre to centre: stands behind a vehicle this close
    float obstacle_stop = 2.0f;    // metres from the front bumper at which it stands for an obstacle
    float half_length = 2.2f;      // from the centre to the front bumper
    float turn_smoothing = 8.0f;   // how fast the heading follows the lane (per second)

    // Where the vehicle is and faces along the ground, as it drives (also before its first step).
    engine::Vec3 position() const;
    engine::Vec3 heading() const;
    // Puts the vehicle on a lane at a point, driving towards lane point `segment`.
    void place(int lane, int segment, const engine::Vec3& position);

    void fixed_update() override;

  private:
    float target_speed(const RoadTraffic& t, const engine::Vec3& fwd);
    void apply_pose();
    bool placed_ = false;
    engine::Vec3 pos_{0.0f};
    float yaw_ = 0.0f;
};

class RoadTraffic : public engine::Behaviour {
  public:
    LaneGraph graph;
    std::vector<engine::Prefab> vehicle_prefabs; // random pick per spawn
    float spawn_min_distance = 30.0f;            // never spawn right next to the player
    float spawn_max_distance = 180.0f;
    float recycle_distance = 260.0f;
    float min_gap = 9.0f; // metres between vehicles on a lane (and between spawn spots)
    int spawn_tries = 8;  // candidate spots per spawn request
    // The count the traffic refills to by itself after losses; -1 keeps the highest count reached so far.
    int target_count = -1;
    int refill_per_step = 4;       // refill requests per physics step at most
    float speed_variation = 0.15f; // cruise = limit x (1 - variation .. 1 + variation / 3)

    void set_monitored_transform(engine::Transform* t) { monitored_ = t; }
    engine::Transform* monitored_transform() const { return monitored_.get(); }
    void set_active_map(int map) { active_map_ = map; }
    int active_map() const { return active_map_; }
    int ai_vehicle_count() const;
    // Places one random traffic vehicle on a free spot of the given road and lane (-1: any) near the
    // monitored transform. Returns false, spawning nothing, when no free spot exists. A road index is an
    // index into graph.roads (it must be one the active map uses); a lane index is the position within a
    // road's lane list, so (-1, 0) means "the first lane of any road".
    bool spawn_random_vehicle(int road = -1, int lane = -1);
    const std::vector<engine::Ref<TrafficVehicle>>& vehicles() const { return vehicles_; }
    // Whether a point keeps min_gap to every live traffic vehicle and to the monitored transform.
    bool spot_is_free(const engine::Vec3& p) const;

    void fixed_update() override;

  private:
    struct Candidate {
        int lane;
        int seg; // segment from point seg to seg + 1
        float length;
    };
    bool allowed_lanes(int road, int lane, std::vector<int>& out) const;
    void compact();

    engine::Ref<engine::Transform> monitored_;
    int active_map_ = 0;
    int peak_count_ = 0;
    bool warned_no_prefabs_ = false;
    mutable int warned_map_ = -1000000;
    std::vector<engine::Ref<TrafficVehicle>> vehicles_;
    std::vector<Candidate> candidates_; // scratch space of spawn requests
};

} // namespace kit
