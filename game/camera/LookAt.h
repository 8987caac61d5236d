// Turns its object about the vertical towards the player's vehicle, aiming from the world origin (so it
// suits things that stand near the centre of the city, or that only need the direction).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace game {

class LookAt : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;
    engine::Vec3 relativePos{0.0f};

    void start() override;
    void update() override;

    // The vehicle the player drives, through the story-mission controller; null when there is none.
    static engine::Transform* player_vehicle();
};

} // namespace game
