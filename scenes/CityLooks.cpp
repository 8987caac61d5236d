// The materials of the city, chosen to read well under a warm afternoon sun; their colours are in
// data/scenes/looks.json.
#include "scenes/CityLooks.h"

#include "scenes/Content.h"

namespace scenes {

using namespace engine;
using Surface = Material::Surface;

// The name and base colour go to the material first, then the surface. Changing a look later
// changes it on each part that holds the same pointer, since parts share the material.
MaterialRef make_look(const std::string& name, Color colour, Surface surface, Color emission) {
    auto m = Material::make(name, colour);
    m->surface = surface;
    // Alpha is the strength of the glow, so zero alpha, as in the default argument, leaves the
    // emission colour unset even if rgb is not black.
    if (emission.a > 0.0f) m->set_color(Material::kEmissionColor, emission);
    return m;
}

CityLooks CityLooks::make() {
    const LookBook& book = content().looks;
    // Binds the "city" group so each line below gives only a look's name. The string, not the
    // field, picks the look: water comes from "HarbourWater" and fire_red from "FireEngineRed", so
    // renaming a look in the data means changing its string here too.
    auto look = [&book](const char* name) { return book.make("city", name); };
    CityLooks k;
    k.asphalt = look("Asphalt");
    k.asphalt_crossing = look("AsphaltCrossing");
    k.marking = look("Marking");
    k.marking_yellow = look("MarkingYellow");
    k.pavement = look("Pavement");
    k.kerb = look("Kerb");
    k.grass = look("Grass");
    k.park_path = look("ParkPath");
    k.earth = look("Earth");
    k.glass_tower = look("GlassTower");
    k.roof = look("Roof");
    k.roof_gravel = look("RoofGravel");
    k.roof_metal = look("RoofMetal");
    k.roof_red = look("RoofRed");
    k.roof_green = look("RoofGreen");
    k.shop_front = look("ShopFront");
    k.awning_red = look("AwningRed");
    k.awning_green = look("AwningGreen");
    k.awning_blue = look("AwningBlue");
    k.lamp_pole = look("LampPole");
    k.lamp_glow = look("LampGlow");
    k.trunk = look("Trunk");
    k.bench_wood = look("BenchWood");
    k.bin = look("Bin");
    k.water = look("HarbourWater");
    k.quay = look("Quay");
    k.quay_edge = look("QuayEdge");
    k.bollard = look("Bollard");
    k.hull = look("Hull");
    k.hull_stripe = look("HullStripe");
    k.deck = look("Deck");
    k.tyre = look("Tyre");
    k.rim = look("Rim");
    k.chassis = look("Chassis");
    k.car_glass = look("CarGlass");
    k.headlight = look("Headlight");
    k.taillight = look("Taillight");
    k.indicator = look("Indicator");
    k.chrome = look("Chrome");
    k.ladder = look("Ladder");
    k.siren_red_on = look("SirenRedOn");
    k.siren_red_off = look("SirenRedOff");
    k.siren_blue_on = look("SirenBlueOn");
    k.siren_blue_off = look("SirenBlueOff");
    k.siren_amber_on = look("SirenAmberOn");
    k.siren_amber_off = look("SirenAmberOff");
    k.fire_red = look("FireEngineRed");
    k.fire_stripe = look("FireStripe");
    k.police_blue = look("PoliceBlue");
    k.police_white = look("PoliceWhite");
    k.ambulance_white = look("AmbulanceWhite");
    k.ambulance_red = look("AmbulanceRed");
    k.sports_yellow = look("SportsYellow");
    k.sports_black = look("SportsBlack");
    k.skin = look("Skin");
    k.hair = look("Hair");
    k.trousers = look("Trousers");
    k.helmet = look("Helmet");
    k.hi_vis = look("HiVis");
    k.charred = look("Charred");
    k.tanker_silver = look("TankerSilver");
    k.bus_orange = look("BusOrange");
    k.diamond = look("DiamondGem");
    // These are whole lists whose length is not fixed here, so code that picks from them should go
    // by the vector's size.
    k.facades = book.make_list("facades");
    k.leaves = book.make_list("leaves");
    k.paints = book.make_list("paints");
    k.traffic_body = look("TrafficVehicleBodyPaint");
    k.shirts = book.make_list("shirts");
    return k;
}

// The centre is the middle of the shape, not its foot: a part of height 0.86 at y 0.44 reaches
// from 0.01 to 0.87 above the parent's origin.
GameObject& add_part(Scene& s, Transform& parent, const std::string& name, Shape::Kind kind,
                     const Vec3& centre, const Vec3& size, MaterialRef mat, const Vec3& euler) {
    GameObject& g = s.create(name, &parent);
    g.transform().set_local_position(centre);
    if (euler != Vec3(0.0f)) g.transform().set_local_rotation(quat_from_euler(euler));
    g.add_component<Shape>(kind, size, std::move(mat));
    return g;
}

// Heights are stacked so the figure has no visible breaks: legs end at 0.87, the body runs from
// 0.85 to 1.55 and the head from 1.56 to 1.84. Change one part and its neighbours need to move
// too.
void add_person(Scene& s, Transform& t, MaterialRef shirt, MaterialRef trousers, const CityLooks& k,
                float head_back, MaterialRef helmet) {
    using Kind = Shape::Kind;
    for (float x : {-0.1f, 0.1f})
        add_part(s, t, "Leg", Kind::Capsule, {x, 0.44f, 0}, {0.16f, 0.86f, 0.18f}, trousers);
    add_part(s, t, "Body", Kind::Capsule, {0, 1.2f, 0}, {0.44f, 0.7f, 0.28f}, shirt);
    // Arms start at x 0.23, just outside the body's half width of 0.22, so they don't sink into
    // it.
    for (float x : {-0.29f, 0.29f})
        add_part(s, t, "Arm", Kind::Capsule, {x, 1.16f, 0}, {0.12f, 0.62f, 0.12f}, shirt);
    // The person faces +z, so a positive head_back is subtracted; the helmet or hair takes the
    // same shift to stay on the head.
    add_part(s, t, "Head", Kind::Sphere, {0, 1.7f, -head_back}, {0.25f, 0.28f, 0.26f}, k.skin);
    // A helmet replaces the hair, so the two never overlap. The hair sits 0.02 further back than
    // the head, which leaves the face clear.
    if (helmet)
        add_part(s, t, "Helmet", Kind::Sphere, {0, 1.79f, -head_back - 0.01f}, {0.3f, 0.17f, 0.32f}, helmet);
    else
        add_part(s, t, "Hair", Kind::Sphere, {0, 1.77f, -head_back - 0.02f}, {0.26f, 0.16f, 0.26f}, k.hair);
}

} // namespace scenes
