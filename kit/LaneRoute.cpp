// Dijkstra over lanes: a lane is a node, its length the cost of driving it, its links the edges.
#include "kit/LaneRoute.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace kit {

namespace {

constexpr float kNone = std::numeric_limits<float>::max();
// Lanes this much farther off than the nearest one still count as the road the vehicle is on: the other
// lane of a two-lane road, from its kerb.
constexpr float kSameRoadMetres = 7.0f;
// A goal this close behind on the vehicle's own lane counts as reached, not as one to drive round to.
constexpr float kArrivedMetres = 10.0f;

engine::Vec3 flat(engine::Vec3 v) {
    v.y = 0.0f;
    return v;
}

// Where a route starts: on lane `lane` at `at`, between its points `seg` and `seg + 1`.
struct Spot {
    int lane = -1;
    std::size_t seg = 0;
    engine::Vec3 at{0.0f};
    engine::Vec3 dir{0.0f}; // the lane's flat direction there
    float dist = kNone;     // flat distance from the asking point
};

// The nearest spot of one lane to `p`; a lane of a single point has that point as its spot.
Spot spot_on(const LaneGraph& g, int l, const engine::Vec3& p) {
    const Lane& lane = g.lanes[std::size_t(l)];
    Spot best;
    best.lane = l;
    if (lane.points.size() == 1) {
        best.at = lane.points.front();
        best.dist = glm::length(flat(best.at - p));
        return best;
    }
    for (std::size_t i = 0; i + 1 < lane.points.size(); ++i) {
        const engine::Vec3 a = lane.points[i], b = lane.points[i + 1];
        const engine::Vec3 ab = flat(b - a);
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(flat(p - a), ab) / len2, 0.0f, 1.0f) : 0.0f;
        const engine::Vec3 q = a + (b - a) * t;
        const float d = glm::length(flat(q - p));
        if (d < best.dist) {
            best.seg = i;
            best.at = q;
            best.dist = d;
            best.dir = len2 > 0.0f ? ab / std::sqrt(len2) : engine::Vec3(0.0f);
        }
    }
    return best;
}

// Where a route may end: a lane point near the goal, and how much farther from the goal it lies than the
// nearest one.
struct End {
    int lane = -1;
    std::size_t point = 0;
    float extra = 0.0f;
};

// Each lane's point nearest `p`, of the lanes whose point lies within kSameRoadMetres of the nearest: a goal
// beside a road is as well reached from the lane running either way, and one on a corner from either road.
std::vector<End> ends_near(const LaneGraph& g, const engine::Vec3& p) {
    std::vector<End> ends;
    std::vector<float> dist;
    float nearest = kNone;
    for (std::size_t l = 0; l < g.lanes.size(); ++l) {
        End e;
        float best = kNone;
        for (std::size_t i = 0; i < g.lanes[l].points.size(); ++i) {
            const float d = glm::length(flat(g.lanes[l].points[i] - p));
            if (d < best) {
                best = d;
                e = {int(l), i, 0.0f};
            }
        }
        if (e.lane < 0) continue;
        ends.push_back(e);
        dist.push_back(best);
        nearest = std::min(nearest, best);
    }
    std::vector<End> near;
    for (std::size_t k = 0; k < ends.size(); ++k)
        if (dist[k] <= nearest + kSameRoadMetres)
            near.push_back({ends[k].lane, ends[k].point, dist[k] - nearest});
    return near;
}

float length(const Lane& lane, std::size_t from, std::size_t to) {
    float sum = 0.0f;
    for (std::size_t i = from + 1; i <= to && i < lane.points.size(); ++i)
        sum += glm::length(lane.points[i] - lane.points[i - 1]);
    return sum;
}

float length(const Lane& lane) {
    return lane.points.empty() ? 0.0f : length(lane, 0, lane.points.size() - 1);
}

