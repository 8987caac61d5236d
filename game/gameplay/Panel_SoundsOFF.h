// A panel component of the HUD's sound switches that leaves everything to the switches themselves: its
// hooks for the first frame, every frame, enabling and disabling do nothing.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class Panel_SoundsOFF : public engine::Behaviour {
  public:
    void start() override {}
    void update() override {}
    void on_enable() override {}
    void on_disable() override {}
};

} // namespace game
