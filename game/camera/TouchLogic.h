// Turns the touch list into named messages, touch by touch every frame: to the own object when the touch
// is on its screen rectangle, to the own object for any touch, and to whatever object the main camera sees
// under the finger. Scene components answer the names they care about (engine::MessageReceiver).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/looks/Ray.h"
#include "engine/physics/PhysicsWorld.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class GameObject;
struct Touch;
} // namespace engine

namespace game {

class TouchLogic : public engine::Behaviour {
  public:
    // The touch whose messages are on their way, for receivers to read.
    static inline int currTouch = 0;
    engine::Ray ray;
    engine::RaycastHit rayHitInfo;
    int touch2Watch = 64;

    void update() override;

    // The ray of the main camera through a touch point (screen pixels, origin bottom left); nullopt
    // without a main camera.
    static std::optional<engine::Ray> ray_through(engine::Vec2 screen_pixels);

  private:
    void send(engine::GameObject& target, std::string_view message);
    void dispatch(const engine::Touch& touch);
    // Object and message pairs that found no handler, told once each.
    std::set<std::pair<std::string, std::string>> unanswered_;
};

} // namespace game
