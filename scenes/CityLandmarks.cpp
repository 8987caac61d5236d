// Things on the city's roofs that move by themselves: on the building at the centre a searchlight that
// turns towards the player's vehicle, a sign that keeps track of it and a turning radar dish; on the fire
// station a rotating beacon and a roof fan.
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "game/camera/LookAt.h"
#include "game/camera/Rotate.h"
#include "game/camera/Text_lookat.h"
#include "scenes/CityParts.h"

#include <string>

namespace scenes {

using namespace engine;
using Kind = Shape::Kind;

namespace {

// The building whose footprint lies nearest to a point on the ground.
const Box* building_nearest(const CityLayout& L, Vec3 p) {
    const Box* best = nullptr;
    float best_d = 1e30f;
    for (const Box& bx : L.buildings) {
        const float d = glm::length(Vec3(bx.centre.x - p.x, 0.0f, bx.centre.z - p.z));
        if (d < best_d) {
            best_d = d;
            best = &bx;
        }
    }
    return best;
}

Vec3 roof_of(const Box& bx) {
    return {bx.centre.x, bx.centre.y + bx.size.y * 0.5f + 0.3f, bx.centre.z};
}

} // namespace

void build_landmarks(CityBuild& b) {
    Scene& s = b.scene;
    const CityLooks& k = *b.looks;
    auto lamp = make_look("SearchlightLens", Color(1.0f, 0.95f, 0.75f, 1.0f));
    lamp->set_color(Material::kEmissionColor, Color(1.0f, 0.95f, 0.75f, 1.0f));
    auto beacon_red = make_look("BeaconRed", Color(1.0f, 0.15f, 0.1f, 1.0f));
    beacon_red->set_color(Material::kEmissionColor, Color(1.0f, 0.15f, 0.1f, 1.0f));

    if (const Box* centre = building_nearest(b.layout, {0, 0, 0})) {
        const Vec3 roof = roof_of(*centre);
        // The searchlight turns about the vertical only, aiming from the city's centre.
        GameObject& light = s.create("Searchlight");
        light.transform().set_position(roof + Vec3(-3, 0, 0));
        add_part(s, light.transform(), "SearchlightBase", Kind::Cylinder, {0, 0.5f, 0}, {1.2f, 1.0f, 1.2f},
                 k.chrome);
        add_part(s, light.transform(), "SearchlightHead", Kind::Cylinder, {0, 1.4f, 0.3f}, {1.0f, 1.2f, 1.0f},
                 lamp, {90, 0, 0});
        GameObject& beam = s.create("SearchlightBeam", light);
        beam.transform().set_local_position({0, 1.4f, 1.0f});
        auto& spot = beam.add_component<Light>(Light::Type::Spot, Color(1.0f, 0.95f, 0.8f, 1.0f), 2.0f);
        spot.range = 90.0f;
        spot.spot_angle = 20.0f;
        light.add_component<game::LookAt>();
        // The city's name board beside it, keeping hold of the player's vehicle.
        GameObject& sign = s.create("CitySign");
        sign.transform().set_position(roof + Vec3(3, 0, 0));
        add_part(s, sign.transform(), "CitySignBoard", Kind::Box, {0, 1.6f, 0}, {4.0f, 1.6f, 0.2f},
                 k.police_blue);
        add_part(s, sign.transform(), "CitySignPost", Kind::Box, {0, 0.4f, 0}, {0.2f, 0.8f, 0.2f}, k.chrome);
        sign.add_component<game::Text_lookat>();
        // A radar dish on a mast, turning slowly.
        GameObject& mast = s.create("RadarMast");
        mast.transform().set_position(roof + Vec3(0, 0, 4));
        add_part(s, mast.transform(), "RadarPole", Kind::Cylinder, {0, 1.0f, 0}, {0.3f, 2.0f, 0.3f},
                 k.chrome);
        GameObject& dish = s.create("RadarDish", mast);
        dish.transform().set_local_position({0, 2.2f, 0});
        add_part(s, dish.transform(), "RadarBowl", Kind::Cylinder, {0, 0.4f, 0.3f}, {2.4f, 0.2f, 2.4f},
                 k.roof_metal, {70, 0, 0});
        dish.add_component<game::rotate>().axis = {0.0f, 40.0f, 0.0f};
    }

    if (const Box* station = building_nearest(b.layout, b.layout.garage_position)) {
        const Vec3 roof = roof_of(*station);
        // A red beacon going round.
        GameObject& beacon = s.create("StationBeacon");
        beacon.transform().set_position(roof + Vec3(2, 0, 0));
        add_part(s, beacon.transform(), "BeaconLamp", Kind::Box, {0, 0.4f, 0.25f}, {0.5f, 0.5f, 0.3f},
                 beacon_red);
        add_part(s, beacon.transform(), "BeaconBack", Kind::Box, {0, 0.4f, -0.1f}, {0.6f, 0.6f, 0.2f},
                 k.chrome);
        beacon.add_component<game::rotate>().axis = {0.0f, 240.0f, 0.0f};
        // A roof fan: lying flat, so its own z is the vertical it turns about.
        GameObject& fan = s.create("StationFan");
        fan.transform().set_position(roof + Vec3(-3, 0.6f, 0));
        fan.transform().set_euler_angles({-90, 0, 0});
        add_part(s, fan.transform(), "FanBladeA", Kind::Box, {0, 0, 0}, {2.4f, 0.3f, 0.05f}, k.roof_metal);
        add_part(s, fan.transform(), "FanBladeB", Kind::Box, {0, 0, 0}, {0.3f, 2.4f, 0.05f}, k.roof_metal);
        fan.add_component<game::Rotate>();
    }
}

} // namespace scenes
