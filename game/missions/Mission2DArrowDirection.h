// The HUD's direction arrow: a pivot turned towards the target gives the bearing that the arrow image
// shows, and a label gives the distance in whole metres.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class Text;
}

namespace game {

class Mission2DArrowDirection : public engine::Behaviour {
  public:
    // The arrow created last.
    static engine::Ref<Mission2DArrowDirection> Instance;

    engine::Ref<engine::Transform> CharacterCamPositionPoint;
    engine::Ref<engine::Text> DistanceText; // optional
    engine::Ref<engine::Transform> Arrow;
    engine::Ref<engine::Transform> target;

    void awake() override;
    void update() override;

    // "125m" for 125.9 m: whole metres, the fraction dropped.
    static std::string distance_text(float metres);
};

} // namespace game
