// What the city feeds the HUD controller from the player's vehicle every frame: the drift strength from the
// slip angle and speed, driving against the traffic's lanes, hard braking at speed, the penalty while the
// vehicle is off the roads or on its side, and the end of the run while the level is being left or the
// tank is empty. The measures are plain functions so they can be checked on their own.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "kit/Minimap.h"
#include "kit/RoadTraffic.h"

#include <memory>
#include <vector>

namespace engine {
class Animator;
class Image;
} // namespace engine
namespace game {
class GameUI;
}

namespace game {

struct HudMeasures {
    static constexpr float kDriftMinSpeed = 20.0f;     // km/h
    static constexpr float kWrongWayMinSpeed = 15.0f;  // km/h, driving forwards
    static constexpr float kLaneReach = 6.0f;          // metres from a lane's line that count as on it
    static constexpr float kBrakeMinSpeed = 40.0f;     // km/h
    static constexpr float kPenaltyMinSpeed = 5.0f;    // km/h
    static constexpr float kRoadShoulder = 1.5f;       // metres beyond a road's edge still counted as road
    static constexpr float kWrongWayOnSeconds = 0.75f; // against the lane this long before the warning
    static constexpr float kWrongWayOffSeconds = 0.5f; // and the right way this long before it goes

    // Degrees between where the vehicle points and where it goes (0 when still or reversing).
    static float slip_degrees(float forward_kmh, float ground_kmh);
    // Above 100 counts as a drift: slip angle times speed over 2, so 10 degrees at 50 km/h is 250 (a
    // handbrake slide of the fire engine reaches the first band; faster slides pay double and triple).
    static int drift_amount(float slip_degrees, float ground_kmh);
    // The vehicle at `position`, pointing along `forward`, faces against the lane nearest it (within reach).
    static bool against_lane(const kit::LaneGraph& lanes, const engine::Vec3& position,
                             const engine::Vec3& forward);
    static bool on_road(const std::vector<kit::MapSegment>& roads, const engine::Vec3& position);
    // Hard braking: the brake or handbrake on, or full reverse throttle, while rolling forwards fast.
    static bool hard_braking(float forward_kmh, float throttle, float brake, bool handbrake);
};

class HudInputs final : public engine::Behaviour {
  public:
    engine::Ref<game::GameUI> hud;
    // The refuelling panel: while it shows, the HUD counts the game as finished (no warnings, no meters).
    engine::Ref<engine::GameObject> refuel_panel;
    std::shared_ptr<const kit::LaneGraph> lanes;
    std::vector<kit::MapSegment> roads;
    void update() override;

  private:
    float wrong_for_ = 0.0f, right_for_ = 0.0f;
    bool wrong_way_ = false;
    int banked_ = 0;
};

// Fades its object's UiGroup in when the object shows, then pulses it, so a warning catches the eye.
class WarningPulse final : public engine::Behaviour {
  public:
    void on_enable() override;
    void update() override;

  private:
    float shown_for_ = 0.0f;
};

// Swells its text for a moment each time the animator enters a state (the multiplier's step up).
class LabelPop final : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> animator;
    void update() override;

  private:
    float base_size_ = 0.0f;
};

// The drift meter's backdrop: shown only while the wheel has some fill, so an idle meter is not an empty box.
class MeterBackdrop final : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> wheel;
    float alpha = 0.72f;
    // The backdrop fades in as the wheel fills: a slide only starting to build shows its thin arc alone,
    // not a dark box round almost nothing; from 60 % filled on (and while drifting) it is whole.
    static float alpha_for(float fill, float full_alpha);
    void update() override;
};

// Keeps its text as opaque as an image that something else fades.
class MatchAlpha final : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> image;
    void update() override;
};

} // namespace game
