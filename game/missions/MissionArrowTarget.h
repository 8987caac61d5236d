// Chooses what the HUD's direction arrow guides to: a place the player picked on the city map, else the
// site of the call job either dispatcher is running, else the story mission's next point, else nothing
// (the arrow's panel hidden). It also keeps the arrow's pivot on the player's vehicle and draws the way there
// on the minimap along the traffic's lanes. The arrow itself is a HUD picture the drawer turns by the
// rotation the direction arrow gives it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>

namespace engine {
class Text;
}
namespace kit {
class Minimap;
struct LaneGraph;
} // namespace kit

namespace game {

class Mission2DArrowDirection;

class MissionArrowTarget : public engine::Behaviour {
  public:
    engine::Ref<Mission2DArrowDirection> arrow;
    engine::Ref<engine::GameObject> panel; // the arrow and its distance label, shown only with a target
    engine::Ref<kit::Minimap> minimap;
    std::shared_ptr<const kit::LaneGraph> lanes; // the city's lanes; no route without them
    float route_every = 0.5f;                    // seconds between route updates

    void update() override;

    // The target as the rules above pick it; null for none.
    static engine::Transform* pick();
    // The same without the player's pick.
    static engine::Transform* pick_running();

    // A place picked on the city map. It guides until the player comes within reach_distance of it, or
    // until what the game itself guides to changes (a call accepted, a mission's next point), or another
    // pick. Null clears it.
    static void set_waypoint(engine::Transform* place);
    static engine::Transform* waypoint() { return waypoint_.get(); }
    float reach_distance = 25.0f;

  private:
    static inline engine::Ref<engine::Transform> waypoint_;
    static inline engine::Ref<engine::Transform> running_at_pick_; // what the game guided to at the pick
    static inline bool picked_ = false;
    float since_route_ = 1e9f;
    engine::Ref<engine::Transform> routed_to_;
};

} // namespace game
