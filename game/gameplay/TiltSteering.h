// The desktop's stand-in for tilting a phone: with the control mode "Accel" stored, the mouse's sideways
// position across the window steers the current vehicle (the centre is straight on), scaled by the stored
// steering sensitivity. Throttle and brakes stay on their keys and buttons.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class TiltSteering : public engine::Behaviour {
  public:
    void start() override;
    void late_update() override;
    bool active() const { return accel_; }

  private:
    bool accel_ = false;
    float sensitivity_ = 1.0f;
    bool pointer_seen_ = false;
};

} // namespace game
