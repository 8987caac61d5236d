// The story missions' plan on the city's road grid. Every mission starts from a street that the level's start
// point reaches without crossing another mission's start trigger.
#include "scenes/StoryLayout.h"

#include "kit/LaneRoute.h"
#include "scenes/CityLayout.h"
#include "scenes/Content.h"

#include <cmath>
#include <limits>

namespace scenes {

using engine::Vec3;

namespace {

// Since the turns are right angles, this is also how far before and after a corner its arc begins
// and ends.
constexpr float kCornerRadius = 9.0f;

Vec3 flat(Vec3 v) {
    return Vec3(v.x, 0.0f, v.z);
}

// Arc length along the line of the point on it nearest to p.
float arc_length_at(const std::vector<Vec3>& line, const Vec3& p) {
    float best = std::numeric_limits<float>::max(), at = 0.0f, s = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Vec3 a = flat(line[i]), b = flat(line[i + 1]);
        float len = glm::length(b - a);
        // Projects p onto the segment and holds it between the ends; a segment of no length uses
        // its start point instead of dividing by zero.
        float t = len > 0.0f ? engine::clamp(glm::dot(flat(p) - a, b - a) / (len * len), 0.0f, 1.0f) : 0.0f;
        float d = glm::length(flat(p) - (a + (b - a) * t));
        // Strictly nearer, so the earlier of two equal spots wins: at the seam of a closed loop
        // the answer is 0, not the full length.
        if (d < best) {
            best = d;
            at = s + t * len;
        }
        s += len;
    }
    return at;
}

// A list of road points with at least `least` entries.
std::vector<Vec3> road_points(const engine::data::Node& n, std::size_t least) {
    std::vector<Vec3> points = n.vec3_list();
    if (points.size() < least) n.fail("needs at least " + std::to_string(least) + " points");
    return points;
}

// A pose: {"at": [x, y, z], "yaw": degrees}.
void read_pose(const engine::data::Node& n, Vec3& at, float& yaw) {
    n.only({"at", "yaw"});
    at = n.vec3("at");
    yaw = n.number("yaw");
}

} // namespace

StoryLayout read_story_layout(const engine::data::Node& root) {
    // The grid alone: the whole city's layout reads the content this is part of.
    return read_story_layout(root, Plan{}, make_city_grid());
}

