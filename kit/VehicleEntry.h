// Getting in and out of a vehicle. Getting out puts the walker beside the driver's door and hands it the
// controls; getting in needs the walker near the vehicle and hides it.
//
// The follow camera belongs to driving: getting out switches its object off (the walker looks through its
// own eyes), getting in switches it on again, aimed at this vehicle. Canvases and the motor are the game's.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace kit {

class VehicleEntry : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> walker;      // the walking character's object
    engine::Ref<engine::GameObject> camera;      // the follow camera's object, shown while driving
    float enter_radius = 6.0f;                   // how close the walker must be to get in
    engine::Vec3 door_offset{-2.2f, 0.0f, 0.5f}; // local offset of the spot the walker appears at

    bool player_inside() const { return inside_; }
    // Whether get_in would succeed now: the player is inside, or the walker is within enter_radius (or there
    // is no walker on foot). The game offers the get-in only while this holds.
    bool within_reach() const;
    // Puts the player in (only when the walker is within enter_radius, or no walker exists). Returns success.
    // Being inside already counts as success and changes nothing.
    bool get_in();
    // Places the walker at the door on the ground (or at the vehicle's height when no ground is found below),
    // facing like the vehicle, switches it on and enables its Walker.
    void get_out();
    // For scene set-up: the player starts inside without moving the walker.
    void set_inside(bool in) { inside_ = in; }
    // Where get_out puts the walker's feet.
    engine::Vec3 exit_point() const;

  private:
    bool inside_ = true;
};

} // namespace kit
