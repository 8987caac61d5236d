// What makes each district itself: its light and sky, the city's edge (barriers on land, shown on the
// minimap with the harbour's water), the district's own landmarks (Old Town's lamps at dusk, Industrial
// Park's tanks, Hill Suburbs' slopes, the Airport's runway) and its refuelling point.
#include "engine/looks/Camera.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/camera/RunButton.h"
#include "game/gameplay/StuckHint.h"
#include "game/menu/PlayerSettings.h"
#include "game/missions/FuelPump.h"
#include "game/missions/MissionArrowTarget.h"
#include "game/missions/Mission_Manager.h"
#include "kit/Minimap.h"
#include "scenes/CityParts.h"
#include "scenes/District.h"

#include <cmath>
#include <string>

namespace scenes {

using namespace engine;

namespace {

using Kind = Shape::Kind;

const DistrictStyle& style() {
    return district(current_district());
}

// Industrial Park: rows of storage tanks on the open ground round the city, each with its ladder and
// pipe, solid to drive into.
void tanks(CityBuild& b, const MaterialRef& silver, const MaterialRef& rust) {
    Scene& s = b.scene;
    Transform& m = b.map->transform();
    const CityLayout& L = b.layout;
    const float west = L.grid_x.front() - 44.0f, east = L.grid_x.back() + 44.0f,
                north = L.grid_z.back() + 44.0f;
    int n = 0;
    auto tank = [&](Vec3 at, float r, float h) {
        GameObject& t = s.create("Tank_" + std::to_string(n++), &m);
        t.transform().set_position(at + Vec3(0, h * 0.5f, 0));
        t.add_component<Shape>(Kind::Cylinder, Vec3(r * 2, h, r * 2), n % 3 ? silver : rust);
        t.add_component<BoxCollider>(Vec3(r * 1.6f, h, r * 1.6f));
        add_part(s, t.transform(), "TankRoof", Kind::Cylinder, {0, h * 0.5f + 0.3f, 0},
                 {r * 1.7f, 0.6f, r * 1.7f}, rust);
        add_part(s, t.transform(), "TankLadder", Kind::Box, {r, 0, 0}, {0.3f, h, 0.6f}, rust);
    };
    for (float z = -160.0f; z <= 200.0f; z += 30.0f) {
        tank({west, 0, z}, 9.0f, 14.0f + 4.0f * std::fmod(std::fabs(z), 3.0f));
        tank({east, 0, z + 15.0f}, 8.0f, 12.0f + 3.0f * std::fmod(std::fabs(z), 4.0f));
    }
    for (float x = -180.0f; x <= 180.0f; x += 36.0f)
        tank({x, 0, north}, 8.5f, 16.0f);
}

// Hill Suburbs: the ground rises in slopes beyond the city's edge, terraced and green, so the city sits in
// a bowl of hills.
void hills(CityBuild& b, const MaterialRef& grass, const MaterialRef& earth) {
    Scene& s = b.scene;
    Transform& m = b.map->transform();
    const CityLayout& L = b.layout;
    const float west = L.grid_x.front() - 27.0f, east = L.grid_x.back() + 27.0f,
                north = L.grid_z.back() + 27.0f;
    const float span = L.grid_x.back() - L.grid_x.front() + 120.0f;
    // Three terraces a side, each a tilted slab rising away from the streets.
    for (int k = 0; k < 3; ++k) {
        const float d = 12.0f + 24.0f * k, lift = 3.0f + 7.0f * k, tilt = 14.0f;
        GameObject& n = make_box(s, "Hill_North_" + std::to_string(k), {0, lift, north + d}, {span, 4, 26},
                                 k % 2 ? earth : grass, true, &m);
        n.transform().set_euler_angles({-tilt, 0, 0});
        GameObject& w = make_box(s, "Hill_West_" + std::to_string(k), {west - d, lift, 0}, {26, 4, span},
                                 k % 2 ? earth : grass, true, &m);
        w.transform().set_euler_angles({0, 0, tilt});
        GameObject& e = make_box(s, "Hill_East_" + std::to_string(k), {east + d, lift, 0}, {26, 4, span},
                                 k % 2 ? earth : grass, true, &m);
        e.transform().set_euler_angles({0, 0, -tilt});
    }
}

// Airport: a runway with its markings on the open ground north of the city, a terminal, a control tower
// and parked aircraft.
void airport(CityBuild& b, const CityLooks& k) {
    Scene& s = b.scene;
    Transform& m = b.map->transform();
    const CityLayout& L = b.layout;
    const float z = L.grid_z.back() + 44.0f, len = L.grid_x.back() - L.grid_x.front() + 100.0f;
    make_box(s, "Runway", {0, 0.02f, z}, {len, 0.04f, 26.0f}, k.asphalt, false, &m);
    for (float x = -len * 0.5f + 20.0f; x < len * 0.5f - 20.0f; x += 30.0f)
        add_part(s, m, "RunwayMark", Kind::Box, {x, 0.05f, z}, {14.0f, 0.02f, 1.0f}, k.marking);
    for (float side : {-1.0f, 1.0f})
        add_part(s, m, "RunwayEdge", Kind::Box, {0, 0.05f, z + side * 12.0f}, {len, 0.02f, 0.6f},
                 k.marking_yellow);
    GameObject& terminal = make_box(s, "Terminal", {L.grid_x.back() + 46.0f, 6.0f, 60.0f}, {28, 12, 90},
                                    k.glass_tower, true, &m);
    add_part(s, terminal.transform(), "TerminalRoof", Kind::Box, {0, 6.3f, 0}, {30, 0.6f, 92}, k.roof_metal);
    GameObject& tower = make_box(s, "ControlTower", {L.grid_x.front() - 46.0f, 14.0f, 150.0f}, {6, 28, 6},
                                 k.police_white, true, &m);
    add_part(s, tower.transform(), "TowerCab", Kind::Box, {0, 15.5f, 0}, {10, 4, 10}, k.glass_tower);
    for (int i = 0; i < 3; ++i) {
        GameObject& plane = s.create("Aircraft_" + std::to_string(i), &m);
        plane.transform().set_position(
            {-120.0f + 120.0f * i, 2.2f, z + (i % 2 ? 30.0f : -30.0f) * 0.0f + 26.0f});
        plane.transform().set_euler_angles({0, 90, 0});
        plane.add_component<Shape>(Kind::Capsule, Vec3(3.2f, 3.2f, 26.0f), k.police_white);
        add_part(s, plane.transform(), "Wings", Kind::Box, {0, -0.4f, 1.0f}, {30.0f, 0.4f, 4.0f},
                 k.police_white);
        add_part(s, plane.transform(), "Tail", Kind::Box, {0, 3.0f, -11.5f}, {0.4f, 5.0f, 3.0f}, k.fire_red);
        add_part(s, plane.transform(), "TailPlane", Kind::Box, {0, 1.0f, -11.5f}, {9.0f, 0.3f, 2.5f},
                 k.police_white);
    }
}

// The refuelling point: pumps under a canopy beside the street; driving through fills the tank.
void refuel_point(CityBuild& b, const CityLooks& k) {
    Scene& s = b.scene;
    const Vec3 at = style().refuel;
    GameObject& point = make_trigger(s, "RefuelPoint", at + Vec3(0, 2.0f, 0), {8.0f, 4.0f, 14.0f});
    point.add_component<game::FuelPump>();
    Transform& t = point.transform();
    add_part(s, t, "RefuelCanopy", Kind::Box, {0, 4.2f, 0}, {12.0f, 0.5f, 16.0f}, k.fire_red);
    add_part(s, t, "RefuelSign", Kind::Box, {0, 4.9f, 7.8f}, {5.0f, 1.0f, 0.3f}, k.marking_yellow);
    for (float z : {-6.0f, 6.0f})
        for (float x : {-5.6f, 5.6f})
            add_part(s, t, "RefuelPost", Kind::Cylinder, {x, 0.0f, z}, {0.35f, 4.2f, 0.35f}, k.chrome);
    for (float z : {-3.0f, 3.0f})
        add_part(s, t, "Pump", Kind::Box, {5.2f, -1.2f, z}, {0.8f, 1.6f, 1.0f}, k.police_white);
    b.refuel = &point;
}

} // namespace

void build_district(CityBuild& b) {
    const DistrictStyle& d = style();
    const CityLooks& k = *b.looks;
    Scene& s = b.scene;
    // The edge of the city on land: red and white barriers, solid.
    auto red = make_look("BarrierRed", {0.78f, 0.12f, 0.10f, 1});
    for (std::size_t i = 0; i < b.layout.barriers.size(); ++i) {
        const Box& box = b.layout.barriers[i];
        GameObject& bar = make_box(s, "EdgeBarrier_" + std::to_string(i), box.centre, box.size,
                                   k.police_white, true, &b.map->transform());
        add_part(s, bar.transform(), "EdgeStripe", Kind::Box, {0, 0.35f, 0},
                 {box.size.x + 0.02f, 0.4f, box.size.z + 0.02f}, red);
    }
    if (d.feature == "tanks") tanks(b, k.tanker_silver, k.bus_orange);
    if (d.feature == "hills") hills(b, k.grass, k.earth);
    if (d.feature == "airport") airport(b, k);
    refuel_point(b, k);
}

void light_district(CityBuild& b) {
    const DistrictStyle& d = style();
    if (GameObject* sun = b.scene.find("Sun")) {
        sun->transform().set_euler_angles({d.sun_pitch, d.sun_yaw, 0});
        if (auto* light = sun->get_component<Light>()) {
            light->color = d.sun_colour;
            light->intensity = d.sun_intensity;
        }
    }
    for (const auto& obj : b.scene.objects())
        if (obj->compare_tag("MainCamera"))
            if (auto* cam = obj->get_component<Camera>()) cam->clear_color = d.sky;
    if (GameObject* map = b.scene.find_any("miniMap"))
        if (auto* minimap = map->get_component<kit::Minimap>()) {
            minimap->edges = b.layout.edge_lines;
            const Box& w = b.layout.harbour_water;
            const float half = w.size.z * 0.5f;
            minimap->water = {{{w.centre.x - w.size.x * 0.5f, 0, w.centre.z},
                               {w.centre.x + w.size.x * 0.5f, 0, w.centre.z},
                               half * 2.0f}};
        }
    if (auto* mm = b.scene.find_object_of_type<game::Mission_Manager>(true))
        mm->district = current_district();

    // The way out for a stuck vehicle: its hint with the button, which answers its key from the controls
    // table (T unless rebound) and shows it.
    GameObject& watcher = b.scene.create("StuckHint");
    auto& stuck = watcher.add_component<game::StuckHint>();
    stuck.goal = [] { return game::MissionArrowTarget::pick(); };
    b.targets->stuck = &stuck;
    BuiltUi ui = b.panels("stuck_hint");
    stuck.hint = &ui["StuckHintPanel"];
    GameObject& button = ui["back_to_road"];
    button.add_component<game::RunButton>(Action::BackToRoad);
    if (Transform* label = button.transform().find("back_to_road_Label"))
        label->game_object().add_component<game::KeyHint>().action = Action::BackToRoad;
}

} // namespace scenes