// The drive from spot `a` to point `b_point` of lane `b_lane`, into `route`; returns its length, kNone
// when it cannot be driven.
float route_from(const LaneGraph& g, const Spot& a, int b_lane, std::size_t b_point,
                 std::vector<engine::Vec3>& route) {
    route.clear();
    const Lane& start = g.lanes[std::size_t(a.lane)];
    // The rest of the start lane: from the spot to its next point, then on.
    const std::size_t ahead = std::min(a.seg + 1, start.points.size() - 1);
    auto push_start = [&](std::size_t last) {
        route.push_back(a.at);
        for (std::size_t i = ahead; i <= last; ++i)
            if (glm::length(start.points[i] - route.back()) > 1e-3f) route.push_back(start.points[i]);
    };
    const float to_ahead = glm::length(start.points[ahead] - a.at);
    // Ahead on the same lane: no search needed.
    if (a.lane == b_lane && b_point >= ahead) {
        push_start(b_point);
        return to_ahead + length(start, ahead, b_point);
    }
    // Just past it, arriving: the last few metres back, not another lap of the block.
    if (a.lane == b_lane && b_point == a.seg && glm::length(a.at - start.points[b_point]) < kArrivedMetres) {
        route = {a.at, start.points[b_point]};
        return glm::length(a.at - start.points[b_point]);
    }
    const std::size_t n = g.lanes.size();
    std::vector<float> dist(n, kNone);
    std::vector<int> prev(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    // Costs count to each lane's start; the rest of the start lane is the first step.
    const float first = to_ahead + length(start, ahead, start.points.size() - 1);
    for (int next : start.next) {
        if (next < 0 || std::size_t(next) >= n) continue;
        if (first < dist[std::size_t(next)]) {
            dist[std::size_t(next)] = first;
            prev[std::size_t(next)] = a.lane;
            open.push({first, next});
        }
    }
    while (!open.empty()) {
        auto [d, lane] = open.top();
        open.pop();
        if (d > dist[std::size_t(lane)]) continue;
        if (lane == b_lane) break;
        const float through = d + length(g.lanes[std::size_t(lane)]);
        for (int next : g.lanes[std::size_t(lane)].next) {
            if (next < 0 || std::size_t(next) >= n || (next == a.lane && a.lane != b_lane)) continue;
            if (through < dist[std::size_t(next)]) {
                dist[std::size_t(next)] = through;
                prev[std::size_t(next)] = lane;
                open.push({through, next});
            }
        }
    }
    if (prev[std::size_t(b_lane)] < 0) return kNone;
    std::vector<int> chain;
    // Back from the goal to the start lane (which is also the goal when the target lies behind on it).
    int l = b_lane;
    do {
        chain.push_back(l);
        l = prev[std::size_t(l)];
    } while (l != a.lane && l >= 0);
    push_start(start.points.size() - 1);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Lane& lane = g.lanes[std::size_t(*it)];
        const std::size_t last = *it == b_lane ? b_point : lane.points.size() - 1;
        for (std::size_t i = 0; i <= last; ++i)
            route.push_back(lane.points[i]);
    }
    return dist[std::size_t(b_lane)] + length(g.lanes[std::size_t(b_lane)], 0, b_point);
}

// The shortest drive from spot `a` to any of `ends`, each charged its extra distance from the goal.
float route_to_ends(const LaneGraph& g, const Spot& a, const std::vector<End>& ends,
                    std::vector<engine::Vec3>& route) {
    float best = kNone;
    std::vector<engine::Vec3> candidate;
    for (const End& e : ends) {
        const float cost = route_from(g, a, e.lane, e.point, candidate);
        if (cost == kNone || cost + e.extra >= best) continue;
        best = cost + e.extra;
        route.swap(candidate);
    }
    return best;
}

std::vector<engine::Vec3> plan(const LaneGraph& g, const engine::Vec3& from, const engine::Vec3& heading,
                               const engine::Vec3& to, float turn_cost) {
    const std::vector<End> ends = ends_near(g, to);
    if (ends.empty()) return {};
    std::vector<Spot> spots;
    float nearest = kNone;
    for (std::size_t l = 0; l < g.lanes.size(); ++l)
        if (!g.lanes[l].points.empty()) {
            spots.push_back(spot_on(g, int(l), from));
            nearest = std::min(nearest, spots.back().dist);
        }
    if (spots.empty()) return {};
    const engine::Vec3 h = flat(heading);
    const float h_len = glm::length(h);
    const Spot* any = nullptr;
    for (const Spot& s : spots)
        if (!any || s.dist < any->dist) any = &s;
    std::vector<engine::Vec3> route;
    if (h_len <= 0.0f)
        return route_to_ends(g, *any, ends, route) < kNone ? route : std::vector<engine::Vec3>{};
    // Each lane of the road the vehicle is on, charged for the turn onto it: nothing for the lane running
    // its way, the whole turn round for the one against it, half for one across its bonnet.
    float best = kNone;
    std::vector<engine::Vec3> candidate;
    for (const Spot& s : spots) {
        if (s.dist > nearest + kSameRoadMetres) continue;
        const float c = std::clamp(glm::dot(s.dir, h) / h_len, -1.0f, 1.0f);
        const float cost = route_to_ends(g, s, ends, candidate);
        if (cost == kNone) continue;
        const float charged = cost + turn_cost * (1.0f - c) * 0.5f;
        if (charged < best) {
            best = charged;
            route.swap(candidate);
        }
    }
    return route;
}

} // namespace

std::vector<engine::Vec3> shortest_route(const LaneGraph& g, const engine::Vec3& from,
                                         const engine::Vec3& to) {
    return plan(g, from, engine::Vec3(0.0f), to, 0.0f);
}

std::vector<engine::Vec3> shortest_route(const LaneGraph& g, const engine::Vec3& from,
                                         const engine::Vec3& heading, const engine::Vec3& to,
                                         float turn_cost) {
    return plan(g, from, heading, to, turn_cost);
}

} // namespace kit
