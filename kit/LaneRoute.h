// The shortest drive between two points along the traffic's lanes, for the minimap's route line.
#pragma once

#include "engine/core/Math.h"
#include "kit/RoadTraffic.h"

#include <vector>

namespace kit {

// What turning a vehicle round on the road costs, in metres of driving: a route turns round only when the
// way the vehicle faces is longer by more than this.
inline constexpr float kTurnRoundMetres = 60.0f;

// Points from the spot on the lane nearest `from` to a lane point by `to`, following lanes in their driving
// direction and their links at crossings (shortest by length). It ends on the lane point nearest `to` or on
// another lane's point hardly farther off (the far lane of the same road, the road round the corner), the
// extra distance counted. Empty when the graph has no lanes or `to` cannot be reached from `from`'s lane.
std::vector<engine::Vec3> shortest_route(const LaneGraph& graph, const engine::Vec3& from,
                                         const engine::Vec3& to);

// The same for a vehicle at `from` facing `heading` (on the ground plane; its length does not matter). It
// starts on one of the lanes of the road it is on, the shortest way once each is charged for turning onto
// it: nothing for the lane running the vehicle's way, `turn_cost` for the one against it (a turn round),
// half of that for one across its bonnet. So the route holds still while the vehicle drifts across the
// road, and turns round only where that saves more than it costs. A zero heading starts on the nearest
// lane.
std::vector<engine::Vec3> shortest_route(const LaneGraph& graph, const engine::Vec3& from,
                                         const engine::Vec3& heading, const engine::Vec3& to,
                                         float turn_cost = kTurnRoundMetres);

} // namespace kit
