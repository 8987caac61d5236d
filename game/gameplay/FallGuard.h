// Nobody stays stuck under the city: a vehicle or the walker that falls more than `fall_depth` below the
// lowest ground is put back at the scene controller's respawn point, as the water hazard does.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class FallGuard : public engine::Behaviour {
  public:
    float lowest_ground = 0.0f; // height of the lowest ground of the scene, set with the scene
    float fall_depth = 20.0f;

    void late_update() override;
};

} // namespace game
