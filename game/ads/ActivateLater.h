// Switches an object on a few seconds of game time after the level's first frame: the city's own ad
// manager waits 3 s this way, so the menu's manager, when there is one, comes first.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

class ActivateLater : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> target;
    float delay = 3.0f;
    void start() override;
    void Activate();
};

} // namespace game
