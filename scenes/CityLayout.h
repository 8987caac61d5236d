// The city's plan as plain data: the road grid and its traffic lanes, building lots, the harbour, diamond
// spots and the job sites. The level builder turns it into objects; tests and bots read it directly.
#pragma once

#include "engine/core/Math.h"
#include "kit/Minimap.h"
#include "kit/RoadTraffic.h"
#include "scenes/District.h"

#include <string>
#include <vector>

namespace scenes {

struct Box {
    engine::Vec3 centre;
    engine::Vec3 size;
};

// What fills a block between four roads.
enum class BlockKind { Buildings, Park, Lot, Offices };
struct Block {
    Box area; // the block inside its roads' edges (pavements included), on the ground
    BlockKind kind = BlockKind::Buildings;
};

struct FireSpot {
    std::string name;      // the name the fire rules know it by
    engine::Vec3 position; // centre of its collider, on the ground
    engine::Vec3 size;     // collider size
    float yaw = 0.0f;
};

struct JobSite {
    int index = 0;
    engine::Vec3 centre;   // where the site's light stands
    engine::Vec3 approach; // a spot on the road to drive to
    std::vector<FireSpot> fires;
};

// A lane's centre from its road's centre, in metres.
inline constexpr float kLaneOffset = 3.0f;

struct CityLayout {
    // Road grid: lines at these x (running along z) and z (running along x).
    std::vector<float> grid_x, grid_z;
    float road_width = 12.0f;
    float lane_offset = kLaneOffset; // lane centre from the road centre
    kit::LaneGraph lanes;
    std::vector<kit::MapSegment> road_segments;
    std::vector<Box> buildings;
    std::vector<Block> blocks;
    Box ground;
    Box seabed;
    std::vector<Box> water_volumes;
    std::vector<Box> walls;                  // the far walls at the end of the ground, unseen
    std::vector<Box> barriers;               // the city's edge on land: barriers a vehicle cannot drive past
    std::vector<kit::MapSegment> edge_lines; // the barriers as the minimap draws them
    Box harbour_water;                       // the harbour's water, as the minimap draws it
    std::vector<engine::Vec3> diamonds;
    std::vector<JobSite> sites; // index 0..4, site k is FireMission_k (from data/scenes/sites.json)
    engine::Vec3 start_position;
    float start_yaw = 0.0f;
    engine::Vec3 garage_position;

    // The road lane point nearest to p (for bots).
    engine::Vec3 nearest_lane_point(const engine::Vec3& p) const;
};

// Road grid lines along each axis in the game's city.
constexpr int kStandardGridLines = 6;

// The city on a grid of grid_lines x grid_lines roads (at least the standard 6; larger grids add blocks of
// buildings and lanes around the same centre, harbour and job sites), the same on every run.
// A district's plan turns or mirrors the park, the lots, the offices and the job sites round the centre (the
// harbour stays where it is); its diamonds lie on every other street from `diamond_offset`. The start stands
// at (start_x, start_z) facing north, the garage's fire station beside it. The job sites are the content's
// (see scenes/Content.h).
CityLayout make_city_layout(int grid_lines = kStandardGridLines, const Plan& plan = {},
                            int diamond_offset = 0, float start_x = -37.0f, float start_z = -62.0f);
// The same without the job sites: the grid, buildings, lanes, harbour and diamonds alone.
CityLayout make_city_grid(int grid_lines = kStandardGridLines, const Plan& plan = {}, int diamond_offset = 0,
                          float start_x = -37.0f, float start_z = -62.0f);

// The city of the current district, made once per district.
const CityLayout& city_layout();
// The city of a given district (0..4).
const CityLayout& city_layout(int level);

} // namespace scenes
