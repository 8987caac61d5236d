// The way out for a vehicle that cannot move: after 5 s standing still with the throttle held, a hint with a
// "Back to the road" button (which answers its key from the controls table) puts it on the nearest road
// lane, facing along it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class StuckHint : public engine::Behaviour {
  public:
    static constexpr float kStuckSeconds = 5.0f;
    static constexpr float kStillKmh = 1.0f;

    engine::Ref<engine::GameObject> hint; // the panel with the button, hidden until the vehicle is stuck

    void update() override;
    // The button: the vehicle on the nearest lane point, facing along the lane, at rest.
    void back_to_road();
    float stuck_for() const { return stuck_for_; }

  private:
    float stuck_for_ = 0.0f;
};

} // namespace game
