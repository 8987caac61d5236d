// The story missions' plan on the city's road grid. Every mission starts from a street that the level's start
// point reaches without crossing another mission's start trigger.
#include "scenes/StoryLayout.h"

#include "scenes/CityLayout.h"

#include <cmath>
#include <limits>

namespace scenes {

using engine::Vec3;

namespace {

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
        float t = len > 0.0f ? engine::clamp(glm::dot(flat(p) - a, b - a) / (len * len), 0.0f, 1.0f) : 0.0f;
        float d = glm::length(flat(p) - (a + (b - a) * t));
        if (d < best) {
            best = d;
            at = s + t * len;
        }
        s += len;
    }
    return at;
}

StoryLayout make_story() {
    StoryLayout L;
    // The level's start point on the street x = -40, and the crossing it reaches first.
    const Vec3 start(-40, 0, -62), first_crossing(-40, 0, -40);
    auto mission = [&](int k, const char* title, const char* intro, std::vector<Vec3> approach,
                       std::vector<Vec3> route) {
        StoryMission& m = L.missions[static_cast<std::size_t>(k - 1)];
        m.number = k;
        m.title = title;
        m.intro = intro;
        approach.insert(approach.begin(), {start, first_crossing});
        m.approach = lane_route(approach);
        m.route = lane_route(route);
        m.trigger = m.approach.back();
        m.yaw = engine::yaw_of(m.route[1] - m.route[0]);
    };
    mission(1, "Mission 1: Against the clock",
            "Race to the chequered ring before the 40-second countdown runs out.",
            {{40, 0, -40}, {120, 0, -40}, {160, 0, -40}}, {{160, 0, -40}, {200, 0, -40}, {200, 0, 110}});
    mission(
        2, "Mission 2: Helicopter chase",
        "Follow the helicopter through the streets, never more than 250 m behind, and drive into the ring "
        "where it lands.",
        {{40, 0, -40}, {40, 0, 40}, {40, 0, 80}},
        {{40, 0, 80}, {40, 0, 120}, {40, 0, 200}, {-40, 0, 200}, {-40, 0, 120}, {-80, 0, 120}});
    mission(3, "Mission 3: Checkpoint run",
            "Drive through the eight glowing checkpoints in order; each one you reach lights the next.",
            {{40, 0, -40}, {120, 0, -40}, {120, 0, -80}},
            {{120, 0, -80}, {120, 0, -120}, {-40, 0, -120}, {-40, 0, -40}, {-40, 0, 0}});
    mission(4, "Mission 4: Stop the getaway",
            "Stay close behind the getaway car until the arrest bar is full, then follow it into the arrest "
            "ring where it pulls over.",
            {{40, 0, -40}, {40, 0, 40}, {80, 0, 40}},
            {{80, 0, 40}, {120, 0, 40}, {120, 0, 120}, {40, 0, 120}, {40, 0, 40}, {80, 0, 40}});
    mission(5, "Mission 5: Tow job",
            "Tow the broken-down car to the yard at the end of the route; the checkpoints save where you "
            "restart.",
            {{40, 0, -40}, {40, 0, -120}, {40, 0, -160}},
            {{40, 0, -160}, {40, 0, -200}, {-40, 0, -200}, {-40, 0, -150}});
    mission(6, "Mission 6: Drum delivery",
            "Carry the drums through the rain to the finish ring the arrow points at.",
            {{40, 0, -40}, {40, 0, 40}, {0, 0, 40}},
            {{0, 0, 40}, {-40, 0, 40}, {-40, 0, -40}, {-120, 0, -40}, {-160, 0, -40}});

    L.finish1 = L.mission(1).route.back();

    // Out over the north edge and away to the west, far enough that a player who stays put loses it.
    L.heli_route = {{40, 0, 80}, {40, 0, 120}, {40, 0, 200}, {-200, 0, 200}, {-200, 0, 130}};
    L.heli_pad = {-228, 0, 128}; // the open ground west of the last street
    L.finish2 = L.mission(2).route.back();

    const std::vector<Vec3>& r3 = L.mission(3).route;
    const float len3 = polyline_length(r3);
    for (int i = 0; i < 8; ++i)
        L.chain.push_back(point_along(r3, 30.0f + (len3 - 34.0f) * float(i) / 7.0f));

    L.getaway_loop = L.mission(4).route;
    L.getaway_start = 32.0f;
    L.getaway_stop = arc_length_at(L.getaway_loop, {37, 0, 66});
    Vec3 h;
    L.final4 = point_along(L.getaway_loop, L.getaway_stop - 12.0f, &h);
    L.final4_yaw = engine::yaw_of(h);
    L.checkpoints4 = {Vec3(123, 0, 80), Vec3(80, 0, 123)};
    L.checkpoints4_yaw = {0.0f, 270.0f};

    L.checkpoints5 = {Vec3(0, 0, -197), Vec3(-37, 0, -185)};
    L.checkpoints5_yaw = {270.0f, 0.0f};
    L.delivery5 = L.mission(5).route.back();
    L.finish6 = L.mission(6).route.back();

    // Cash on every other street, a third of the way along its right-hand lane.
    const CityLayout& city = city_layout();
    for (std::size_t r = 1; r < city.road_segments.size(); r += 2) {
        const auto& seg = city.road_segments[r];
        Vec3 d = glm::normalize(seg.b - seg.a);
        Vec3 right(d.z, 0.0f, -d.x);
        L.cash.push_back(seg.a + (seg.b - seg.a) * 0.3f + right * city.lane_offset + Vec3(0, 1.0f, 0));
    }
    return L;
}

} // namespace

std::vector<Vec3> lane_route(const std::vector<Vec3>& p) {
    std::vector<Vec3> out;
    if (p.size() < 2) return p;
    const float offset = city_layout().lane_offset;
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

const StoryLayout& story_layout() {
    static const StoryLayout layout = make_story();
    return layout;
}

} // namespace scenes
