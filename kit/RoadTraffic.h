// Lane-based road traffic: a graph of lanes over the city's roads, AI vehicles that follow lanes, keep their
// distance and stop for obstacles, and a spawn request that places a random vehicle near the monitored
// transform. Vehicles that fall far behind the monitored transform are recycled.
//
// Vehicles keep clear of the whole box of the monitored transform's vehicle (its collider), not only of its
// centre, and stand player_gap behind it. Crossing a junction takes turns: at its lane's end a vehicle
// enters only when no vehicle crossing the junction (or cleared to) takes a way that crosses or merges with
// its own, and no vehicle waiting for such a way has waited longer; one right behind another from the same
// lane follows it in. At a lane's end a vehicle never turns back along its own road while another way is
// open. Two vehicles whose paths cross, each ahead of the other, never stand locked: the earlier-made one
// drives on.
//
// Round a corner a vehicle stands behind the last one on the lane it turns into as it does behind one
// ahead in its own lane: it looks along the lanes, not only straight ahead. At its lane's end it waits, out
// of the crossing, while a queue stands on its next lane too near the lane's start for the whole of it to
// fit behind the queue's last vehicle. A spawned vehicle drives off no faster than it can stop behind one
// that stands ahead of it.
//
// Spawning picks, with the runtime's random source, up to spawn_tries spots on the allowed lanes of the
// active map whose distance to the monitored transform lies between spawn_min_distance and
// spawn_max_distance and that keep min_gap to every traffic vehicle and to the monitored transform. Without
// a monitored transform the distance rules are dropped and any spot of the map will do (only min_gap counts),
// and nothing is recycled. After vehicles were recycled (or destroyed by anyone), the traffic refills itself
// up to target_count, a few requests per physics step, so the count holds without the game asking again.
// A spot the player's camera sees is never taken: no vehicle appears in front of the player's eyes.
//
// Heavy traffic never locks the city: a lane takes a new vehicle only while it holds less than max_fill of
// what fits on it at min_gap, and the map's open lanes together too, so a request beyond that spawns nothing
// and the queues keep room to drain into. A vehicle whose next lane has no room for it turns into another
// way on that has. A vehicle that has stood gridlock_seconds waiting on others that stand too (not on the
// player) is taken off the road where the player's camera does not see it; the spawner places one again
// elsewhere, out of sight.
//
// Traffic never boxes the player in for ever: a vehicle that has waited player_patience seconds for the
// player's vehicle while that stood still goes round it, to the side that needs the shorter swerve (at most
// round_offset away from the kerb, yield_offset towards it), once the way round is clear of other traffic;
// with no way round it backs off along its lane by up to back_off metres, if nothing stands behind it, and
// stands back until the player has gone; and at a crossing the player stands in, a vehicle whose way across
// keeps clear of the player's box goes after player_patience seconds instead of waiting for the player to
// leave.
//
// Making way for an emergency vehicle: the game hands the traffic its emergency vehicle and whether the
// siren is on (set_emergency_vehicle, each frame). While it is on, a vehicle ahead of it on the same road
// and direction, within yield_ahead and in its path, waits its own reaction delay (drawn once per vehicle
// from the runtime's random source, when it first has to react), then pulls yield_offset towards the kerb
// side of its lane and slows to a stop; it drives on once the emergency vehicle has passed it by
// yield_resume (or the siren went off, or the emergency vehicle turned away). A vehicle already in a
// crossing (on its way across, until its rear is on its next lane, or cleared to cross with its front past
// where it stands to wait) neither pulls over nor waits there: it drives on and clears the crossing. Oncoming
// vehicles within yield_ahead slow to oncoming_speed x their cruise; a vehicle not yet in a junction that the
// emergency vehicle is crossing, or is heading for within yield_ahead, waits at its lane's end. Traffic
// bodies are slick: the player's vehicle slides along one it runs into. Each vehicle looks at the one
// emergency vehicle, seen once per step: no vehicle looks at the others for it. With the siren off nothing
// of this runs and the traffic drives as before.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/CellIndex.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
class Camera;
class Collider;
class PhysicsWorld;
class Rigidbody;
} // namespace engine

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

