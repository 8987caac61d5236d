// Dijkstra over lanes: a lane is a node, its length the cost of driving it, its links the edges.
#include "kit/LaneRoute.h"

#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace kit {

namespace {

struct Nearest {
    int lane = -1;
    int point = 0;
};

Nearest nearest(const LaneGraph& g, const engine::Vec3& p) {
    Nearest best;
    float best_d = std::numeric_limits<float>::max();
    for (std::size_t l = 0; l < g.lanes.size(); ++l)
        for (std::size_t i = 0; i < g.lanes[l].points.size(); ++i) {
            engine::Vec3 d = g.lanes[l].points[i] - p;
            d.y = 0.0f;
            const float dist = glm::dot(d, d);
            if (dist < best_d) {
                best_d = dist;
                best = {int(l), int(i)};
            }
        }
    return best;
}

float length(const Lane& lane, std::size_t from = 0) {
    float sum = 0.0f;
    for (std::size_t i = from + 1; i < lane.points.size(); ++i)
        sum += glm::length(lane.points[i] - lane.points[i - 1]);
    return sum;
}

} // namespace

std::vector<engine::Vec3> shortest_route(const LaneGraph& g, const engine::Vec3& from,
                                         const engine::Vec3& to) {
    const Nearest a = nearest(g, from), b = nearest(g, to);
    if (a.lane < 0 || b.lane < 0) return {};
    const Lane& start = g.lanes[std::size_t(a.lane)];
    std::vector<engine::Vec3> route;
    // Ahead on the same lane: no search needed.
    if (a.lane == b.lane && b.point >= a.point) {
        for (int i = a.point; i <= b.point; ++i)
            route.push_back(start.points[std::size_t(i)]);
        return route;
    }
    const std::size_t n = g.lanes.size();
    std::vector<float> dist(n, std::numeric_limits<float>::max());
    std::vector<int> prev(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    // Costs count to each lane's start; the rest of the start lane is the first step.
    const float first = length(start, std::size_t(a.point));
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
        if (lane == b.lane) break;
        const float through = d + length(g.lanes[std::size_t(lane)]);
        for (int next : g.lanes[std::size_t(lane)].next) {
            if (next < 0 || std::size_t(next) >= n || (next == a.lane && a.lane != b.lane)) continue;
            if (through < dist[std::size_t(next)]) {
                dist[std::size_t(next)] = through;
                prev[std::size_t(next)] = lane;
                open.push({through, next});
            }
        }
    }
    if (prev[std::size_t(b.lane)] < 0) return {};
    std::vector<int> chain;
    // Back from the goal to the start lane (which is also the goal when the target lies behind on it).
    int l = b.lane;
    do {
        chain.push_back(l);
        l = prev[std::size_t(l)];
    } while (l != a.lane && l >= 0);
    for (std::size_t i = std::size_t(a.point); i < start.points.size(); ++i)
        route.push_back(start.points[i]);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Lane& lane = g.lanes[std::size_t(*it)];
        const std::size_t last = *it == b.lane ? std::size_t(b.point) : lane.points.size() - 1;
        for (std::size_t i = 0; i <= last; ++i)
            route.push_back(lane.points[i]);
    }
    return route;
}

} // namespace kit
