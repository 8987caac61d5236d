// The city's look library: every material the city content is drawn with, made once per scene and shared,
// so the renderer can draw all shapes of one kind and material in one batch, plus a helper that adds a
// visible part (no collider) to an object.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/looks/Material.h"
#include "engine/looks/Shape.h"

#include <memory>
#include <string>
#include <vector>

namespace scenes {

using MaterialRef = std::shared_ptr<engine::Material>;

struct CityLooks {
    // Streets.
    MaterialRef asphalt, asphalt_crossing, marking, marking_yellow, pavement, kerb, grass, park_path, earth;
    // Buildings.
    std::vector<MaterialRef> facades; // varied wall colours, drawn with windows
    MaterialRef glass_tower, roof, roof_gravel, roof_metal, roof_red, roof_green, shop_front, awning_red,
        awning_green, awning_blue;
    // Street furniture and nature.
    MaterialRef lamp_pole, lamp_glow, trunk, bench_wood, bin;
    std::vector<MaterialRef> leaves;
    // Harbour.
    MaterialRef water, quay, quay_edge, bollard, hull, hull_stripe, deck;
    // Vehicles.
    MaterialRef tyre, rim, chassis, car_glass, headlight, taillight, indicator, chrome, ladder;
    MaterialRef siren_red_on, siren_red_off, siren_blue_on, siren_blue_off, siren_amber_on, siren_amber_off;
    MaterialRef fire_red, fire_stripe, police_blue, police_white, ambulance_white, ambulance_red,
        sports_yellow, sports_black;
    std::vector<MaterialRef> paints; // traffic vehicles
    // What a traffic vehicle's painted parts are built with; their CarColor finds it among the parts' own
    // copies and paints them.
    MaterialRef traffic_body;
    // People.
    MaterialRef skin, hair, trousers, helmet, hi_vis;
    std::vector<MaterialRef> shirts;
    // Job sites.
    MaterialRef charred, tanker_silver, bus_orange, diamond;

    static CityLooks make();
};

// A material with a surface and optional light of its own (rgb times alpha).
MaterialRef make_look(const std::string& name, engine::Color colour,
                      engine::Material::Surface surface = engine::Material::Surface::Opaque,
                      engine::Color emission = engine::Color(0, 0, 0, 0));

// A visible part without collider under `parent`, at a local position and rotation (Euler degrees).
engine::GameObject& add_part(engine::Scene& s, engine::Transform& parent, const std::string& name,
                             engine::Shape::Kind kind, const engine::Vec3& centre, const engine::Vec3& size,
                             MaterialRef mat, const engine::Vec3& euler = engine::Vec3(0.0f));

// A person standing at the parent's origin (feet on it, facing +z): legs, body, arms and head. `head_back`
// moves the head behind the eyes (for the first-person walker); a helmet is worn when given.
void add_person(engine::Scene& s, engine::Transform& parent, MaterialRef shirt, MaterialRef trousers,
                const CityLooks& looks, float head_back = 0.0f, MaterialRef helmet = nullptr);

} // namespace scenes
