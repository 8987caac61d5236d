// The shortest drive between two points along the traffic's lanes, for the minimap's route line.
#pragma once

#include "engine/core/Math.h"
#include "kit/RoadTraffic.h"

#include <vector>

namespace kit {

// Points from the lane point nearest `from` to the lane point nearest `to`, following lanes in their
// driving direction and their links at crossings (shortest by length). Empty when the graph has no lanes
// or `to` cannot be reached from `from`'s lane.
std::vector<engine::Vec3> shortest_route(const LaneGraph& graph, const engine::Vec3& from,
                                         const engine::Vec3& to);

} // namespace kit
