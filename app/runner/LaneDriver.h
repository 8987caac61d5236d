// Driving a vehicle along the city's traffic lanes with the player's own inputs: a route planned over the
// lane graph (to a goal, or a random cruise), followed with pure pursuit and a speed controller that slows
// for turns and for bodies in the way, and a short reverse-out when the vehicle is stuck. The demo pilot and
// the headless runner's cruise and route commands drive with it.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace engine {
class Collider;
class PhysicsWorld;
class Random;
class Scene;
class Transform;
} // namespace engine
namespace kit {
class TrafficVehicle;
class VehicleController;
struct LaneGraph;
} // namespace kit

namespace app {

// Where a bot following a route of corners steers from p, heading along `forward` (both on the ground):
// corners passed or close by are skipped (`next` moves on), then the point `budget` metres ahead along the
// route is the aim. With `from_leg` the metres are counted from the vehicle's nearest point on its current
// leg, so after a wide corner a long straight pulls it back onto its lane instead of aiming at the far end;
// otherwise from the next corner. `remaining` is the way left to the route's end.
struct RouteAim {
    engine::Vec3 look;
    float remaining = 0.0f;
};
RouteAim aim_along(const std::vector<engine::Vec3>& route, std::size_t& next, const engine::Vec3& p,
                   const engine::Vec3& forward, float budget, bool from_leg);

// The speed (km/h, at most target_kmh) for the corners within 28 m ahead on the route and for a steering
// angle (degrees) still to turn: 18 before a sharp corner, 14 while turning hard.
float corner_speed(const std::vector<engine::Vec3>& route, std::size_t next, const engine::Vec3& p,
                   const engine::Vec3& forward, float steer_angle, float target_kmh);

// The way (metres) along the route to its next sharp turn (more than 40 degrees off `forward`), or the
// largest float when none lies within 60 m.
float corner_distance(const std::vector<engine::Vec3>& route, std::size_t next, const engine::Vec3& p,
                      const engine::Vec3& forward);

// The pedals a bot presses to hold a target speed (km/h): full throttle from standing, easing near the
// target, braking harder the further above it.
struct Pedals {
    float throttle = 0.0f;
    float brake = 0.0f;
};
Pedals pedals_for(float kmh, float target_kmh);

// The gap (metres) from the vehicle's front to the nearest body ahead (traffic, a walker) within `reach`
// along `forward`, or `reach` when there is none: rays across the vehicle's width at a car's bumper height.
// Static colliders (buildings, the road) and the vehicle's own parts never count.
// The nearest body's collider goes to nearest_body when given.
float body_gap_ahead(const engine::PhysicsWorld& world, const engine::Transform& car,
                     const engine::Vec3& forward, float reach,
                     const engine::Collider** nearest_body = nullptr);

// How far ahead the nearest body (traffic, anything that can move) stands in the vehicle's path, measured
// from 2.5 m in front of its centre along `path` (its heading, or turned towards where it steers when it
// turns): rays at a car's bonnet height above the ground under the vehicle (a tall vehicle's centre lies
// above a car's roof), along its centre line and near either side. Nothing within `range`: no value.
// Buildings and other still geometry are not bodies and are left to the route.
std::optional<float> body_ahead(const engine::Scene& scene, const engine::Transform& car,
                                const engine::Vec3& path, float range);

class LaneDriver {
  public:
    // A point on a lane: between points[segment] and points[segment + 1], at fraction t.
    struct LaneSpot {
        int lane = -1;
        int segment = 0;
        float t = 0.0f;
    };

    // Metres to the left of the lane's centre the vehicle keeps (with its siren on, past the traffic
    // standing at the kerb).
    float keep_left = 0.0f;

    // Plans the shortest way by road from where the vehicle stands to the lane point nearest `goal`.
    void plan_to(const engine::Transform& car, const engine::Vec3& goal);
    // Plans a random run of a dozen lanes from where the vehicle stands.
    void plan_cruise(const engine::Transform& car, engine::Random& rng);
    void clear();

    bool empty() const { return route_.empty(); }
    // The route is close to used up (cruising plans the next one then).
    bool near_end() const { return route_.empty() || next_ + 2 >= route_.size(); }
    bool has_goal() const { return has_goal_; }
    const engine::Vec3& goal() const { return goal_; }

    // Sets the vehicle's inputs for this frame; returns the distance left to the route's end (the largest
    // float while backing out).
    float follow(engine::Transform& car, kit::VehicleController& vc, engine::Scene& scene, float dt,
                 float cruise_kmh, engine::Random& rng);
    // Brakes to a stand with the handbrake on.
    static void hold(kit::VehicleController& vc);

    // The lane segment nearest p whose direction agrees with heading (when given).
    static LaneSpot nearest_spot(const kit::LaneGraph& g, const engine::Vec3& p, const engine::Vec3* heading);

  private:
    bool start_route(const engine::Transform& car, LaneSpot& from);
    void assemble(const std::vector<int>& chain, int first_point, const LaneSpot* to);
    bool unstick(const engine::Transform& car, kit::VehicleController& vc, float dt, engine::Random& rng);

    std::vector<engine::Vec3> route_;
    engine::Vec3 goal_{0.0f};
    bool has_goal_ = false;
    std::size_t next_ = 0;
    // With keep_left, kept fully this far short of a turn, and none from kKeepLeftTurnEnd on.
    static constexpr float kKeepLeftTurnStart = 14.0f;
    static constexpr float kKeepLeftTurnEnd = 6.0f;
    // How fast it edges past a car pulled over for it.
    static constexpr float kCreepKmh = 6.0f;
    // Bodies ahead: looked for this far from the front, stood for closer than kBodyStop.
    static constexpr float kBodyLook = 16.0f;
    static constexpr float kBodyStop = 4.5f;
    // How long the driver waits behind a body that does not move before it backs off and goes round it.
    static constexpr float kWaitBehindBody = 6.0f;
    float stuck_time_ = 0.0f;
    float reverse_time_ = 0.0f;
    // After backing away from a body that would not move: seconds left of driving past it on the left.
    float pass_time_ = 0.0f;
    float pass_side_ = 1.0f; // 1 passes on the left, -1 on the right
    // After backing away from a vehicle in the way: seconds left of standing to let it drive off.
    static constexpr float kLetGo = 3.0f;
    float let_go_time_ = 0.0f;
    // A vehicle in the way that stands for this one is backed away from after this long.
    static constexpr float kBackOffForWaiter = 1.5f;
    float reverse_steer_ = 0.0f;
    // The vehicle backed off from, and how long at most.
    static constexpr float kBackOffMax = 5.0f;
    engine::Ref<kit::TrafficVehicle> waiter_;
    bool waiter_set_ = false;
    // No traffic coming the other way on the lane to the left within kOncomingLook metres ahead.
    static constexpr float kOncomingLook = 45.0f;
    // A traffic vehicle on its way across the vehicle's path within kCrossingLook metres of its front.
    static constexpr float kCrossingLook = 12.0f;
    static constexpr float kCrossingHalfWidth = 2.5f;
    static bool crossing_traffic_ahead(const engine::Scene& scene, const engine::Transform& car,
                                       const engine::Vec3& p, const engine::Vec3& forward);
    static bool opposite_lane_clear(const engine::Scene& scene, const engine::Vec3& p,
                                    const engine::Vec3& forward);
    engine::Vec3 last_stuck_{0.0f};
    int stuck_repeats_ = 0;
};

} // namespace app
