// The city plan on the game's grid and on larger grids: the lanes grow with the grid and stay connected,
// buildings keep off the roads, and the start, harbour and job sites stay where the game has them.
#include "scenes/CityLayout.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "kit/RoadTraffic.h"
#include "scenes/CityLevel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// A building's footprint overlaps a road's strip (both axis-aligned).
bool overlaps_road(const scenes::Box& b, const kit::MapSegment& r) {
    float rx0 = std::min(r.a.x, r.b.x) - r.width * 0.5f, rx1 = std::max(r.a.x, r.b.x) + r.width * 0.5f;
    float rz0 = std::min(r.a.z, r.b.z) - r.width * 0.5f, rz1 = std::max(r.a.z, r.b.z) + r.width * 0.5f;
    float bx0 = b.centre.x - b.size.x * 0.5f, bx1 = b.centre.x + b.size.x * 0.5f;
    float bz0 = b.centre.z - b.size.z * 0.5f, bz1 = b.centre.z + b.size.z * 0.5f;
    return bx0 < rx1 && rx0 < bx1 && bz0 < rz1 && rz0 < bz1;
}

float lane_length(const kit::LaneGraph& g) {
    float total = 0.0f;
    for (const kit::Lane& l : g.lanes)
        for (std::size_t i = 1; i < l.points.size(); ++i)
            total += glm::length(l.points[i] - l.points[i - 1]);
    return total;
}

} // namespace

TEST(CityLayoutTest, DefaultIsTheGamesSixBySixGrid) {
    const scenes::CityLayout& c = scenes::city_layout();
    EXPECT_EQ(c.grid_x, (std::vector<float>{-200, -120, -40, 40, 120, 200}));
    EXPECT_EQ(c.grid_z, c.grid_x);
    EXPECT_EQ(c.road_segments.size(), 60u);
    EXPECT_EQ(c.lanes.lanes.size(), 120u);
}

class CityLayoutGrid : public ::testing::TestWithParam<int> {};

TEST_P(CityLayoutGrid, LanesGrowWithTheGridAndBuildingsKeepOffTheRoads) {
    const int n = GetParam();
    scenes::CityLayout c = scenes::make_city_layout(n);
    const scenes::CityLayout& game = scenes::city_layout();
    ASSERT_EQ(c.grid_x.size(), std::size_t(n));
    ASSERT_EQ(c.grid_z.size(), std::size_t(n));
    const std::size_t roads = 2u * std::size_t(n) * std::size_t(n - 1);
    EXPECT_EQ(c.road_segments.size(), roads);
    EXPECT_EQ(c.lanes.lanes.size(), 2 * roads);
    // Traffic spots lie along the lanes: their total length grows with the number of roads.
    EXPECT_NEAR(lane_length(c.lanes) / float(roads),
                lane_length(game.lanes) / float(game.road_segments.size()), 0.01f);

    const float x0 = c.ground.centre.x - c.ground.size.x * 0.5f,
                x1 = c.ground.centre.x + c.ground.size.x * 0.5f;
    const float z0 = c.ground.centre.z - c.ground.size.z * 0.5f,
                z1 = c.ground.centre.z + c.ground.size.z * 0.5f;
    for (const kit::Lane& l : c.lanes.lanes) {
        EXPECT_FALSE(l.next.empty()); // every lane leads on: traffic never runs into a dead end
        for (const Vec3& p : l.points) {
            EXPECT_TRUE(p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1) << p.x << " " << p.z;
        }
    }
    for (const scenes::Box& b : c.buildings)
        for (const kit::MapSegment& r : c.road_segments)
            ASSERT_FALSE(overlaps_road(b, r)) << b.centre.x << " " << b.centre.z;

    // The game's places do not move.
    EXPECT_EQ(c.start_position, game.start_position);
    ASSERT_EQ(c.sites.size(), game.sites.size());
    for (std::size_t i = 0; i < c.sites.size(); ++i)
        EXPECT_EQ(c.sites[i].approach, game.sites[i].approach);
    EXPECT_EQ(c.seabed.centre.z, game.seabed.centre.z);
    EXPECT_GE(c.ground.size.x, game.ground.size.x);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CityLayoutGrid, ::testing::Values(6, 7, 12));

TEST(CityLayoutTest, LargerCityBuildsAndFillsItsTraffic) {
    const scenes::CityLayout big = scenes::make_city_layout(10);
    Runtime rt(5);
    rt.register_scene(1, "BigCity", [&big](Scene& s) { scenes::build_city(s, big); });
    rt.load_scene(1);
    rt.frame(1.0f / 60.0f);
    ui::find_control("Car1")->press();
    auto* traffic = rt.find_object_of_type<kit::RoadTraffic>();
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->graph.lanes.size(), big.lanes.lanes.size());
    EXPECT_NE(rt.find_any("Building_" + std::to_string(big.buildings.size() - 1)), nullptr);
    rt.run_frames(120, 1.0f / 60.0f);
    EXPECT_EQ(traffic->ai_vehicle_count(), 50);
}
