// The city plan: a road grid of 80 m blocks (6 x 6 lines in the game) with two-lane streets, a harbour on
// the south side and the five job sites of data/scenes/sites.json. Larger grids grow east, west and north
// around the same centre, so the start, the harbour and the job sites stay where they are. Building heights
// come from a fixed hash of the block's place so the city is the same on every run.
#include "scenes/CityLayout.h"

#include "scenes/Content.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace scenes {

using engine::Vec3;

namespace {

float hash01(int a, int b) {
    unsigned h = static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h % 10000u) / 10000.0f;
}

constexpr float kBlock = 80.0f;  // grid spacing
constexpr float kWest = -200.0f; // the game's westmost and southmost grid line
constexpr float kMargin = 60.0f; // ground beyond the outer roads

// A block's column (or row) counted from the game's south-west block (negative west of it), from the
// coordinates of its south-west corner.
int block_index(float x0) {
    return int(std::lround((x0 - kWest) / kBlock));
}

// Blocks (column i along x, row j along z) kept free of ordinary buildings: the park, the lots and the
// garage's yard.
bool reserved_block(int i, int j) {
    return (i == 3 && j == 3) || (i == 1 && j == 3) || (i == 0 && j == 1) || (i == 3 && j == 1);
}

// The block of the standard grid that a district's plan moved to (i, j): the plan is undone on its centre.
std::pair<int, int> planned_block(int i, int j, const Plan& plan) {
    const Vec3 centre(kWest + kBlock * (float(i) + 0.5f), 0.0f, kWest + kBlock * (float(j) + 0.5f));
    const Vec3 from = plan.inverse().apply(centre);
    return {int(std::lround((from.x - kWest) / kBlock - 0.5f)),
            int(std::lround((from.z - kWest) / kBlock - 0.5f))};
}

void build_lanes(CityLayout& c) {
    const float inset = c.road_width * 0.5f + 1.0f; // lanes stop short of the crossing
    std::map<std::pair<int, int>, std::vector<int>> starting_at, ending_at;
    auto key = [](Vec3 p) { return std::make_pair(int(std::lround(p.x)), int(std::lround(p.z))); };
    auto add_road = [&](Vec3 a, Vec3 b) {
        kit::Road road;
        for (int dir = 0; dir < 2; ++dir) {
            Vec3 from = dir == 0 ? a : b, to = dir == 0 ? b : a;
            Vec3 d = glm::normalize(to - from);
            Vec3 right(d.z, 0.0f, -d.x);
            kit::Lane lane;
            Vec3 p0 = from + d * inset + right * c.lane_offset;
            Vec3 p1 = to - d * inset + right * c.lane_offset;
            int steps = std::max(1, int(glm::length(p1 - p0) / 20.0f));
            for (int s = 0; s <= steps; ++s)
                lane.points.push_back(p0 + (p1 - p0) * (float(s) / float(steps)));
            lane.speed_limit_kmh = 45.0f;
            int id = int(c.lanes.lanes.size());
            c.lanes.lanes.push_back(lane);
            road.lanes.push_back(id);
            starting_at[key(from)].push_back(id);
            ending_at[key(to)].push_back(id);
        }
        c.lanes.roads.push_back(road);
        c.road_segments.push_back({a, b, c.road_width});
    };
    for (float z : c.grid_z)
        for (std::size_t i = 0; i + 1 < c.grid_x.size(); ++i)
            add_road({c.grid_x[i], 0, z}, {c.grid_x[i + 1], 0, z});
    for (float x : c.grid_x)
        for (std::size_t j = 0; j + 1 < c.grid_z.size(); ++j)
            add_road({x, 0, c.grid_z[j]}, {x, 0, c.grid_z[j + 1]});
    // At each crossing a lane may continue into any lane leaving it, except straight back the way it came.
    for (auto& [node, incoming] : ending_at) {
        for (int in : incoming) {
            const kit::Lane& li = c.lanes.lanes[in];
            Vec3 din = glm::normalize(li.points.back() - li.points.front());
            for (int out : starting_at[node]) {
                const kit::Lane& lo = c.lanes.lanes[out];
                Vec3 dout = glm::normalize(lo.points.back() - lo.points.front());
                if (glm::dot(din, dout) < -0.9f) continue;
                c.lanes.lanes[in].next.push_back(out);
            }
        }
    }
}

BlockKind reserved_kind_at(int i, int j) {
    if (i == 1 && j == 3) return BlockKind::Park;
    if (i == 3 && j == 3) return BlockKind::Offices;
    return BlockKind::Lot;
}

