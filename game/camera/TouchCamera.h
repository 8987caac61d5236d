// A camera seen from above that follows the fingers: one finger drags the view, two drag, pinch (zoom) and
// twist (roll) it together so the scene stays under them. On a desktop the wheel pinches about the pointer
// and the right button dragged sideways twists about the screen's centre, the way two fingers would.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <array>
#include <optional>

namespace engine {
class Camera;
}

namespace game {

class TouchCamera : public engine::Behaviour {
  public:
    // Touches 0 and 1 of the previous frame, in screen pixels; absent while that finger was not down.
    std::array<std::optional<engine::Vec2>, 2> oldTouchPositions;
    engine::Vec2 oldTouchVector{0.0f};
    float oldTouchDistance = 0.0f;
    engine::Ref<engine::Camera> TestCamera; // its orthographic size is what zooms

    // Desktop extras: the size factor of one wheel notch towards the screen, and degrees of twist per
    // pixel of a right-button drag.
    float wheelZoomPerNotch = 0.85f;
    float twistDegreesPerPixel = 0.25f;

    void update() override;

    // One pinch-and-twist step from the fingers' old positions (a0, a1) to their new ones (b0, b1), exactly
    // as two fingers move the view. Fingers on one point (no distance, old or new) leave the view as it is.
    void two_finger_step(engine::Vec2 a0, engine::Vec2 a1, engine::Vec2 b0, engine::Vec2 b1);

  private:
    void move_by(engine::Vec2 d);
    void desktop_gestures();
};

} // namespace game
