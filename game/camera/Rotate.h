// The two constant spinners: `Rotate` turns 45 degrees a second about its own z axis, `rotate` at the
// rates its scene gives about each of its own axes, after everything else has moved.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace game {

class Rotate : public engine::Behaviour {
  public:
    float speed = 1.0f; // set to 1 when it starts, whatever the scene says

    void start() override;
    void update() override;
};

class rotate : public engine::Behaviour {
  public:
    engine::Vec3 axis{0.0f}; // degrees per second about the own x, y and z

    void late_update() override;
};

} // namespace game
