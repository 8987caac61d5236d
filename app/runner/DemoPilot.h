// A bot that plays one emergency job by itself: picks the fire engine in the garage, cruises the streets
// until a call rings, accepts it, drives to the lit site along the lanes, aims the water cannon at each fire
// and sprays until the job is paid, then waits for the site to be relit. It drives with the same inputs a
// player has; it never moves the vehicle by hand.
#pragma once

#include "app/runner/LaneDriver.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace app {

class DemoPilot : public engine::Behaviour {
  public:
    enum class Phase { Garage, Cruise, ToSite, Spray, AwaitReward, Relight, Done };

    // After a paid job the pilot waits for the result panel to close and the site to be relit; then it
    // stops, or, when this is set, goes on to take the next call (an attract mode and a soak test).
    bool keep_going = false;

    // Readable timeline lines ("call rang", "fire out", ...), one call per event.
    std::function<void(const std::string&)> on_event;

    Phase phase() const { return phase_; }
    bool finished() const { return phase_ == Phase::Done; }
    int diamonds_at_start() const { return diamonds_start_; }
    int jobs_paid() const { return jobs_paid_; }

    void start() override;
    void update() override;

  private:
    void say(const std::string& line);
    void plan_route_to(const engine::Vec3& goal);
    void plan_cruise();
    float follow_route(float cruise_kmh);
    void hold_still();
    // While driving: 60 s without getting anywhere and the vehicle is reset, as a player would press R.
    void watch_progress(float dt);

    Phase phase_ = Phase::Garage;
    LaneDriver driver_;
    int site_ = -1;
    std::vector<engine::Ref<engine::GameObject>> fires_;
    std::size_t fire_ = 0;
    int diamonds_start_ = 0;
    int jobs_paid_ = 0;
    float phase_time_ = 0.0f;
    bool spraying_ = false;
    engine::Vec3 progress_at_{0.0f};
    float no_progress_time_ = 0.0f;
    Phase watched_phase_ = Phase::Garage; // each driving phase starts its watch afresh
    engine::Vec3 last_reset_at_{0.0f};
    int resets_here_ = 0;
    float on_side_time_ = 0.0f;

  public:
    static constexpr float kNoProgressReset = 60.0f; // seconds of driving that got nowhere
    static constexpr float kProgressMetres = 15.0f;  // what counts as getting somewhere
    static constexpr float kOnSideReset = 2.0f;      // seconds on its side before the vehicle is reset
    static constexpr float kSirenKeepLeft = 1.1f;    // metres left of the lane's centre with the siren on
};

} // namespace app