// A stretch of the city the traffic keeps out of (a burning job site): a circle on the ground.
struct ClosedArea {
    engine::Vec3 centre{0.0f};
    float radius = 0.0f;
    bool operator==(const ClosedArea&) const = default;
};

// How a traffic vehicle drives: the same for every vehicle of a kind, set before it drives.
struct TrafficTuning {
    float acceleration = 3.0f;     // m/s^2
    float braking = 9.0f;          // m/s^2
    float follow_distance = 12.0f; // centre to centre: slows for a vehicle ahead closer than this
    float stop_distance = 6.5f;    // centre to centre: stands behind a vehicle this close
    float obstacle_stop = 2.0f;    // metres from the front bumper at which it stands for an obstacle
    float half_length = 2.2f;      // from the centre to the front bumper
    float turn_smoothing = 8.0f;   // how fast the heading follows the lane (per second)
};

// What a traffic vehicle does about the emergency vehicle.
enum class YieldState : std::uint8_t {
    None,     // nothing: drives as ever
    Noticed,  // the emergency vehicle comes up behind it: its reaction delay runs
    PullOver, // pulls over towards the kerb and slows to a stop (drives on while it cannot pull over)
    Passed,   // the emergency vehicle passed it: drives on (and back to its lane's centre)
};

// One AI vehicle in the traffic. It moves kinematically along its lane (its body is kinematic, so the
// player's vehicle collides with it), takes a random next lane at a lane's end and is removed at a dead end.
class TrafficVehicle final : public engine::Behaviour {
  public:
    TrafficTuning tuning;

    // Where it drives and how fast.
    int lane = -1;
    int segment = 0;                   // index of the lane point it drives towards
    float speed = 0.0f;                // m/s
    float cruise = 12.0f;              // m/s
    bool stopped_for_obstacle = false; // something other than traffic blocks its path (the player, a body)
    // It stands (or all but) for the monitored transform's vehicle in its way (for a while; see the top of
    // this file).
    bool waiting_for_player() const { return waiting_for_player_; }
    // Driving round the player's vehicle, off its lane's line by kerb_offset() metres.
    bool going_round() const { return going_round_; }
    // On its way across a junction, or cleared to cross the one at its lane's end: it will not stop for it.
    bool crossing_junction() const { return committed_ || in_junction(); }
    engine::Ref<RoadTraffic> traffic; // the traffic it drives in; without one it stands still

    // Where the vehicle is and faces along the ground, as it drives (also before its first step).
    engine::Vec3 position() const;
    engine::Vec3 heading() const;
    // Puts the vehicle on a lane at a point, driving towards lane point `segment`.
    void place(int lane, int segment, const engine::Vec3& position);

    // Making way for the emergency vehicle. position() stays on the lane's line; the body stands
    // kerb_offset() metres from it towards the kerb side (0 unless it pulls over).
    YieldState yield_state() const { return yield_; }
    float kerb_offset() const { return lateral_; }
    // Its reaction delay in seconds, or a negative number before it ever had to react.
    float reaction_delay() const { return yield_delay_; }
    // Slowing for the oncoming emergency vehicle, or waiting at its lane's end for it to cross the junction.
    bool slowing_for_oncoming() const { return oncoming_; }
    bool waiting_at_junction() const { return junction_wait_; }

    void fixed_update() override;
    ~TrafficVehicle() override; // its neighbour grid entry must go