StoryLayout read_story_layout(const engine::data::Node& root, const Plan& plan, const CityLayout& city) {
    using engine::data::Node;
    root.only({"start", "first_crossing", "restart_behind_ring", "missions"});
    StoryLayout L;
    // A district lays the missions out again through its plan: every spot is turned or mirrored round the
    // centre, and the way from the district's start to each ring is found along the lanes.
    auto P = [&](Vec3 p) { return plan.apply(p); };
    auto Ps = [&](std::vector<Vec3> v) {
        for (Vec3& p : v)
            p = P(p);
        return v;
    };
    // The level's start point and the crossing it reaches first.
    const Vec3 start = root.vec3("start"), first_crossing = root.vec3("first_crossing");
    L.restart_behind_ring = root.number("restart_behind_ring");
    Node list = root["missions"];
    if (list.size() != L.missions.size()) list.fail("the city has exactly 6 story missions, numbered 1 to 6");
    std::array<Node, 6> nodes = {list.at(0), list.at(1), list.at(2), list.at(3), list.at(4), list.at(5)};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        n.only({"number", "title", "intro", "approach", "route", "heli_route", "heli_pad", "checkpoints",
                "first_checkpoint_at", "last_checkpoint_before_end", "getaway_start", "getaway_stop_near",
                "arrest_ring_behind_stop", "reset_between_checkpoints"});
        StoryMission& m = L.missions[i];
        m.number = n.integer("number");
        if (m.number != static_cast<int>(i) + 1) n["number"].fail("missions are listed in order, 1 to 6");
        m.title = n.string("title");
        m.intro = n.string("intro");
        std::vector<Vec3> approach = road_points(n["approach"], 1);
        m.route = lane_route(Ps(road_points(n["route"], 2)));
        if (plan.identity()) {
            approach.insert(approach.begin(), {start, first_crossing});
            m.approach = lane_route(approach);
            m.trigger = m.approach.back();
        } else {
            // The ring sits on the lane that leads into the mission's first street.
            std::vector<Vec3> into = Ps(approach);
            if (into.size() < 2) into.insert(into.begin(), P(first_crossing));
            m.trigger = lane_route(into).back();
            m.approach = kit::shortest_route(city.lanes, city.start_position, m.trigger);
            if (m.approach.empty() || glm::length(flat(m.approach.back() - m.trigger)) > 0.5f)
                m.approach.push_back(m.trigger);
        }
        m.yaw = engine::yaw_of(m.route[1] - m.route[0]);
    }

    const Node& m2 = nodes[1];
    L.heli_route = Ps(road_points(m2["heli_route"], 2));
    L.heli_pad = P(m2.vec3("heli_pad"));
    // A plan that turns its open ground into the harbour lands the helicopter on the quay instead; it always
    // lands inside the city's edge barriers.
    L.heli_pad.z = engine::clamp(L.heli_pad.z, -209.0f, 216.0f);
    L.heli_pad.x = engine::clamp(L.heli_pad.x, -216.0f, 216.0f);

    const Node& m3 = nodes[2];
    const int count = m3.integer("checkpoints");
    if (count < 2) m3["checkpoints"].fail("the run needs at least 2 checkpoints");
    const float first = m3.number("first_checkpoint_at"), end_gap = m3.number("last_checkpoint_before_end");
    const std::vector<Vec3>& r3 = L.mission(3).route;
    const float len3 = polyline_length(r3);
    for (int i = 0; i < count; ++i)
        L.chain.push_back(point_along(r3, first + (len3 - (first + end_gap)) * float(i) / float(count - 1)));

    const Node& m4 = nodes[3];
    L.getaway_loop = L.mission(4).route;
    L.getaway_start = m4.number("getaway_start");
    L.getaway_stop = arc_length_at(L.getaway_loop, P(m4.vec3("getaway_stop_near")));
    Vec3 h;
    L.final4 = point_along(L.getaway_loop, L.getaway_stop - m4.number("arrest_ring_behind_stop"), &h);
    L.final4_yaw = engine::yaw_of(h);
    Node cps4 = m4["checkpoints"];
    if (cps4.size() != 2) cps4.fail("mission 4 has 2 checkpoints");
    for (std::size_t i = 0; i < 2; ++i)
        read_pose(cps4.at(i), L.checkpoints4[i], L.checkpoints4_yaw[i]);
    read_pose(m4["reset_between_checkpoints"], L.reset4_between, L.reset4_between_yaw);
    for (std::size_t i = 0; i < 2; ++i) {
        L.checkpoints4[i] = P(L.checkpoints4[i]);
        L.checkpoints4_yaw[i] = plan.yaw(L.checkpoints4_yaw[i]);
    }
    L.reset4_between = P(L.reset4_between);
    L.reset4_between_yaw = plan.yaw(L.reset4_between_yaw);

    Node cps5 = nodes[4]["checkpoints"];
    if (cps5.size() != 2) cps5.fail("mission 5 has 2 checkpoints");
    for (std::size_t i = 0; i < 2; ++i) {
        read_pose(cps5.at(i), L.checkpoints5[i], L.checkpoints5_yaw[i]);
        L.checkpoints5[i] = P(L.checkpoints5[i]);
        L.checkpoints5_yaw[i] = plan.yaw(L.checkpoints5_yaw[i]);
    }

    L.finish1 = L.mission(1).route.back();

    L.finish2 = L.mission(2).route.back();

    L.delivery5 = L.mission(5).route.back();
    L.finish6 = L.mission(6).route.back();

    // Cash on every other street, a third of the way along its right-hand lane.
    for (std::size_t r = 1; r < city.road_segments.size(); r += 2) {
        const auto& seg = city.road_segments[r];
        Vec3 d = glm::normalize(seg.b - seg.a);
        Vec3 right(d.z, 0.0f, -d.x);
        L.cash.push_back(seg.a + (seg.b - seg.a) * 0.3f + right * city.lane_offset + Vec3(0, 1.0f, 0));
    }
    return L;
}

std::vector<Vec3> lane_route(const std::vector<Vec3>& p) {
    std::vector<Vec3> out;
    if (p.size() < 2) return p;
    const float offset = kLaneOffset;
    std::vector<Vec3> dir, off;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        Vec3 d = glm::normalize(flat(p[i + 1] - p[i]));
        dir.push_back(d);
        off.push_back(Vec3(d.z, 0.0f, -d.x) * offset);
    }
    out.push_back(flat(p[0]) + off[0]);
    for (std::size_t j = 1; j + 1 < p.size(); ++j) {
        Vec3 d1 = dir[j - 1], d2 = dir[j];
        if (glm::dot(d1, d2) > 0.99f) {
            out.push_back(flat(p[j]) + off[j]);
            continue;
        }
        // Where the two lane lines meet, replaced by a quarter circle.
        Vec3 a = flat(p[j]) + off[j - 1], b = flat(p[j]) + off[j];
        float cross = d1.x * d2.z - d1.z * d2.x;
        float s = ((b.x - a.x) * d2.z - (b.z - a.z) * d2.x) / cross;
        Vec3 corner = a + d1 * s;
        Vec3 t1 = corner - d1 * kCornerRadius, t2 = corner + d2 * kCornerRadius;
        Vec3 centre = t1 + (t2 - corner);
        const int steps = 6;
        for (int i = 0; i <= steps; ++i) {
            float ang = glm::radians(90.0f) * float(i) / float(steps);
            out.push_back(centre + (t1 - centre) * std::cos(ang) + (t2 - centre) * std::sin(ang));
        }
    }
    out.push_back(flat(p.back()) + off.back());
    return out;
}

const StoryLayout& story_layout(int level) {
    const Content& c = content();
    if (level <= 0 || level > static_cast<int>(c.district_stories.size())) return c.story;
    return c.district_stories[static_cast<std::size_t>(level - 1)];
}

const StoryLayout& story_layout() {
    return story_layout(current_district());
}

} // namespace scenes
