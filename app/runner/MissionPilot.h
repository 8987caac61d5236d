// A bot that plays one story mission by itself: picks the fire engine in the garage, drives along the lanes
// into the mission's start ring, reads the intro, presses GO and drives the mission to its finish with the
// same inputs a player has (throttle, steering, brake); it never moves the vehicle by hand.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace app {

class MissionPilot : public engine::Behaviour {
  public:
    enum class Phase { Garage, Approach, Intro, Run, Result, Done, Failed };

    int mission = 1; // 1..6
    // Drive the mission badly on purpose: stand still after GO (mission 1 and 2 then fail).
    bool idle_after_go = false;
    // Stop at the result panel without pressing its continue button (a script or test takes over).
    bool finish_on_result = false;
    // Readable timeline lines ("start ring reached", "mission complete", ...).
    std::function<void(const std::string&)> on_event;

    Phase phase() const { return phase_; }
    bool finished() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
    bool succeeded() const { return phase_ == Phase::Done; }

    void update() override;

  private:
    void say(const std::string& line);
    void use_route(const std::vector<engine::Vec3>& route);
    // Steers along the route at up to cruise_kmh; returns the distance left to its end.
    float follow(float cruise_kmh, float speed_cap_kmh = 1000.0f);
    void hold();

    Phase phase_ = Phase::Garage;
    std::vector<engine::Vec3> route_;
    std::size_t next_ = 0;
    float phase_time_ = 0.0f;
    float stuck_time_ = 0.0f, reverse_time_ = 0.0f;
    float upset_time_ = 0.0f; // seconds on its side or roof
    float still_time_ = 0.0f; // seconds without getting anywhere while it means to drive
    engine::Vec3 still_at_{0.0f};
    bool wants_to_drive_ = false; // the last step asked for speed
};

} // namespace app
