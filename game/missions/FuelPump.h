// A refuelling point in the city: a vehicle that drives in gets a full tank.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class FuelPump : public engine::Behaviour {
  public:
    void on_trigger_enter(engine::Collider& other) override;
};

} // namespace game
