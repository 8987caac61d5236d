// A bot that plays one emergency job by itself: picks the fire engine in the garage, cruises the streets
// until a call rings, accepts it, drives to the lit site along the lanes, aims the water cannon at each fire
// and sprays until the job is paid. It drives with the same inputs a player has; it never moves the vehicle
// by hand.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace scenes {

class DemoPilot : public engine::Behaviour {
  public:
    enum class Phase { Garage, Cruise, ToSite, Spray, AwaitReward, Done };

    // Readable timeline lines ("call rang", "fire out", ...), one call per event.
    std::function<void(const std::string&)> on_event;

    // A point on a lane: between points[segment] and points[segment + 1], at fraction t.
    struct LaneSpot {
        int lane = -1;
        int segment = 0;
        float t = 0.0f;
    };

    Phase phase() const { return phase_; }
    bool finished() const { return phase_ == Phase::Done; }
    int diamonds_at_start() const { return diamonds_start_; }

    void start() override;
    void update() override;

  private:
    void say(const std::string& line);
    void plan_route_to(const engine::Vec3& goal);
    void plan_cruise();
    // Clears the route and finds the lane spot the vehicle stands on, facing its way.
    bool start_route(LaneSpot& from);
    // Turns a chain of lanes into route points, rounding the corners at crossings; `to` (or null) ends the
    // last lane early.
    void assemble(const std::vector<int>& chain, int first_point, const LaneSpot* to);
    // Steers along the route; returns the distance left to its end.
    float follow_route(float cruise_kmh);
    void hold_still();
    bool unstick(float dt);

    Phase phase_ = Phase::Garage;
    std::vector<engine::Vec3> route_;
    engine::Vec3 goal_{0.0f};
    bool has_goal_ = false;
    std::size_t next_ = 0;
    int site_ = -1;
    std::vector<engine::Ref<engine::GameObject>> fires_;
    std::size_t fire_ = 0;
    int diamonds_start_ = 0;
    float stuck_time_ = 0.0f;
    float reverse_time_ = 0.0f;
    float phase_time_ = 0.0f;
    bool spraying_ = false;
};

} // namespace scenes
