// A place on the city map that a tap picks: its collider catches the touch ray and the touch dispatcher's
// "OnTouchBegan3D" makes the place the HUD arrow's target, with the route drawn to it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Messages.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <string_view>

namespace game {

class MapPick : public engine::Behaviour, public engine::MessageReceiver {
  public:
    engine::Ref<engine::Transform> place; // a job site, a mission ring, the refuelling point
    // Shown only while the place itself is (a mission ring that is not on offer has no marker).
    bool only_while_place_active = false;

    bool on_message(std::string_view message) override;
};

} // namespace game
