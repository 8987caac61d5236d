// Keeps its object on a tagged one, at an offset, without turning it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <string>

namespace game {

class ObjectFollow : public engine::Behaviour {
  public:
    std::string m_sTagToFollow = "MainCamera";
    engine::Vec3 m_vOffset{0.0f};
    engine::Ref<engine::GameObject> Go;
    engine::Ref<engine::Transform> m_tTheirTrans, m_tMyTrans;

    void start() override;
    void update() override;
};

} // namespace game