// One building on a lot, its height rising towards the city centre.
void add_building(CityLayout& c, float x0, float x1, float z0, float z1, int seed_a, int seed_b) {
    const float r = hash01(seed_a, seed_b), r2 = hash01(seed_b + 7, seed_a + 3);
    const float mid_x = (x0 + x1) * 0.5f, mid_z = (z0 + z1) * 0.5f;
    const float downtown = 1.0f - std::min(std::sqrt(mid_x * mid_x + mid_z * mid_z) / 320.0f, 1.0f) * 0.6f;
    const float h = 8.0f + 42.0f * r * r * downtown + 5.0f * r2;
    c.buildings.push_back({{mid_x, h * 0.5f, mid_z}, {x1 - x0, h, z1 - z0}});
}

void build_blocks(CityLayout& c, const Plan& plan) {
    const float margin = c.road_width * 0.5f + 4.0f; // road half-width and a pavement
    for (std::size_t i = 0; i + 1 < c.grid_x.size(); ++i)
        for (std::size_t j = 0; j + 1 < c.grid_z.size(); ++j) {
            int col = block_index(c.grid_x[i]), row = block_index(c.grid_z[j]);
            const float half = c.road_width * 0.5f;
            Box area{
                {(c.grid_x[i] + c.grid_x[i + 1]) * 0.5f, 0.0f, (c.grid_z[j] + c.grid_z[j + 1]) * 0.5f},
                {c.grid_x[i + 1] - c.grid_x[i] - 2 * half, 0.0f, c.grid_z[j + 1] - c.grid_z[j] - 2 * half}};
            const auto [pc, pr] = planned_block(col, row, plan);
            if (reserved_block(pc, pr)) {
                c.blocks.push_back({area, reserved_kind_at(pc, pr)});
                continue;
            }
            c.blocks.push_back({area, BlockKind::Buildings});
            float x0 = c.grid_x[i] + margin, x1 = c.grid_x[i + 1] - margin;
            float z0 = c.grid_z[j] + margin, z1 = c.grid_z[j + 1] - margin;
            // Four lots split off-centre by courtyards, so buildings differ in width and depth.
            const float gap = 7.0f;
            const float sx = x0 + (x1 - x0) * (0.36f + 0.28f * hash01(col + 11, row + 5));
            const float sz = z0 + (z1 - z0) * (0.36f + 0.28f * hash01(row + 13, col + 17));
            const float xs[2][2] = {{x0, sx - gap * 0.5f}, {sx + gap * 0.5f, x1}};
            const float zs[2][2] = {{z0, sz - gap * 0.5f}, {sz + gap * 0.5f, z1}};
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    float lx0 = xs[a][0], lx1 = xs[a][1], lz0 = zs[b][0], lz1 = zs[b][1];
                    int sa = col * 2 + a, sb = row * 2 + b;
                    // Some lots hold two narrower buildings side by side along the street.
                    if (hash01(sa + 31, sb + 37) < 0.4f) {
                        if (lx1 - lx0 > lz1 - lz0) {
                            float m = (lx0 + lx1) * 0.5f;
                            add_building(c, lx0, m - 0.5f, lz0, lz1, sa, sb);
                            add_building(c, m + 0.5f, lx1, lz0, lz1, sa + 101, sb);
                        } else {
                            float m = (lz0 + lz1) * 0.5f;
                            add_building(c, lx0, lx1, lz0, m - 0.5f, sa, sb);
                            add_building(c, lx0, lx1, m + 0.5f, lz1, sa, sb + 101);
                        }
                    } else {
                        add_building(c, lx0, lx1, lz0, lz1, sa, sb);
                    }
                }
        }
}

} // namespace

// The job sites 1 to 4 moved by the plan; the boat of site 0 stays in the harbour.
void plan_sites(CityLayout& c, const Plan& plan) {
    if (plan.identity()) return;
    for (JobSite& site : c.sites) {
        if (site.index == 0) continue;
        site.centre = plan.apply(site.centre);
        site.approach = plan.apply(site.approach);
        for (FireSpot& f : site.fires) {
            f.position = plan.apply(f.position);
            f.yaw = plan.yaw(f.yaw);
            // A fire's box turns with it: a quarter turn swaps its width and depth.
            if (plan.a == 0) std::swap(f.size.x, f.size.z);
        }
    }
}

CityLayout make_city_layout(int grid_lines, const Plan& plan, int diamond_offset, float start_x,
                            float start_z) {
    CityLayout c = make_city_grid(grid_lines, plan, diamond_offset, start_x, start_z);
    c.sites = content().sites.calls;
    plan_sites(c, plan);
    return c;
}

