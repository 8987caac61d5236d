// A diamond pickup's trigger: the player touching it takes the diamond (the pickup disappears) and adds 25
// to the saved diamond total.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class diamondcollector : public engine::Behaviour {
  public:
    static constexpr int kDiamondValue = 25;
    void on_trigger_enter(engine::Collider& other) override;
};

} // namespace game
