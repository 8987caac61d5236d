// The materials of the city, chosen to read well under a warm afternoon sun.
#include "scenes/CityLooks.h"

namespace scenes {

using namespace engine;
using Surface = Material::Surface;

MaterialRef make_look(const std::string& name, Color colour, Surface surface, Color emission) {
    auto m = Material::make(name, colour);
    m->surface = surface;
    if (emission.a > 0.0f) m->set_color(Material::kEmissionColor, emission);
    return m;
}

CityLooks CityLooks::make() {
    CityLooks k;
    k.asphalt = make_look("Asphalt", {0.16f, 0.165f, 0.18f, 1});
    k.asphalt_crossing = make_look("AsphaltCrossing", {0.19f, 0.19f, 0.20f, 1});
    k.marking = make_look("Marking", {0.88f, 0.88f, 0.84f, 1}, Surface::Unlit);
    k.marking_yellow = make_look("MarkingYellow", {0.95f, 0.75f, 0.15f, 1}, Surface::Unlit);
    k.pavement = make_look("Pavement", {0.50f, 0.49f, 0.47f, 1});
    k.kerb = make_look("Kerb", {0.70f, 0.69f, 0.66f, 1});
    k.grass = make_look("Grass", {0.30f, 0.52f, 0.22f, 1});
    k.park_path = make_look("ParkPath", {0.72f, 0.64f, 0.48f, 1});
    k.earth = make_look("Earth", {0.36f, 0.45f, 0.26f, 1});

    const Color walls[] = {{0.86f, 0.80f, 0.68f, 1}, {0.66f, 0.33f, 0.25f, 1}, {0.80f, 0.55f, 0.38f, 1},
                           {0.78f, 0.72f, 0.58f, 1}, {0.52f, 0.58f, 0.66f, 1}, {0.66f, 0.74f, 0.62f, 1},
                           {0.92f, 0.91f, 0.88f, 1}, {0.55f, 0.50f, 0.47f, 1}, {0.85f, 0.68f, 0.52f, 1}};
    for (std::size_t i = 0; i < std::size(walls); ++i)
        k.facades.push_back(make_look("Facade" + std::to_string(i), walls[i], Surface::Facade));
    k.glass_tower = make_look("GlassTower", {0.32f, 0.46f, 0.58f, 1}, Surface::Facade);
    k.roof = make_look("Roof", {0.30f, 0.30f, 0.32f, 1});
    k.roof_gravel = make_look("RoofGravel", {0.50f, 0.48f, 0.45f, 1});
    k.roof_metal = make_look("RoofMetal", {0.68f, 0.70f, 0.72f, 1});
    k.roof_red = make_look("RoofRed", {0.55f, 0.26f, 0.20f, 1});
    k.roof_green = make_look("RoofGreen", {0.32f, 0.45f, 0.28f, 1}); // planted roofs
    k.shop_front =
        make_look("ShopFront", {0.25f, 0.35f, 0.42f, 0.55f}, Surface::Glass, {1.0f, 0.85f, 0.6f, 0.35f});
    k.awning_red = make_look("AwningRed", {0.75f, 0.18f, 0.15f, 1});
    k.awning_green = make_look("AwningGreen", {0.15f, 0.50f, 0.30f, 1});
    k.awning_blue = make_look("AwningBlue", {0.18f, 0.35f, 0.70f, 1});

    k.lamp_pole = make_look("LampPole", {0.22f, 0.24f, 0.26f, 1});
    k.lamp_glow = make_look("LampGlow", {1.0f, 0.92f, 0.75f, 1}, Surface::Unlit, {1.0f, 0.85f, 0.6f, 1.5f});
    k.trunk = make_look("Trunk", {0.38f, 0.26f, 0.16f, 1});
    k.bench_wood = make_look("BenchWood", {0.55f, 0.38f, 0.22f, 1});
    k.bin = make_look("Bin", {0.20f, 0.35f, 0.25f, 1});
    k.leaves = {make_look("Leaves0", {0.20f, 0.45f, 0.16f, 1}),
                make_look("Leaves1", {0.28f, 0.52f, 0.20f, 1}),
                make_look("Leaves2", {0.16f, 0.38f, 0.20f, 1})};

    k.water = make_look("HarbourWater", {0.10f, 0.30f, 0.42f, 0.85f}, Surface::Water);
    k.quay = make_look("Quay", {0.52f, 0.50f, 0.47f, 1});
    k.quay_edge = make_look("QuayEdge", {0.85f, 0.72f, 0.20f, 1});
    k.bollard = make_look("Bollard", {0.12f, 0.12f, 0.13f, 1});
    k.hull = make_look("Hull", {0.92f, 0.92f, 0.90f, 1});
    k.hull_stripe = make_look("HullStripe", {0.12f, 0.25f, 0.55f, 1});
    k.deck = make_look("Deck", {0.60f, 0.45f, 0.30f, 1});

    k.tyre = make_look("Tyre", {0.06f, 0.06f, 0.065f, 1});
    k.rim = make_look("Rim", {0.72f, 0.74f, 0.76f, 1});
    k.chassis = make_look("Chassis", {0.10f, 0.10f, 0.11f, 1});
    k.car_glass = make_look("CarGlass", {0.12f, 0.18f, 0.24f, 0.55f}, Surface::Glass);
    k.headlight = make_look("Headlight", {1.0f, 0.98f, 0.9f, 1}, Surface::Unlit, {1.0f, 0.97f, 0.85f, 2.0f});
    k.taillight = make_look("Taillight", {0.85f, 0.05f, 0.05f, 1}, Surface::Unlit, {1.0f, 0.1f, 0.05f, 1.2f});
    k.indicator = make_look("Indicator", {1.0f, 0.6f, 0.1f, 1}, Surface::Unlit, {1.0f, 0.55f, 0.1f, 0.6f});
    k.chrome = make_look("Chrome", {0.80f, 0.82f, 0.85f, 1});
    k.ladder = make_look("Ladder", {0.85f, 0.86f, 0.88f, 1});
    k.siren_red_on =
        make_look("SirenRedOn", {1.0f, 0.15f, 0.1f, 1}, Surface::Unlit, {1.0f, 0.1f, 0.05f, 3.0f});
    k.siren_red_off = make_look("SirenRedOff", {0.45f, 0.08f, 0.08f, 1});
    k.siren_blue_on =
        make_look("SirenBlueOn", {0.2f, 0.4f, 1.0f, 1}, Surface::Unlit, {0.15f, 0.35f, 1.0f, 3.0f});
    k.siren_blue_off = make_look("SirenBlueOff", {0.10f, 0.14f, 0.40f, 1});
    k.siren_amber_on =
        make_look("SirenAmberOn", {1.0f, 0.65f, 0.1f, 1}, Surface::Unlit, {1.0f, 0.55f, 0.05f, 3.0f});
    k.siren_amber_off = make_look("SirenAmberOff", {0.45f, 0.30f, 0.08f, 1});
    k.fire_red = make_look("FireEngineRed", {0.78f, 0.06f, 0.05f, 1});
    k.fire_stripe = make_look("FireStripe", {0.95f, 0.85f, 0.20f, 1});
    k.police_blue = make_look("PoliceBlue", {0.08f, 0.16f, 0.45f, 1});
    k.police_white = make_look("PoliceWhite", {0.94f, 0.94f, 0.95f, 1});
    k.ambulance_white = make_look("AmbulanceWhite", {0.96f, 0.96f, 0.94f, 1});
    k.ambulance_red = make_look("AmbulanceRed", {0.85f, 0.10f, 0.12f, 1});
    k.sports_yellow = make_look("SportsYellow", {0.98f, 0.76f, 0.08f, 1});
    k.sports_black = make_look("SportsBlack", {0.08f, 0.08f, 0.09f, 1});
    const Color paints[] = {{0.85f, 0.85f, 0.87f, 1}, {0.15f, 0.30f, 0.60f, 1}, {0.55f, 0.10f, 0.12f, 1},
                            {0.20f, 0.20f, 0.22f, 1}, {0.22f, 0.45f, 0.30f, 1}, {0.92f, 0.92f, 0.90f, 1},
                            {0.60f, 0.62f, 0.65f, 1}, {0.85f, 0.45f, 0.12f, 1}, {0.35f, 0.55f, 0.75f, 1},
                            {0.95f, 0.78f, 0.10f, 1}};
    for (std::size_t i = 0; i < std::size(paints); ++i)
        k.paints.push_back(make_look("Paint" + std::to_string(i), paints[i]));
    k.traffic_body = make_look("TrafficVehicleBodyPaint", {0.5f, 0.5f, 0.5f, 1});

    k.skin = make_look("Skin", {0.85f, 0.66f, 0.52f, 1});
    k.hair = make_look("Hair", {0.18f, 0.12f, 0.08f, 1});
    k.trousers = make_look("Trousers", {0.18f, 0.20f, 0.28f, 1});
    k.helmet = make_look("Helmet", {0.90f, 0.75f, 0.10f, 1});
    k.hi_vis = make_look("HiVis", {0.80f, 0.18f, 0.10f, 1});
    const Color shirts[] = {{0.80f, 0.25f, 0.25f, 1},
                            {0.25f, 0.45f, 0.80f, 1},
                            {0.90f, 0.85f, 0.75f, 1},
                            {0.30f, 0.60f, 0.35f, 1},
                            {0.55f, 0.35f, 0.60f, 1}};
    for (std::size_t i = 0; i < std::size(shirts); ++i)
        k.shirts.push_back(make_look("Shirt" + std::to_string(i), shirts[i]));

    k.charred = make_look("Charred", {0.16f, 0.14f, 0.13f, 1});
    k.tanker_silver = make_look("TankerSilver", {0.75f, 0.77f, 0.80f, 1});
    k.bus_orange = make_look("BusOrange", {0.92f, 0.55f, 0.12f, 1});
    k.diamond =
        make_look("DiamondGem", {0.25f, 0.85f, 1.0f, 0.8f}, Surface::Glass, {0.2f, 0.75f, 1.0f, 1.6f});
    return k;
}

GameObject& add_part(Scene& s, Transform& parent, const std::string& name, Shape::Kind kind,
                     const Vec3& centre, const Vec3& size, MaterialRef mat, const Vec3& euler) {
    GameObject& g = s.create(name, &parent);
    g.transform().set_local_position(centre);
    if (euler != Vec3(0.0f)) g.transform().set_local_rotation(quat_from_euler(euler));
    g.add_component<Shape>(kind, size, std::move(mat));
    return g;
}

void add_person(Scene& s, Transform& t, MaterialRef shirt, MaterialRef trousers, const CityLooks& k,
                float head_back, MaterialRef helmet) {
    using Kind = Shape::Kind;
    for (float x : {-0.1f, 0.1f})
        add_part(s, t, "Leg", Kind::Capsule, {x, 0.44f, 0}, {0.16f, 0.86f, 0.18f}, trousers);
    add_part(s, t, "Body", Kind::Capsule, {0, 1.2f, 0}, {0.44f, 0.7f, 0.28f}, shirt);
    for (float x : {-0.29f, 0.29f})
        add_part(s, t, "Arm", Kind::Capsule, {x, 1.16f, 0}, {0.12f, 0.62f, 0.12f}, shirt);
    add_part(s, t, "Head", Kind::Sphere, {0, 1.7f, -head_back}, {0.25f, 0.28f, 0.26f}, k.skin);
    if (helmet)
        add_part(s, t, "Helmet", Kind::Sphere, {0, 1.79f, -head_back - 0.01f}, {0.3f, 0.17f, 0.32f}, helmet);
    else
        add_part(s, t, "Hair", Kind::Sphere, {0, 1.77f, -head_back - 0.02f}, {0.26f, 0.16f, 0.26f}, k.hair);
}

} // namespace scenes
