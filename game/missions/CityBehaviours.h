// The city level's player-side wiring: keyboard controls for the desktop, the chase camera kept on the
// current vehicle, and job-site markers on the minimap.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class GameObject;
class Text;
} // namespace engine
namespace kit {
class FollowCamera;
class Minimap;
class TextAnimation;
class WaterCannon;
} // namespace kit

namespace game {

// Keys stand in for the phone's on-screen controls: W/S/A/D or arrows drive, Space is the handbrake,
// a gamepad's sticks and triggers (the input axes) add to them;
// F toggles the water cannon, Q/E turn it and Z/X tilt it, G gets in or out, H the siren, R resets the
// vehicle, P pauses, Enter accepts a ringing call and Backspace declines it.
class CityControls : public engine::Behaviour {
  public:
    void update() override;

  private:
    bool driving_keys_ = false; // the keys drove last frame, so releasing them lets go of the vehicle
    bool aiming_ = false;       // the cannon turned last frame
    // The current vehicle's cannon, looked up again only when the vehicle changes.
    engine::Ref<engine::Transform> cannon_car_;
    engine::Ref<kit::WaterCannon> cannon_;
};

// Keeps the chase camera on the current vehicle. The scene controller switches the camera's object off
// when a vehicle is placed; while the player is in a vehicle and no other camera is live, it comes back.
class CameraKeeper : public engine::Behaviour {
  public:
    engine::Ref<kit::FollowCamera> follow;
    engine::Ref<engine::GameObject> walker;
    void late_update() override;
};

// Shows the current vehicle's speed on the HUD.
class Speedometer : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> label;
    void update() override;

  private:
    int shown_ = -1;
};

// A hint that has done its job once something else shows (the first call's panel for the first game's
// hint), or once a story mission opens, where a hint about calls would mislead: it hides its own object for
// the rest of the level.
class HintUntil : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> shown;
    void update() override;
};

// The hint about the mission rings, shown only while driving into one would open its mission: hidden while a
// call rings, a call job runs or shows its result, and while a story mission is under way, so it never
// talks over the job at hand. It sits on a parent that stays on and switches the hint below it.
class RingHint : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> hint;
    void update() override;
};

// A panel's heading that makes way for an animated title playing over it (a mission's name as its intro
// opens): hidden while the title flies in and holds, shown again as it fades, so the words show once.
class TitleHeading : public engine::Behaviour {
  public:
    engine::Ref<kit::TextAnimation> title;
    engine::Ref<engine::GameObject> heading;
    void update() override;
};

// Puts the centre of every active job site on the minimap.
class SiteMarkers : public engine::Behaviour {
  public:
    engine::Ref<kit::Minimap> minimap;
    std::vector<engine::Ref<engine::GameObject>> sites;
    void update() override;
};

} // namespace game
