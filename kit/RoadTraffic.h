// Lane-based road traffic: a graph of lanes over the city's roads, AI vehicles that follow lanes, keep their
// distance and stop for obstacles, and a spawn request that places a random vehicle near the monitored
// transform. Vehicles that fall far behind the monitored transform are recycled.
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
    std::vector<Road> roads;
    // One road per entry; maps select which roads they use (empty: all).
    std::vector<std::vector<int>> map_roads;
};

// One AI vehicle in the traffic.
class TrafficVehicle : public engine::Behaviour {
public:
    int lane = -1;
    int segment = 0;        // index of the lane point it drives towards
    float speed = 0.0f;     // m/s
    float cruise = 12.0f;   // m/s
    bool stopped_for_obstacle = false;
    void fixed_update() override;
};

class RoadTraffic : public engine::Behaviour {
public:
    LaneGraph graph;
    std::vector<engine::Prefab> vehicle_prefabs; // random pick per spawn
    float spawn_min_distance = 30.0f;  // never spawn right next to the player
    float spawn_max_distance = 180.0f;
    float recycle_distance = 260.0f;
    float min_gap = 9.0f;              // metres between vehicles on a lane (and between spawn spots)

    void set_monitored_transform(engine::Transform* t) { monitored_ = t; }
    engine::Transform* monitored_transform() const { return monitored_.get(); }
    void set_active_map(int map) { active_map_ = map; }
    int active_map() const { return active_map_; }
    int ai_vehicle_count() const;
    // Places one random traffic vehicle on a free spot of the given road and lane (-1: any) near the
    // monitored transform. Returns false, spawning nothing, when no free spot exists.
    bool spawn_random_vehicle(int road = -1, int lane = -1);
    const std::vector<engine::Ref<TrafficVehicle>>& vehicles() const { return vehicles_; }

    void fixed_update() override;

private:
    engine::Ref<engine::Transform> monitored_;
    int active_map_ = 0;
    std::vector<engine::Ref<TrafficVehicle>> vehicles_;
};

} // namespace kit