  private:
    friend class RoadTraffic;
    float target_speed(const RoadTraffic& t, const engine::Vec3& fwd);
    void apply_pose();
    void set_yaw(float yaw);
    void moved(); // tells the traffic's neighbour grid where it is now (and when it drifted out of its slack)
    void look_up_parts();
    // The emergency vehicle's say over this step: a lower goal speed, and where to stand across the lane.
    // Returns whether it pulls over (and so slows to a stop at the traffic's yield_braking).
    bool make_way(RoadTraffic& t, const engine::Vec3& fwd, float dt, float& goal);
    // Crossing a junction takes turns (see junction_gate).
    float junction_gate(RoadTraffic& t, float goal);
    // Whether it has waited player_patience for the player's vehicle while that stood still.
    bool out_of_patience(const RoadTraffic& t) const;
    // Starts or ends going round the player's box, seen this step `across` min..max of its lane's line
    // (to the right: positive) and reaching `far` metres ahead. `box_near`: some of the box lies beside or
    // ahead of it.
    void go_round(const RoadTraffic& t, const engine::Vec3& fwd, bool box_near, float min_across,
                  float max_across, float far);
    // Whether the strip `offset` metres right of its line, from beside it to `reach` ahead, is clear of
    // other traffic (and of traffic coming towards it for a while after).
    bool way_round_clear(const RoadTraffic& t, const engine::Vec3& fwd, float offset, float reach) const;
    // Where its body stands on the ground: off its lane's line by kerb_offset().
    engine::Vec3 body_position() const {
        return lateral_ == 0.0f ? pos_ : pos_ + engine::Vec3(heading_.z, 0.0f, -heading_.x) * lateral_;
    }
    // How far along its lane it is, in metres from the lane's start (negative while it crosses the junction
    // before it). Its lane must be one of the graph's.
    float along_lane(const LaneGraph& g) const;
    int choose_next(const RoadTraffic& t); // the lane it takes at its lane's end, drawn once per lane
    // Another way on than `taken` from its lane's end, drawn from those with room past the crossing (and,
    // when `clear_of_player`, whose way keeps clear of the player's box); -1 when there is none.
    int choose_other(const RoadTraffic& t, int taken, bool clear_of_player);
    bool in_junction() const; // on its way across a junction to its lane's first point
    int next_lane_ = -1;
    int entered_from_ = -1;        // the lane it came from into the junction it crosses
    bool committed_ = false;       // cleared to cross the junction at its lane's end
    float junction_since_ = -1.0f; // waiting at its lane's end to cross since then (game seconds)
    bool placed_ = false;
    bool waiting_for_player_ = false;
    // What holds it up comes down to the player's vehicle: it waits for the player, or stands behind one that
    // does (passed back along a queue one vehicle a step).
    bool held_by_player_ = false;
    bool player_first_ = false;       // waits at its lane's end for the player in the crossing
    float player_wait_since_ = -1.0f; // waiting for the player since then (game seconds)
    float stood_since_ = -1.0f;       // standing, held up by other traffic, since then (game seconds)
    bool queue_head_ = false;         // no vehicle of its own lane holds it up
    // The player's box as the last look saw it (see go_round).
    struct BoxSeen {
        bool near = false;
        float min_across = 0.0f, max_across = 0.0f, far = 0.0f;
    };
    BoxSeen box_;
    float other_look_at_ = 0.0f; // looks for another way on from then (game seconds)
    bool going_round_ = false;
    float round_offset_ = 0.0f; // how far right of its lane's line it goes round
    // With no way round, it backs off along its lane to give the player room, and stands back while the
    // player's box lies ahead of it.
    bool backing_ = false;
    float backed_ = 0.0f; // metres backed off
    // Whether it can back `step` metres more along its lane: room to its lane point behind, and nothing
    // standing behind it.
    bool can_back(const RoadTraffic& t, float step) const;
    YieldState yield_ = YieldState::None;
    float yield_timer_ = 0.0f;
    float yield_delay_ = -1.0f;
    float lateral_ = 0.0f;
    float lateral_goal_ = 0.0f;
    bool oncoming_ = false;
    bool junction_wait_ = false;
    engine::Vec3 pos_{0.0f};
    float yaw_ = 0.0f;
    engine::Vec3 heading_{0.0f, 0.0f, 1.0f};  // along yaw_, kept with it
    engine::Vec3 grid_pos_{0.0f};             // where the neighbour grid last saw it
    std::size_t grid_slot_ = ~std::size_t(0); // its entry in the neighbour grid
    // Its own parts, found once.
    bool parts_found_ = false;
    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<engine::Collider> collider_;
    const engine::PhysicsWorld* world_ = nullptr; // its scene's physics, found once
    const engine::Scene* world_scene_ = nullptr;
    // The last look for bodies in its way, kept over the steps a far vehicle does not look.
    bool ray_skipped_ = false;
    bool held_stop_ = false;
    bool held_player_ = false;
    float held_cap_ = std::numeric_limits<float>::infinity();
};

