// What a top-down map view needs: the followed object's position and heading and the city's roads.
//
// The map is north-up: world +z points up the map and +x to the right, whatever way the target faces;
// the heading turns only the target's marker.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace kit {

struct MapSegment {
    engine::Vec3 a, b;
    float width = 8.0f;
};

class Minimap : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> target;
    float view_radius = 120.0f; // metres around the target
    std::vector<MapSegment> roads;
    std::vector<engine::Vec3> markers; // where to go now: the running job's site, the mission's next point
    std::vector<engine::Vec3> places;  // where a story can start (the mission rings), drawn apart from goals
    std::vector<engine::Vec3> route;   // the way to the current target along the roads; empty: none
    std::vector<MapSegment> edges;     // where the map ends: barriers no vehicle drives past
    std::vector<MapSegment> water;     // deep water (a segment as wide as its width)

    void set_target(engine::GameObject* t) { target = t; }
    engine::GameObject* get_target() const { return target.get(); }
    // The target's position; the world origin without a target.
    engine::Vec3 target_position() const;
    float target_heading() const; // yaw in degrees, 0..360 (0 = north, 90 = east); 0 without a target
    // Maps a world point to 0..1 map coordinates around the target: (0.5, 0.5) is the target, x grows
    // eastwards (+x) and y grows northwards (+z), so a drawer with y down flips it. Outside 0..1 is off
    // the map. A view_radius below 1 m is treated as 1 m.
    engine::Vec2 to_map(const engine::Vec3& world) const;
    bool on_map(const engine::Vec3& world) const;
};

} // namespace kit