CityLayout make_city_grid(int grid_lines, const Plan& plan, int diamond_offset, float start_x,
                          float start_z) {
    grid_lines = std::max(grid_lines, kStandardGridLines); // the job sites lie inside the standard grid
    CityLayout c;
    // x: the extra lines split between west and east (odd extras go east); z: the harbour stays south.
    const int west_extra = (grid_lines - kStandardGridLines) / 2;
    for (int k = 0; k < grid_lines; ++k) {
        c.grid_x.push_back(kWest + kBlock * float(k - west_extra));
        c.grid_z.push_back(kWest + kBlock * float(k));
    }
    build_lanes(c);
    build_blocks(c, plan);
    const float quay = -215.0f, sea = -310.0f;
    const float west = c.grid_x.front() - kMargin, east = c.grid_x.back() + kMargin;
    const float north = c.grid_z.back() + kMargin;
    const float mid_x = (west + east) * 0.5f, width = east - west;
    c.ground = {{mid_x, -0.5f, (north + quay) * 0.5f}, {width, 1, north - quay}};
    c.seabed = {{mid_x, -9.0f, (quay + sea) * 0.5f}, {width, 1, quay - sea}};
    c.water_volumes.push_back({{mid_x, -4.3f, (quay + sea) * 0.5f - 0.5f}, {width, 8, quay - sea - 1}});
    c.walls = {{{mid_x, 3, north + 1}, {width + 4, 8, 2}},
               {{east + 1, 3, (north + sea) * 0.5f}, {2, 8, north - sea}},
               {{west - 1, 3, (north + sea) * 0.5f}, {2, 8, north - sea}},
               {{mid_x, -3, sea - 1}, {width + 4, 14, 2}}};
    // The city's edge: past the outer streets' pavements and the open ground beside them (where the second
    // dispatcher's skips stand north of the last street), barriers on the west, north and east; the harbour's
    // water on the south.
    constexpr float kEdge = 26.0f;
    const float bw = c.grid_x.front() - kEdge, be = c.grid_x.back() + kEdge, bn = c.grid_z.back() + kEdge;
    c.barriers = {{{(bw + be) * 0.5f, 0.8f, bn}, {be - bw + 1.2f, 1.6f, 1.2f}},
                  {{bw, 0.8f, (bn + quay) * 0.5f}, {1.2f, 1.6f, bn - quay}},
                  {{be, 0.8f, (bn + quay) * 0.5f}, {1.2f, 1.6f, bn - quay}}};
    c.edge_lines = {{{bw, 0, quay}, {bw, 0, bn}, 3.0f},
                    {{bw, 0, bn}, {be, 0, bn}, 3.0f},
                    {{be, 0, bn}, {be, 0, quay}, 3.0f}};
    c.harbour_water = c.seabed;
    // Diamonds on the centre line of every other street, at mid-block.
    for (std::size_t r = static_cast<std::size_t>(diamond_offset & 1); r < c.road_segments.size(); r += 2) {
        Vec3 mid = (c.road_segments[r].a + c.road_segments[r].b) * 0.5f;
        c.diamonds.push_back(mid + Vec3(0, 1.0f, 0));
    }
    // The start faces north up the street x = -40, into the city: a long first straight with no mission ring
    // on it, the fire station on its left.
    c.start_position = {start_x, 2.1f, start_z}; // just above the fire engine's resting height, the tallest
    c.start_yaw = 0.0f;
    c.garage_position = {start_x - 15.0f, 0, start_z};
    return c;
}

Vec3 CityLayout::nearest_lane_point(const Vec3& p) const {
    Vec3 best = p;
    float best_d = std::numeric_limits<float>::max();
    for (const kit::Lane& l : lanes.lanes)
        for (const Vec3& q : l.points) {
            float d = glm::length(q - p);
            if (d < best_d) {
                best_d = d;
                best = q;
            }
        }
    return best;
}

const CityLayout& city_layout(int level) {
    static std::array<std::unique_ptr<CityLayout>, kDistrictCount> made;
    if (level < 0 || level >= kDistrictCount) level = 0;
    auto& slot = made[static_cast<std::size_t>(level)];
    if (!slot) {
        if (level == 0) {
            slot = std::make_unique<CityLayout>(make_city_layout());
        } else {
            const DistrictStyle& d = district(level);
            slot = std::make_unique<CityLayout>(
                make_city_layout(kStandardGridLines, d.plan, d.diamond_offset, d.start_x, d.start_z));
        }
    }
    return *slot;
}

const CityLayout& city_layout() {
    return city_layout(current_district());
}

} // namespace scenes