class RoadTraffic : public engine::Behaviour {
  public:
    LaneGraph graph;
    std::vector<engine::Prefab> vehicle_prefabs; // random pick per spawn
    float spawn_min_distance = 30.0f;            // never spawn right next to the player
    float spawn_max_distance = 180.0f;
    float recycle_distance = 260.0f; // taken off beyond this, once the camera does not see it
    float min_gap = 9.0f;            // metres between vehicles on a lane (and between spawn spots)
    int spawn_tries = 8;             // candidate spots per spawn request
    // The count the traffic refills to by itself after losses; -1 keeps the highest count reached so far.
    int target_count = -1;
    int refill_per_step = 4;       // refill requests per physics step at most
    float speed_variation = 0.15f; // cruise = limit x (1 - variation .. 1 + variation / 3)
    // Farther than this from the monitored transform a vehicle looks for bodies in its way every other
    // physics step (0: every step everywhere).
    float far_ray_distance = 150.0f;
    // Metres a vehicle stands short of the rear of the monitored transform's vehicle (its collider), so the
    // player can back off a little in a queue.
    float player_gap = 4.5f;

    // Heavy traffic (see the top of this file).
    float max_fill = 0.35f;         // a lane (and the map) takes new vehicles below this share of its room
    float gridlock_seconds = 20.0f; // standing this long on others that stand: taken off where unseen
    float player_patience = 3.0f;   // waiting this long for a player who stands still: goes round
    float round_offset = 3.4f;      // at most this far off its lane's line, away from the kerb
    float round_speed = 4.0f;       // m/s while it goes round
    float back_off = 5.0f;          // with no way round: backs off this far (metres), at back_speed
    float back_speed = 1.2f;
    // Vehicles taken off the road because they stood locked, so far.
    int gridlock_removals() const { return gridlock_removals_; }
    // Whether the player's camera (the main camera) sees a vehicle at p facing along `heading`: some of it
    // lies in the view and no building stands between. With no camera nothing is seen.
    bool seen_by_player(const engine::Vec3& p, const engine::Vec3& heading, float half_length) const;
    // How long the monitored transform's vehicle has stood still (within half a metre), in seconds.
    float player_still_for() const;

    // Making way for the emergency vehicle (see the top of this file). Distances are along the ground.
    float yield_ahead = 40.0f;          // how far ahead of it traffic makes way
    float yield_path_half_width = 4.0f; // "in its path": this far to either side of its line of travel
    float yield_offset = 1.9f;          // how far from its lane's centre a vehicle pulls over
    int kerb_side = 1;                  // +1: the kerb lies right of the direction of travel, -1: left
    float yield_resume = 25.0f;         // drives on once the emergency vehicle is this far past it
    float yield_delay_min = 0.3f;       // the reaction delay, drawn per vehicle in this range (seconds)
    float yield_delay_max = 1.2f;
    float yield_braking = 4.0f;           // m/s^2: how gently a vehicle that makes way slows to a stop
    float pull_over_rate = 1.5f;          // m/s across the lane
    float oncoming_speed = 0.4f;          // oncoming vehicles slow to this times their cruise
    float oncoming_half_width = 9.0f;     // oncoming: this far to either side of its line of travel
    float junction_wait_distance = 14.0f; // a vehicle this close to its lane's end may wait at the junction
    float junction_radius = 14.0f;        // the emergency vehicle this close to a junction is crossing it

    // The emergency vehicle and its siren: the game sets them each frame. A vehicle that is gone, or the
    // siren off, and traffic drives as ever.
    void set_emergency_vehicle(engine::Transform* vehicle, bool siren_on) {
        emergency_ = vehicle;
        siren_on_ = siren_on;
    }
    engine::Transform* emergency_vehicle() const { return emergency_.get(); }
    bool siren_on() const { return siren_on_; }

