// A camera that turns left and right while a finger is held away from where it went down: the farther the
// finger, the faster the turn; a finger that stops moving stops it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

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

    // The record with every field zero.
    static engine::Touch empty_touch();
};

} // namespace game
