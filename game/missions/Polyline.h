// Walking along a polyline on the ground: the routes the story's helicopter and getaway car follow, and
// the builders' placements along them. Lengths are measured flat (heights ignored).
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace game {

// The point at arc length s along a polyline (clamped to its ends), and its heading there.
engine::Vec3 point_along(const std::vector<engine::Vec3>& line, float s, engine::Vec3* heading = nullptr);
float polyline_length(const std::vector<engine::Vec3>& line);

} // namespace game