    // Closed areas: a lane with a point or a stretch within one of them is closed. No vehicle is placed on a
    // closed lane or turns into one while another way is open; vehicles already on one drive on and out of
    // the area, and none stops inside an area to make way. The game sets them (each frame will do: the same
    // list again costs a comparison).
    void set_closed_areas(const std::vector<ClosedArea>& areas);
    const std::vector<ClosedArea>& closed_areas() const { return closed_; }
    bool lane_is_closed(int lane) const {
        refresh_closed_lanes();
        return lane >= 0 && lane < static_cast<int>(lane_closed_.size()) && lane_closed_[lane] != 0;
    }
    // Whether a point on the ground lies inside a closed area.
    bool in_closed_area(const engine::Vec3& p) const;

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
    // Spawn requests that found no free spot (or no spot at all near the monitored transform) so far.
    int failed_spawn_count() const { return failed_spawns_; }

    // Calls f(vehicle) for the live vehicles that may lie within `radius` (along the ground) of p, and
    // perhaps a few more: f checks the distance itself. The neighbour grid behind it is rebuilt when a
    // vehicle came, went or drifted far from where the grid saw it (and each step while one is not placed).
    template <class F> void for_each_near(const engine::Vec3& p, float radius, F&& f) const;

    void fixed_update() override;

  private:
    friend class TrafficVehicle;
    struct Candidate {
        int lane;
        int seg; // segment from point seg to seg + 1
        float length;
    };
    bool allowed_lanes(int road, int lane, std::vector<int>& out) const;
    void compact();

    // The emergency vehicle as seen in this step (once per step, however many vehicles ask).
    struct Emergency {
        bool active = false;                // there is one and its siren is on
        engine::Vec3 pos{0.0f};             // on the ground
        engine::Vec3 dir{0.0f, 0.0f, 1.0f}; // its direction of travel (its heading while it stands)
        float speed = 0.0f;
    };
    const Emergency& emergency() const;
    engine::Ref<engine::Transform> emergency_;
    bool siren_on_ = false;
    mutable Emergency emergency_now_;
    mutable std::uint64_t emergency_frame_ = ~std::uint64_t(0);
    mutable double emergency_step_ = -1.0;
    mutable engine::Vec3 emergency_last_pos_{0.0f};
    mutable double emergency_last_time_ = -1.0;

    // Junctions: the lane ends and starts that meet, numbered; and who uses each in this step: vehicles
    // crossing it or cleared to, and vehicles waiting at a lane's end to cross it.
  public:
    struct JunctionUse {
        const TrafficVehicle* vehicle;
        int from, to; // its way across: from the end of lane `from` to the start of lane `to`
        float since;  // waiting since (game seconds)
        bool inside;  // crossing, or cleared to cross
    };
    int end_junction(int lane) const;
    int start_junction(int lane) const;
    // Whether the ways across a junction from lane a into b and from c into d cross (or merge).
    bool ways_cross(int a, int b, int c, int d) const;
    template <class F> void for_each_junction_use(int junction, F&& f) const {
        refresh_junction_uses();
        if (junction < 0 || junction >= static_cast<int>(junction_uses_.size())) return;
        for (const JunctionUse& u : junction_uses_[static_cast<std::size_t>(junction)])
            f(u);
    }

