// The menu's view of a district while the level list is up: its camera (turned left and right by a finger,
// RotateCameraByTouchYOnly) stands over a model of the chosen district and is the main camera until the
// list closes, when the showroom's camera takes over again.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <functional>
#include <vector>

namespace engine {
class Camera;
}

namespace game {

class DistrictPreview : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> levelList;              // shown: the preview is on
    engine::Ref<engine::Camera> previewCamera;              // on an object of its own, off while unused
    engine::Ref<engine::Camera> showroomCamera;             // off while the preview is on
    std::vector<engine::Ref<engine::Transform>> viewpoints; // where the camera stands, district by district
    std::function<int()> chosen;                            // the district picked in the list (0 based)

    void update() override;

  private:
    bool on_ = false;
    int shown_ = -1;
};

} // namespace game
