// What a top-down map view needs: the followed object's position and heading and the city's roads.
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
    std::vector<engine::Vec3> markers; // points of interest (job sites, missions)

    void set_target(engine::GameObject* t) { target = t; }
    engine::GameObject* get_target() const { return target.get(); }
    engine::Vec3 target_position() const;
    float target_heading() const; // yaw in degrees
    // Maps a world point to 0..1 map coordinates around the target (north up); outside 0..1 is off the map.
    engine::Vec2 to_map(const engine::Vec3& world) const;
};

} // namespace kit