  private:
    // The nearest vehicle on `lane` past `from` metres along it (negative: in the junction before its
    // start, crossing into it) and at most `range` past it, other than `self`: how far past `from` it is
    // and its speed (and, when asked, the vehicle). False when there is none.
    bool next_on_lane(int lane, float from, float range, const TrafficVehicle* self, float& gap,
                      float& ahead_speed, const TrafficVehicle** found = nullptr) const;
    // Whether a vehicle at the end of lane `from` would find room for the whole of itself on lane `into`
    // past the crossing: nothing stands there within its stop distance and length of the lane's start.
    // `blocker`, when given, is set to the vehicle that leaves no room (or null).
    bool room_past_crossing(const TrafficVehicle& v, int from, int into,
                            const TrafficVehicle** blocker = nullptr) const;
    // Whether the way from the end of lane `from` across the crossing and onto `into`, `offset` metres right
    // of its line, keeps clear of the player's box (by a vehicle's half width and a margin).
    bool way_clear_of_player(int from, int into, float offset = 0.0f) const;
    // Room for new vehicles (see max_fill): the vehicles on each lane this step, and what the open lanes of
    // the active map hold together.
    bool lane_has_room(int lane) const;
    bool map_has_room() const;
    void refresh_fill() const;
    mutable std::vector<int> lane_count_;
    mutable std::uint64_t fill_frame_ = ~std::uint64_t(0);
    mutable double fill_step_ = -1.0;
    mutable float map_room_ = 0.0f;
    mutable int map_room_for_ = -1000000;
    mutable std::size_t map_room_lanes_ = ~std::size_t(0);
    mutable std::uint64_t map_room_closed_ = ~std::uint64_t(0);
    mutable float map_room_gap_ = -1.0f;
    // The gridlock breaker: takes off the road, looking at each vehicle once per half second, the first of a
    // queue that stands locked where the player does not see it.
    void break_gridlock();
    int gridlock_removals_ = 0;
    int going_round_count_ = 0; // vehicles going round the player, as of the last step
    std::uint64_t gridlock_sweep_ = 0;
    // The main camera, found a few times a second.
    const engine::Camera* camera() const;
    mutable engine::Ref<engine::Camera> camera_;
    mutable double camera_at_ = -1.0;
    // Where the player's vehicle stood still since when.
    mutable engine::Vec3 player_anchor_{0.0f};
    mutable double player_still_since_ = -1.0;
    // The speed a vehicle just placed drives off at: its cruise, or slower where it must stop behind another.
    float start_speed(const TrafficVehicle& v) const;
    void refresh_junctions() const;
    void refresh_junction_uses() const;
    void add_junction_use(int junction, const JunctionUse& use) const;
    void note_in_junction(const TrafficVehicle& v);
    void note_committed(const TrafficVehicle& v);
    mutable std::vector<int> junction_of_; // per lane end (2l) and start (2l + 1)
    mutable std::size_t junction_lane_count_ = ~std::size_t(0);
    mutable std::vector<std::vector<JunctionUse>> junction_uses_;
    mutable std::vector<int> junctions_used_;
    mutable std::uint64_t uses_frame_ = ~std::uint64_t(0);
    mutable double uses_step_ = -1.0;

    std::vector<ClosedArea> closed_;
    mutable std::vector<char> lane_closed_;     // per lane of graph, for closed_
    mutable std::size_t closed_lane_count_ = 0; // graph.lanes.size() when lane_closed_ was made
    std::uint64_t closed_version_ = 0;          // counts changes of closed_, for the spawn spots' cache
    void refresh_closed_lanes() const;

    engine::Ref<engine::Transform> monitored_;
    int active_map_ = 0;
    int peak_count_ = 0;
    bool warned_no_prefabs_ = false;
    mutable int warned_map_ = -1000000;
    std::vector<engine::Ref<TrafficVehicle>> vehicles_;
    // ai_vehicle_count() as last counted, for vehicles_ of this size when this many destroys had been asked.
    mutable int count_ = 0;
    mutable std::size_t count_size_ = ~std::size_t(0);
    mutable std::uint64_t count_destroys_ = 0;
    std::vector<Candidate> candidates_; // scratch space of spawn requests
    float candidates_total_ = 0.0f;
    // What candidates_ was made for: the same request from the same centre reuses it.
    struct CandidateKey {
        int road = -2, lane = -2, map = 0;
        bool monitored = false;
        engine::Vec3 centre{0.0f};
        float min_distance = 0.0f, max_distance = 0.0f;
        std::size_t lane_count = 0;
        std::uint64_t frame = 0;
        double step = 0.0;
        std::uint64_t closed = 0;
        bool operator==(const CandidateKey&) const = default;
    };
    CandidateKey candidates_for_;
    bool candidates_valid_ = false;
    int failed_spawns_ = 0;

