// A camera that turns left and right while a finger is held away from where it went down: the farther the
// finger, the faster the turn; a finger that stops moving stops it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace engine {
class Camera;
}

namespace game {

class RotateCameraByTouchYOnly : public engine::Behaviour {
  public:
    engine::Touch initTouch = empty_touch();
    engine::Vec2 initMousePosition{0.0f};
    engine::Ref<engine::Camera> cam;
    float rotX = 0.0f, rotY = 0.0f;
    engine::Vec3 origRot{0.0f};
    float rotSpeed = 0.5f;
    float dir = -1.0f;

    void start() override;
    void fixed_update() override;
    // A frame without a physics step (60 frames a second over 50 steps) would miss a finger going down, and
    // the turn would then be measured from the screen's edge: the start is also taken every frame.
    void update() override;

    // The record with every field zero.
    static engine::Touch empty_touch();

  private:
    bool began(const engine::Touch& touch) const;
    void take_start(const engine::Touch& touch);
    std::uint64_t start_taken_frame_ = ~std::uint64_t(0);
};

} // namespace game
