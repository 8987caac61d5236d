// The city level's advertising: its own ad manager object, switched on 3 s after the level's first frame
// (started from the menu, the menu's manager already exists and this one takes itself out), and the
// loading-advert panel the job result panels close through.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace scenes {

void build_city_adverts(engine::Scene& s);

// Switches its target object on a few seconds of game time after the level's first frame.
class ActivateLater : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> target;
    float delay = 3.0f;
    void start() override;
    void Activate();
};

} // namespace scenes
