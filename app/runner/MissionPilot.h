// A bot that plays one story mission by itself: picks the fire engine in the garage, drives along the lanes
// into the mission's start ring, reads the intro, presses GO and drives the mission to its finish with the
// same inputs a player has (throttle, steering, brake, the siren's button, and the game's own buttons for a
// stuck vehicle); it never moves the vehicle by hand.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace app {

class MissionPilot : public engine::Behaviour {
  public:
    enum class Phase { Garage, Approach, Intro, Run, Result, SirenOff, Done, Failed };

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
    // Backing out of wherever the vehicle is stuck, longer each time it sticks at the same spot; with
    // `go_round` it then drives past on one side, the other side the next time.
    void back_out(const engine::Vec3& at, bool go_round);
    // After a button moved the vehicle back along the route: aim again from the route point nearest it.
    void find_place_on_route();
    void hold();
    void want_siren(bool on);

    Phase phase_ = Phase::Garage;
    std::vector<engine::Vec3> route_;
    std::size_t next_ = 0;
    float phase_time_ = 0.0f;
    float stuck_time_ = 0.0f, reverse_time_ = 0.0f;
    float blocked_time_ = 0.0f; // seconds standing behind a body that does not move on
    float pass_time_ = 0.0f;    // seconds left of driving past something on one side
    float pass_side_ = 1.0f;    // 1 passes on the left, -1 on the right
    engine::Vec3 last_stuck_{0.0f};
    int stuck_repeats_ = 0;
    float upset_time_ = 0.0f;  // seconds on its side or roof
    float no_progress_ = 0.0f; // seconds without getting closer to the route's end while it means to drive
    float best_remaining_ = 0.0f;
    bool wants_to_drive_ = false; // the last step asked for speed
};

} // namespace app
