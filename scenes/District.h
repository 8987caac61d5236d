// The districts of the level list as data (scenes/districts.json): each is the city generator's grid with its
// own plan, light, buildings, diamonds and refuelling point. The district being built or played is the
// current one; the city and story layouts are read for it.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <string>
#include <vector>

namespace engine::data {
class Node;
}

namespace scenes {

// A turn or a mirror of the grid: (x, z) to (a x + b z, c x + d z), entries -1, 0 or 1.
struct Plan {
    int a = 1, b = 0, c = 0, d = 1;
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    engine::Vec3 apply(const engine::Vec3& p) const {
        return {float(a) * p.x + float(b) * p.z, p.y, float(c) * p.x + float(d) * p.z};
    }
    // Where a heading (yaw in degrees) points after the plan.
    float yaw(float degrees) const;
    // The plan's inverse (its transpose: a turn or a mirror).
    Plan inverse() const { return {a, c, b, d}; }
};

struct DistrictStyle {
    std::string name;
    Plan plan;
    float sun_pitch = 50.0f, sun_yaw = 30.0f, sun_intensity = 1.0f;
    engine::Color sun_colour = engine::Color::white();
    engine::Color sky{0.19f, 0.30f, 0.47f, 1.0f};
    std::string feature;    // "harbour", "dusk", "tanks", "hills", "airport"
    int diamond_offset = 0; // which streets carry diamonds: every other one from this
    engine::Vec3 refuel{0.0f};
    float start_x = -37.0f, start_z = -62.0f; // the start, facing north on a street's right-hand lane
    std::string opens;                        // how the level list says the district opens
};

inline constexpr int kDistrictCount = 5;

std::vector<DistrictStyle> read_districts(const engine::data::Node& root);

// The district of that level (0..4), as read from the data; level 0's plan is the identity.
const DistrictStyle& district(int level);
// The district being built or played; set by the level's builder before anything reads the layouts.
int current_district();
void set_current_district(int level);

} // namespace scenes
