// The static city under "Map_City": ground, roads, buildings, the walls round it, the harbour and the sun.
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "scenes/CityParts.h"

#include <cmath>
#include <string>

namespace scenes {

using namespace engine;

void build_ground(CityBuild& b) {
    GameObject& map = b.scene.create("Map_City");
    b.map = &map;
    make_box(b.scene, "Ground", b.layout.ground.centre, b.layout.ground.size, b.pal.ground, true,
             &map.transform());
}

void build_roads(CityBuild& b) {
    const CityLayout& L = b.layout;
    for (std::size_t i = 0; i < L.road_segments.size(); ++i) {
        const kit::MapSegment& r = L.road_segments[i];
        Vec3 mid = (r.a + r.b) * 0.5f;
        Vec3 d = r.b - r.a;
        Vec3 size = std::fabs(d.x) > std::fabs(d.z) ? Vec3(std::fabs(d.x) + r.width, 0.02f, r.width)
                                                    : Vec3(r.width, 0.02f, std::fabs(d.z) + r.width);
        make_box(b.scene, "Road_" + std::to_string(i), mid + Vec3(0, 0.01f, 0), size, b.pal.road, false,
                 &b.map->transform());
    }
}

void build_buildings(CityBuild& b) {
    const CityLayout& L = b.layout;
    for (std::size_t i = 0; i < L.buildings.size(); ++i)
        make_box(b.scene, "Building_" + std::to_string(i), L.buildings[i].centre, L.buildings[i].size,
                 i % 3 == 0 ? b.pal.glass : b.pal.building, true, &b.map->transform());
}

void build_bounds(CityBuild& b) {
    const CityLayout& L = b.layout;
    for (std::size_t i = 0; i < L.walls.size(); ++i) {
        GameObject& w = make_box(b.scene, "Wall_" + std::to_string(i), L.walls[i].centre, L.walls[i].size,
                                 b.pal.dark, true, &b.map->transform());
        w.get_component<Shape>()->visible = false;
    }
}

void build_harbour(CityBuild& b) {
    const CityLayout& L = b.layout;
    make_box(b.scene, "Seabed", L.seabed.centre, L.seabed.size, b.pal.dark, true, &b.map->transform());
    Vec3 water_top(L.seabed.centre.x, -0.6f, L.seabed.centre.z);
    make_box(b.scene, "Harbour_Water", water_top, {L.seabed.size.x, 0.02f, L.seabed.size.z}, b.pal.water,
             false, &b.map->transform());
}

void build_sun(CityBuild& b) {
    GameObject& sun = b.scene.create("Sun");
    sun.transform().set_euler_angles({50, 30, 0});
    auto& light = sun.add_component<Light>();
    light.type = Light::Type::Directional;
    light.intensity = 1.0f;
}

void build_start_points(CityBuild& b) {
    const CityLayout& L = b.layout;
    GameObject& respawn = b.scene.create("ResetandRespwan_Point");
    respawn.transform().set_position(L.start_position + Vec3(0, 0.3f, 0));
    respawn.transform().set_euler_angles({0, L.start_yaw, 0});
    GameObject& start = b.scene.create("startPoint");
    start.transform().set_position(L.start_position);
    start.transform().set_euler_angles({0, L.start_yaw, 0});
    b.respawn = &respawn;
    b.start = &start;
}

} // namespace scenes
