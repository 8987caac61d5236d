// A sky that turns with whichever camera is in use: every frame it takes the rotation of the camera it
// follows, then picks the camera for the next frame (the walking one while the driving rig is off, the
// driving one while the walker is off), so a change of camera shows one frame later.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class RealSky : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> mainCamera;
    engine::Ref<engine::GameObject> Drovik_camera;
    engine::Ref<engine::GameObject> FPSCamera;
    engine::Ref<engine::GameObject> Drovik_CamerObjParent;
    engine::Ref<engine::GameObject> playerFPS;

    void start() override;
    void update() override;
};

} // namespace game
