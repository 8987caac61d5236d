// The way out for a vehicle that cannot move: after 5 s standing still with the throttle held, a hint with a
// "Back to the road" button (which answers its key from the controls table) puts it on the nearest road
// lane, facing along it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <functional>

namespace engine {
class PhysicsWorld;
class Transform;
} // namespace engine

namespace game {

class StuckHint : public engine::Behaviour {
  public:
    static constexpr float kStuckSeconds = 5.0f;
    static constexpr float kStillKmh = 1.0f;
    static constexpr float kClearRadius = 4.5f;    // metres round a lane point free of other vehicles
    static constexpr std::size_t kSpotsTried = 64; // nearest lane points tried before taking the nearest

    static constexpr float kGoalSlack =
        20.0f; // metres past the nearest free point worth going to face the goal

    engine::Ref<engine::GameObject> hint; // the panel with the button, hidden until the vehicle is stuck
    // Where the HUD's arrow guides the player (a job's site, a mission's next point), or null. With a goal
    // the button takes, of the free lane points little farther than the nearest, the one the drive there is
    // shortest from, so it does not leave the vehicle facing away from its job.
    std::function<engine::Transform*()> goal;

    void update() override;
    // The button: the vehicle on the nearest lane point with no other vehicle on it (or, with a goal, the
    // best placed of those near it), facing along the lane, at rest.
    void back_to_road();
    // Whether no vehicle but `own` (and what it carries) lies within kClearRadius of the lane point.
    static bool clear_of_vehicles(const engine::PhysicsWorld& world, const engine::Vec3& spot,
                                  const engine::Transform& own);
    float stuck_for() const { return stuck_for_; }

  private:
    float stuck_for_ = 0.0f;
};

} // namespace game
