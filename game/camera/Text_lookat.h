// Keeps hold of the player's vehicle for a label that may face it; it turns nothing.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace game {

class Text_lookat : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;

    void update() override;
};

} // namespace game
