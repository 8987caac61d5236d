// A fire-side water sensor: when the hose's particles hit its object, it lowers the budgets of the two
// building fires it governs. It never puts a fire out, sets no flag and runs no job check.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <vector>

namespace game {

class particleCollision : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> flame;               // kept for the scene; nothing uses it
    std::vector<engine::Ref<engine::GameObject>> flame2; // the fire objects it governs
    int INDEX = 0;                                       // count of flame2, taken on the first frame

    void start() override;
    void update() override;
    // Particles of `other` hit this object.
    void on_particle_collision(engine::GameObject& other) override;
};

} // namespace game