    // The neighbour grid: live vehicles sorted by the ground cell they stood in when it was built. Each
    // entry keeps its vehicle's place and heading up to date as it drives, so neighbours are looked at
    // without a visit to every vehicle nearby.
    struct GridEntry {
        std::int64_t cell;
        TrafficVehicle* vehicle;
        engine::Vec3 pos;     // position() of a placed vehicle
        engine::Vec3 heading; // its heading_
        bool placed;          // false: ask the vehicle where it is
        std::uint64_t id;     // the vehicle's instance_id(), the order within a cell
    };
    // Calls f(entry) for the grid entries that may lie within `radius` of p, vehicles pending destruction
    // included.
    template <class F> void for_each_entry_near(const engine::Vec3& p, float radius, F&& f) const;
    // The same for the entries that may lie in the ground box x0..x1, z0..z1.
    template <class F> void for_each_entry_in(float x0, float z0, float x1, float z1, F&& f) const;
    static constexpr float kGridCell = 16.0f; // metres
    static constexpr float kGridSlack = 2.0f; // how far a vehicle may drift before the grid is rebuilt
    static std::int64_t grid_key(int cx, int cz) {
        return (static_cast<std::int64_t>(cz) << 32) + static_cast<std::int64_t>(cx) +
               (std::int64_t(1) << 31);
    }
    static int grid_coord(float v);
    void refresh_grid() const;
    mutable std::vector<GridEntry> grid_;
    mutable engine::CellIndex grid_index_;
    mutable std::uint64_t grid_frame_ = ~std::uint64_t(0);
    mutable double grid_step_ = -1.0;
    mutable bool grid_stale_ = true;
    mutable bool grid_unplaced_ = false;  // an entry follows its vehicle's transform: rebuilt every step
    mutable bool player_is_body_ = false; // the monitored transform rides on a live body (this step)
    // The monitored transform's collider box on the ground (this step), when it has one: traffic keeps
    // clear of the whole of a long vehicle, not only of its centre.
    struct Footprint {
        bool valid = false;
        engine::Vec3 centre{0.0f}, forward{0.0f, 0.0f, 1.0f}, right{1.0f, 0.0f, 0.0f};
        float half_width = 0.0f, half_length = 0.0f, radius = 0.0f;
    };
    mutable Footprint footprint_;
    const Footprint& player_footprint() const {
        refresh_grid();
        return footprint_;
    }
    bool player_is_body() const {
        refresh_grid();
        return player_is_body_;
    }
};

template <class F> void RoadTraffic::for_each_near(const engine::Vec3& p, float radius, F&& f) const {
    for_each_entry_near(p, radius, [&](const GridEntry& e) {
        if (!e.vehicle->is_pending_destroy()) f(*e.vehicle);
    });
}

template <class F> void RoadTraffic::for_each_entry_near(const engine::Vec3& p, float radius, F&& f) const {
    for_each_entry_in(p.x - radius, p.z - radius, p.x + radius, p.z + radius, f);
}

template <class F>
void RoadTraffic::for_each_entry_in(float bx0, float bz0, float bx1, float bz1, F&& f) const {
    refresh_grid();
    const int x0 = grid_coord(bx0 - kGridSlack), x1 = grid_coord(bx1 + kGridSlack);
    const int z0 = grid_coord(bz0 - kGridSlack), z1 = grid_coord(bz1 + kGridSlack);
    for (int cz = z0; cz <= z1; ++cz) {
        if (grid_index_.built()) {
            const auto [first, last] = grid_index_.row(cz, x0, x1);
            for (std::size_t i = first; i < last; ++i)
                f(grid_[i]);
            continue;
        }
        const std::int64_t lo = grid_key(x0, cz), hi = grid_key(x1, cz);
        auto it = std::lower_bound(grid_.begin(), grid_.end(), lo,
                                   [](const GridEntry& e, std::int64_t k) { return e.cell < k; });
        for (; it != grid_.end() && it->cell <= hi; ++it)
            f(*it);
    }
}

} // namespace kit
