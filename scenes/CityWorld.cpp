// The static city under "Map_City": ground, streets with their markings, pavements, street lamps and trees,
// buildings with roofs and shop fronts, the park, the parking lots, the office block, the walls round the
// city, the harbour and the sun. Only what a vehicle should hit has a collider: buildings, tree trunks and
// lamp posts, parked cars. Markings, kerbs and pavements are flat looks that never lift a wheel.
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "scenes/CityParts.h"
#include "scenes/VehicleLooks.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace scenes {

using namespace engine;
using Kind = Shape::Kind;

namespace {

// Heights of the flat layers, so that none of them fight for the same depth.
constexpr float kRoadTop = 0.03f;
// The markings are 0.02 thick, so their underside is at 0.05, clear of the road surface at 0.03.
// Keep such a gap when changing either height, or the two will flicker.
constexpr float kMarkingTop = 0.07f;
constexpr float kPavementTop = 0.15f;
constexpr float kKerbTop = 0.18f;

// A repeatable pseudo-random number from 0 up to 0.9999, the same on every run. Callers pass a
// seed first and a small fixed number second, so that one seed yields several unrelated choices.
// Unsigned arithmetic lets the products wrap without trouble.
float hash01(int a, int b) {
    unsigned h = static_cast<unsigned>(a) * 2654435761u ^ static_cast<unsigned>(b) * 40503u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return static_cast<float>(h % 10000u) / 10000.0f;
}

// A flat strip on the ground from its centre, `along` long in direction d (x or z), `across` wide.
GameObject& strip(Scene& s, Transform& parent, const std::string& name, Vec3 centre, Vec3 d, float along,
                  float across, float top, float thickness, MaterialRef mat) {
    // Only the longer axis of d matters, not its sign or length, so roads must run along x or z; a
    // diagonal one would be laid along whichever axis is longer.
    bool on_x = std::fabs(d.x) > std::fabs(d.z);
    Vec3 size = on_x ? Vec3(along, thickness, across) : Vec3(across, thickness, along);
    // The height passed in centre is replaced, so that the upper face ends up exactly at top: a
    // marking 0.02 thick with its top at 0.07 is centred at 0.06.
    centre.y = top - thickness * 0.5f;
    return add_part(s, parent, name, Kind::Box, centre, size, std::move(mat));
}

// Near a job site, where the water jet must have a clear line from the road to the fires.
bool near_job_site(const CityLayout& L, Vec3 p) {
    for (const JobSite& site : L.sites) {
        // Distances are measured on the ground plane, ignoring height, and compared as squares.
        // The clearance is 34 m round the approach point and 30 m round each fire.
        Vec3 a = site.approach - p;
        if (a.x * a.x + a.z * a.z < 34.0f * 34.0f) return true;
        for (const FireSpot& f : site.fires) {
            Vec3 d = f.position - p;
            if (d.x * d.x + d.z * d.z < 30.0f * 30.0f) return true;
        }
    }
    return false;
}

void tree(CityBuild& b, Vec3 at, float scale, int seed, bool solid) {
    const CityLooks& k = *b.looks;
    GameObject& t = b.scene.create("Tree", &b.map->transform());
    t.transform().set_position(at);
    const float trunk_h = 2.6f * scale;
    add_part(b.scene, t.transform(), "Trunk", Kind::Cylinder, {0, trunk_h * 0.5f, 0},
             {0.35f * scale, trunk_h, 0.35f * scale}, k.trunk);
    // r is the canopy's full width, not a radius: 2.6 to 3.4 m at scale 1. With r = 3 the canopy's
    // centre is 1.14 m above the trunk's top and its half height 1.73 m, so the leaves come down
    // over the trunk and leave no gap.
    const float r = (2.6f + 0.8f * hash01(seed, 3)) * scale;
    MaterialRef leaves = k.leaves[std::size_t(seed) % k.leaves.size()];
    add_part(b.scene, t.transform(), "Canopy", Kind::Sphere, {0, trunk_h + r * 0.38f, 0}, {r, r * 1.15f, r},
             leaves);
    add_part(b.scene, t.transform(), "CanopyTop", Kind::Sphere,
             {0.25f * scale, trunk_h + r * 0.85f, -0.2f * scale}, {r * 0.7f, r * 0.7f, r * 0.7f}, leaves);
    // Only the trunk is solid, a little thicker than it looks, so vehicles and water pass through
    // the leaves.
    if (solid) {
        auto& c = t.add_component<BoxCollider>(Vec3(0.45f * scale, trunk_h, 0.45f * scale));
        c.set_center({0, trunk_h * 0.5f, 0});
    }
}

// A street lamp on the pavement whose arm reaches over the road (towards `to_road`).
void street_lamp(CityBuild& b, Vec3 at, Vec3 to_road, bool with_light) {
    const CityLooks& k = *b.looks;
    GameObject& lamp = b.scene.create("StreetLamp", &b.map->transform());
    lamp.transform().set_position(at);
    // Turns the lamp's local z axis towards the road. The arm and head are placed along +z, so a
    // wrong to_road would hang them over the pavement.
    lamp.transform().set_rotation(look_rotation(to_road));
    Transform& t = lamp.transform();
    add_part(b.scene, t, "Pole", Kind::Cylinder, {0, 3.25f, 0}, {0.18f, 6.5f, 0.18f}, k.lamp_pole);
    // The arm ends 1.65 m out from the pole. With poles set 0.9 m from the road's edge, the head
    // at 1.55 m hangs 0.65 m over the road.
    add_part(b.scene, t, "Arm", Kind::Box, {0, 6.45f, 0.8f}, {0.1f, 0.1f, 1.7f}, k.lamp_pole);
    GameObject& head =
        add_part(b.scene, t, "LampHead", Kind::Box, {0, 6.35f, 1.55f}, {0.45f, 0.16f, 0.7f}, k.lamp_glow);
    // Every lamp has a glowing head, but only some carry a real light, which keeps the number of
    // point lights down.
    if (with_light) {
        auto& l = head.add_component<Light>(Light::Type::Point, Color(1.0f, 0.85f, 0.62f, 1.0f), 1.4f);
        l.range = 16.0f;
    }
    // The collider covers the pole alone, so a tall vehicle passing under the arm is not stopped.
    auto& c = lamp.add_component<BoxCollider>(Vec3(0.3f, 6.5f, 0.3f));
    c.set_center({0, 3.25f, 0});
}

void pedestrian(CityBuild& b, Transform& parent, Vec3 at, float yaw, int seed) {
    const CityLooks& k = *b.looks;
    GameObject& p = b.scene.create("Pedestrian", &parent);
    p.transform().set_position(at);
    p.transform().set_euler_angles({0, yaw, 0});
    Transform& t = p.transform();
    add_person(b.scene, t, k.shirts[std::size_t(seed) % k.shirts.size()], k.trousers, k);
}

// The street face of a building: the side nearest a road, as an outward unit vector.
Vec3 street_side(const CityLayout& L, const Box& bx) {
    // Compares the gap from each wall to each road's centre line. A box 20 m wide centred at x =
    // 10 with a road at x = 30 has a gap of 20 - 10 = 10. Lines that run through the box give a
    // negative gap and are ignored; if none qualifies, the answer is +z.
    float best = 1e9f;
    Vec3 out(0, 0, 1);
    for (float x : L.grid_x) {
        float d = std::fabs(x - bx.centre.x) - bx.size.x * 0.5f;
        if (d > 0 && d < best) {
            best = d;
            out = Vec3(x > bx.centre.x ? 1.0f : -1.0f, 0, 0);
        }
    }
    for (float z : L.grid_z) {
        float d = std::fabs(z - bx.centre.z) - bx.size.z * 0.5f;
        if (d > 0 && d < best) {
            best = d;
            out = Vec3(0, 0, z > bx.centre.z ? 1.0f : -1.0f);
        }
    }
    return out;
}

// A building: its walls (with windows), a roof cap, things on the roof and maybe a shop at street level.
void building(CityBuild& b, const std::string& name, const Box& bx, int seed, bool shops) {
    const CityLooks& k = *b.looks;
    Scene& s = b.scene;
    const float h = bx.size.y;
    // Six in ten buildings over 34 m become glass towers, which take the metal roof and never a
    // shop.
    const bool tower = h > 34.0f && hash01(seed, 1) < 0.6f;
    MaterialRef wall =
        tower ? k.glass_tower : k.facades[std::size_t(hash01(seed, 2) * 1000) % k.facades.size()];
    GameObject& g = make_box(s, name, bx.centre, bx.size, wall, true, &b.map->transform());
    // The parts below are placed from the building's centre, not from the ground: half.y is the
    // top of the walls and -half.y is street level.
    Transform& t = g.transform();
    const Vec3 half = bx.size * 0.5f;
    // Roof: a cap a little inside the walls, and one or two things on it.
    const MaterialRef roofs[] = {k.roof_gravel, k.roof, k.roof_red, k.roof_green};
    // The cap is 0.4 m inside each wall and rests on top of them, so its sides do not share a
    // plane with the facade.
    add_part(s, t, "Roof", Kind::Box, {0, half.y + 0.15f, 0}, {bx.size.x - 0.8f, 0.3f, bx.size.z - 0.8f},
             tower ? k.roof_metal : roofs[std::size_t(hash01(seed, 3) * 1000) % 4]);
    // A single roll chooses the roof's furniture: 35 percent air conditioning, 25 percent a stair
    // house, 20 percent a water tank, and the remaining 20 percent nothing.
    const float r = hash01(seed, 4);
    if (r < 0.35f) {
        add_part(s, t, "AirCon", Kind::Box, {half.x * 0.4f, half.y + 0.9f, -half.z * 0.3f},
                 {2.6f, 1.2f, 1.8f}, k.roof_metal);
        add_part(s, t, "AirCon", Kind::Box, {half.x * 0.4f, half.y + 0.9f, -half.z * 0.3f + 2.4f},
                 {2.6f, 1.2f, 1.8f}, k.roof_metal);
    } else if (r < 0.6f) {
        add_part(s, t, "StairHouse", Kind::Box, {-half.x * 0.35f, half.y + 1.5f, half.z * 0.3f},
                 {4.0f, 2.7f, 4.0f}, k.roof);
    } else if (r < 0.8f) {
        add_part(s, t, "WaterTank", Kind::Cylinder, {half.x * 0.3f, half.y + 2.4f, half.z * 0.25f},
                 {2.8f, 2.6f, 2.8f}, k.bench_wood);
        // The stand spans 0.1 to 1.1 m above the walls and the tank starts at 1.1 m, so a change
        // to one height needs the other moved too.
        add_part(s, t, "TankStand", Kind::Box, {half.x * 0.3f, half.y + 0.6f, half.z * 0.25f},
                 {2.2f, 1.0f, 2.2f}, k.lamp_pole);
    }
    if (h > 40.0f)
        add_part(s, t, "Antenna", Kind::Cylinder, {0, half.y + 4.5f, 0}, {0.25f, 9.0f, 0.25f}, k.roof_metal);
    if (!shops || tower) return;
    // A shop front with an awning on the street side.
    Vec3 out = street_side(b.layout, bx);
    bool on_x = std::fabs(out.x) > 0.5f;
    float face = on_x ? half.x : half.z;
    float len = (on_x ? bx.size.z : bx.size.x) * 0.8f;
    // The glass is 0.1 thick and centred 0.06 outside the wall, so its back is still 0.01 clear of
    // the facade and the two do not flicker.
    Vec3 c = out * (face + 0.06f);
    Vec3 glass_size = on_x ? Vec3(0.1f, 2.6f, len) : Vec3(len, 2.6f, 0.1f);
    add_part(s, t, "ShopFront", Kind::Box, c + Vec3(0, -half.y + 1.5f, 0), glass_size, k.shop_front);
    // Both calls return the same number, so this is one roll split into thirds and not two
    // separate chances.
    MaterialRef awning =
        hash01(seed, 5) < 0.33f ? k.awning_red : (hash01(seed, 5) < 0.66f ? k.awning_green : k.awning_blue);
    Vec3 awning_size = on_x ? Vec3(1.4f, 0.12f, len) : Vec3(len, 0.12f, 1.4f);
    // The awning reaches from the wall to 1.4 m out. Its tilt axis and sign depend on the facing,
    // so that the outer edge always dips by 12 degrees: facing +x it turns -12 about z, facing +z
    // it turns +12 about x.
    add_part(s, t, "Awning", Kind::Box, out * (face + 0.7f) + Vec3(0, -half.y + 3.1f, 0), awning_size, awning,
             on_x ? Vec3(0, 0, out.x * -12.0f) : Vec3(out.z * 12.0f, 0, 0));
}

// The fire station: red brick, three tall bay doors on the street side and a hose tower.
void fire_station(CityBuild& b, const std::string& name, const Box& bx) {
    const CityLooks& k = *b.looks;
    Scene& s = b.scene;
    GameObject& g = make_box(s, name, bx.centre, bx.size, k.facades[1], true, &b.map->transform());
    Transform& t = g.transform();
    const Vec3 half = bx.size * 0.5f;
    add_part(s, t, "Roof", Kind::Box, {0, half.y + 0.15f, 0}, {bx.size.x - 0.8f, 0.3f, bx.size.z - 0.8f},
             k.roof);
    Vec3 out = street_side(b.layout, bx);
    bool on_x = std::fabs(out.x) > 0.5f;
    float face = on_x ? half.x : half.z, len = on_x ? bx.size.z : bx.size.x;
    for (int i = 0; i < 3; ++i) {
        // Doors sit at -0.3, 0 and 0.3 of the face and are 0.24 of it wide. On a 30 m face that
        // gives centres at -9, 0 and 9, doors of 7.2 m and gaps of 1.8 m.
        float along = (i - 1) * len * 0.3f;
        Vec3 c = out * (face + 0.05f) + (on_x ? Vec3(0, 0, along) : Vec3(along, 0, 0)) +
                 Vec3(0, -half.y + 2.6f, 0);
        add_part(s, t, "BayDoor", Kind::Box, c,
                 on_x ? Vec3(0.1f, 5.0f, len * 0.24f) : Vec3(len * 0.24f, 5.0f, 0.1f), k.fire_red);
        add_part(s, t, "BayLamp", Kind::Box, c + Vec3(0, 2.9f, 0) + out * 0.1f,
                 on_x ? Vec3(0.12f, 0.25f, 1.2f) : Vec3(1.2f, 0.25f, 0.12f), k.lamp_glow);
    }
    add_part(s, t, "SignBand", Kind::Box, out * (face + 0.08f) + Vec3(0, -half.y + 6.2f, 0),
             on_x ? Vec3(0.1f, 0.9f, len * 0.9f) : Vec3(len * 0.9f, 0.9f, 0.1f), k.police_white);
    // The extra 10 m of height is matched by raising the centre 5 m, so the foot stays at street
    // level and the top stands 10 m above the walls. It is set on the side away from the street,
    // half a metre inside the back wall.
    add_part(s, t, "HoseTower", Kind::Box, -out * (face - 3.0f) + Vec3(0, 5.0f, 0),
             {5.0f, bx.size.y + 10.0f, 5.0f}, k.facades[1]);
}

// A parked car on a lot: static, solid, dressed like the traffic.
void parked_car(CityBuild& b, Vec3 at, float yaw, int seed) {
    // No rigidbody is added, so the car stays put as an obstacle when hit.
    const CityLooks& k = *b.looks;
    GameObject& g = b.scene.create("ParkedCar", &b.map->transform());
    g.transform().set_position(at);
    g.transform().set_euler_angles({0, yaw, 0});
    const Vec3 size(1.9f, 1.4f, 4.3f);
    auto& box = g.add_component<BoxCollider>(size);
    box.set_center({0, size.y * 0.5f, 0});
    // The seed may be negative, as a lot west of the origin passes its centre x. The cast wraps it
    // to a large number and the remainder still falls within the palette.
    dress_traffic_vehicle(b.scene, g, TrafficKind::Car, size, k.paints[std::size_t(seed) % k.paints.size()],
                          k);
}

void pavement_block(CityBuild& b, const Box& area, MaterialRef surface) {
    const CityLooks& k = *b.looks;
    Transform& m = b.map->transform();
    Vec3 c(area.centre.x, 0, area.centre.z);
    // The slab is 0.1 m short of the area's edge on each side, so its outer faces stay hidden
    // inside the kerb stones. A null surface means the ordinary pavement.
    add_part(b.scene, m, "Pavement", Kind::Box, c + Vec3(0, kPavementTop * 0.5f, 0),
             {area.size.x - 0.2f, kPavementTop, area.size.z - 0.2f}, surface ? surface : k.pavement);
    // Kerb stones along the four edges.
    const float kw = 0.3f, kh = kKerbTop;
    // Sides 0 and 1 run along x at the +z and -z edges, sides 2 and 3 along z at the +x and -x
    // edges. Each stone is moved in by half its width, so its outer face is flush with the area.
    for (int side = 0; side < 4; ++side) {
        bool along_x = side < 2;
        float sign = side % 2 == 0 ? 1.0f : -1.0f;
        Vec3 at = along_x ? c + Vec3(0, kh * 0.5f, sign * (area.size.z * 0.5f - kw * 0.5f))
                          : c + Vec3(sign * (area.size.x * 0.5f - kw * 0.5f), kh * 0.5f, 0);
        Vec3 size = along_x ? Vec3(area.size.x, kh, kw) : Vec3(kw, kh, area.size.z);
        add_part(b.scene, m, "Kerb", Kind::Box, at, size, k.kerb);
    }
}

void park(CityBuild& b, const Box& area) {
    const CityLooks& k = *b.looks;
    Transform& m = b.map->transform();
    pavement_block(b, area, nullptr);
    Vec3 c(area.centre.x, 0, area.centre.z);
    // Leaves 4 m of pavement between the lawn and each edge of the block.
    const float inner_x = area.size.x - 8.0f, inner_z = area.size.z - 8.0f;
    add_part(b.scene, m, "ParkLawn", Kind::Box, c + Vec3(0, kPavementTop + 0.02f, 0),
             {inner_x, 0.04f, inner_z}, k.grass);
    // The layers rise in small steps: lawn top at 0.19, paths at 0.22, water at 0.23. The pond's
    // rim tops out at 0.21, below the water, and shows only as the 0.6 m ring that sticks out
    // around it.
    add_part(b.scene, m, "ParkPath", Kind::Box, c + Vec3(0, kPavementTop + 0.05f, 0), {inner_x, 0.04f, 3.0f},
             k.park_path);
    add_part(b.scene, m, "ParkPath", Kind::Box, c + Vec3(0, kPavementTop + 0.05f, 0), {3.0f, 0.04f, inner_z},
             k.park_path);
    GameObject& pond = add_part(b.scene, m, "ParkPond", Kind::Cylinder,
                                c + Vec3(14, kPavementTop + 0.06f, 16), {16.0f, 0.04f, 11.0f}, k.water);
    (void)pond;
    add_part(b.scene, m, "PondEdge", Kind::Cylinder, c + Vec3(14, kPavementTop + 0.03f, 16),
             {17.2f, 0.06f, 12.2f}, k.kerb);
    // Trees round the lawn, clear of the row along the south road where trees may burn.
    int seed = 0;
    // Tries 15 spots, all in the +z half of the park, each shifted by up to 3 m. seed moves on
    // only when a tree is planted, so changing what gets skipped also changes the shift, size and
    // leaves of the trees after it.
    for (float dx = -24.0f; dx <= 24.0f; dx += 12.0f)
        for (float dz = 4.0f; dz <= 26.0f; dz += 11.0f) {
            Vec3 p = c + Vec3(dx + 3.0f * hash01(seed, 7), kPavementTop, dz + 3.0f * hash01(seed, 8));
            // The water reaches 8 m by 5.5 m from its centre; the box tested is larger, to leave
            // some room for trunks and leaves.
            if (std::fabs(p.x - (c.x + 14)) < 10.0f && std::fabs(p.z - (c.z + 16)) < 8.0f)
                continue;                                                             // the pond
            if (std::fabs(p.x - c.x) < 2.5f || std::fabs(p.z - c.z) < 2.5f) continue; // the paths
            tree(b, p, 1.0f + 0.3f * hash01(seed, 9), seed, true);
            ++seed;
        }
    for (float dx : {-20.0f, -8.0f, 8.0f})
        add_part(b.scene, m, "Bench", Kind::Box, c + Vec3(dx, kPavementTop + 0.45f, 2.6f),
                 {1.8f, 0.12f, 0.5f}, k.bench_wood);
    pedestrian(b, m, c + Vec3(-6, kPavementTop, 6), 40.0f, 1);
    pedestrian(b, m, c + Vec3(-5, kPavementTop, 7), 220.0f, 2);
    pedestrian(b, m, c + Vec3(10, kPavementTop, -1), 90.0f, 3);
}

void parking_lot(CityBuild& b, const Box& area, int seed) {
    const CityLooks& k = *b.looks;
    Transform& m = b.map->transform();
    pavement_block(b, area, nullptr);
    Vec3 c(area.centre.x, 0, area.centre.z);
    add_part(b.scene, m, "LotSurface", Kind::Box, c + Vec3(0, kPavementTop + 0.02f, 0),
             {area.size.x - 6.0f, 0.04f, area.size.z - 6.0f}, k.asphalt_crossing);
    // Two rows of bays on the side away from the job site's spot (which keeps the middle and its road free).
    const float side = c.x < 0 ? -1.0f : 1.0f; // west lot: rows on its west side; east lot: on its east side
    int n = 0;
    for (int row = 0; row < 2; ++row) {
        // The rows stand 18 m and 27 m from the lot's centre, on its outer side, with their cars
        // turned in opposite directions.
        float x = c.x + side * (18.0f + row * 9.0f);
        for (int bay = 0; bay < 11; ++bay) {
            // Eleven bays, 5 m apart, run from 25 m before the centre to 25 m past it. Each line
            // is drawn 2.5 m before its bay's middle, on the border with the previous bay.
            float z = c.z - 25.0f + bay * 5.0f;
            add_part(b.scene, m, "BayLine", Kind::Box, {x, kPavementTop + 0.05f, z - 2.5f},
                     {5.0f, 0.02f, 0.14f}, k.marking);
            // Each bay is filled with a chance of 55 percent, decided by the hash, so the same
            // bays are taken on every run. n counts only the cars placed, which makes their paints
            // follow one another.
            if (hash01(seed + row, bay) < 0.55f)
                parked_car(b, {x, kPavementTop, z}, row == 0 ? 90.0f : -90.0f, n++ + seed);
        }
    }
}

void office_block(CityBuild& b, const Box& area) {
    const CityLayout& L = b.layout;
    pavement_block(b, area, nullptr);
    // The two buildings that burn on a call stand here all the time, a little inside the fires' boxes, so the
    // water meets the fires first; two more stand behind them.
    int n = 0;
    for (const JobSite& site : L.sites)
        if (site.index == 1)
            for (const FireSpot& f : site.fires) {
                // Taking 0.6 m off the width leaves the walls 0.3 m inside the fire's box on each
                // side. The building is then stood on the ground from its own reduced height
                // rather than from the fire's centre.
                Vec3 size = f.size - Vec3(0.6f, 0.4f, 0.6f);
                building(b, "Office_" + std::to_string(n),
                         {{f.position.x, size.y * 0.5f, f.position.z}, size}, 500 + n, false);
                // The rear building is 34 m further along z and grows by 8 m with each fire: 30 m,
                // then 38 m. The centre height given here is only a placeholder, and the next line
                // sets it from the real height.
                Box back{{f.position.x, 15.0f, f.position.z + 34.0f}, {f.size.x, 30.0f + 8.0f * n, 18.0f}};
                back.centre.y = back.size.y * 0.5f;
                // The names stay distinct for two fires: Office_0 and Office_1 in front, Office_2
                // and Office_3 behind. A third fire would use Office_2 again.
                building(b, "Office_" + std::to_string(n + 2), back, 510 + n, false);
                ++n;
            }
}

} // namespace

// Has to run before the other builders that use b.map, as they attach their objects to the map
// made here.
void build_ground(CityBuild& b) {
    GameObject& map = b.scene.create("Map_City");
    b.map = &map;
    make_box(b.scene, "Ground", b.layout.ground.centre, b.layout.ground.size, b.looks->earth, true,
             &map.transform());
}

void build_roads(CityBuild& b) {
    const CityLayout& L = b.layout;
    const CityLooks& k = *b.looks;
    Scene& s = b.scene;
    Transform& m = b.map->transform();
    for (std::size_t i = 0; i < L.road_segments.size(); ++i) {
        const kit::MapSegment& r = L.road_segments[i];
        Vec3 mid = (r.a + r.b) * 0.5f;
        Vec3 d = r.b - r.a;
        const float len = glm::length(d);
        // Guards against dividing by zero for a segment whose ends coincide.
        d /= std::max(len, 1e-3f);
        // The strip is longer than the segment by half a width at each end, so roads that meet
        // fill the whole square of the crossing instead of leaving notches in its corners.
        GameObject& road = strip(s, m, "Road_" + std::to_string(i), mid, d, len + r.width, r.width, kRoadTop,
                                 kRoadTop, k.asphalt);
        Transform& rt = road.transform();
        (void)rt;
        // The right-hand side when driving from a to b: heading +z it is +x, heading +x it is -z.
        const Vec3 right(d.z, 0.0f, -d.x);
        const float half = r.width * 0.5f;
        // Zebra crossings and stop lines at both ends, dashes and edge lines between them.
        const float zebra_from = half + 0.6f, zebra_len = 3.2f;
        for (int end = 0; end < 2; ++end) {
            Vec3 node = end == 0 ? r.a : r.b;
            Vec3 in = end == 0 ? d : -d; // from the crossing into this road
            Vec3 zc = node + in * (zebra_from + zebra_len * 0.5f);
            // On a 12 m road x runs from -5 to 5 and lays nine stripes. The limit of 5.1 leaves a
            // little slack, so rounding in the repeated sum cannot drop the last one.
            for (float x = -half + 1.0f; x <= half - 0.9f; x += 1.25f)
                strip(s, m, "Zebra", zc + right * x, d, zebra_len, 0.6f, kMarkingTop, 0.02f, k.marking);
            // The stop line across the lane that arrives at this crossing (traffic keeps to the right).
            Vec3 arrive_side = end == 0 ? -right : right;
            // Moved a quarter of the road's width sideways, the line covers just the arriving half
            // and stops a little short of the centre and the edge.
            strip(s, m, "StopLine", node + in * (zebra_from + zebra_len + 0.8f) + arrive_side * (half * 0.5f),
                  in, 0.4f, half - 0.4f, kMarkingTop, 0.02f, k.marking);
        }
        const float from = zebra_from + zebra_len + 1.6f, to = len - from;
        // t is the middle of a 3 m dash, so dashes are 4.5 m apart, and the test on t + 1.5 drops
        // a last dash that would run into the markings at the far end.
        for (float t = from + 1.5f; t + 1.5f < to; t += 7.5f)
            strip(s, m, "CentreDash", r.a + d * t, d, 3.0f, 0.16f, kMarkingTop, 0.02f, k.marking);
        for (float side : {-1.0f, 1.0f})
            strip(s, m, "EdgeLine", r.a + d * ((from + to) * 0.5f) + right * (side * (half - 0.45f)), d,
                  to - from, 0.14f, kMarkingTop, 0.02f, k.marking);
    }
}

void build_buildings(CityBuild& b) {
    const CityLayout& L = b.layout;
    for (const Block& blk : L.blocks) {
        switch (blk.kind) {
        case BlockKind::Buildings:
            pavement_block(b, blk.area, nullptr);
            break;
        case BlockKind::Park:
            park(b, blk.area);
            break;
        case BlockKind::Lot:
            // The centre's x serves as the seed, so lots at different x positions fill their bays
            // differently.
            parking_lot(b, blk.area, int(blk.area.centre.x));
            break;
        case BlockKind::Offices:
            office_block(b, blk.area);
            break;
        }
    }
    // The building nearest the garage's yard is the fire station.
    std::size_t station = 0;
    float best = 1e9f;
    for (std::size_t i = 0; i < L.buildings.size(); ++i) {
        // Only the ground distance counts, so a tall building is not put further away by its
        // higher centre. On a tie the earlier building wins.
        Vec3 d = L.buildings[i].centre - L.garage_position;
        float dd = d.x * d.x + d.z * d.z;
        if (dd < best) {
            best = dd;
            station = i;
        }
    }
    for (std::size_t i = 0; i < L.buildings.size(); ++i) {
        if (i == station && !L.buildings.empty()) {
            fire_station(b, "Building_" + std::to_string(i), L.buildings[i]);
            continue;
        }
        // The index is the seed, so inserting a building in the layout changes the look of those
        // after it. The shop roll uses number 6 because building already uses 1 to 5 with the same
        // seed.
        building(b, "Building_" + std::to_string(i), L.buildings[i], int(i), hash01(int(i), 6) < 0.45f);
    }
}

void build_street_furniture(CityBuild& b) {
    const CityLayout& L = b.layout;
    // Counts the lamps placed over all roads, so that every fourth one gets a real light. Spots
    // skipped near a job site do not count.
    int n = 0;
    for (std::size_t i = 0; i < L.road_segments.size(); ++i) {
        const kit::MapSegment& r = L.road_segments[i];
        Vec3 d = r.b - r.a;
        const float len = glm::length(d);
        d /= std::max(len, 1e-3f);
        const Vec3 right(d.z, 0.0f, -d.x);
        const float half = r.width * 0.5f;
        // Lamps staggered on the two sides, trees between them; outer edges of the city have them too.
        const struct {
            float t, side;
            bool lamp;
        } spots[] = {{0.25f, 1, true},   {0.75f, 1, true}, {0.5f, -1, true},   {0.38f, -1, false},
                     {0.62f, -1, false}, {0.5f, 1, false}, {0.14f, -1, false}, {0.86f, 1, false}};
        for (const auto& sp : spots) {
            // Lamps stand close to the kerb so that their arms reach the road; trees go 1.4 m
            // further back, out of the lamps' line.
            const float off = sp.lamp ? half + 0.9f : half + 2.3f;
            Vec3 p = r.a + d * (len * sp.t) + right * (sp.side * off);
            if (near_job_site(L, p)) continue;
            p.y = kPavementTop;
            if (sp.lamp)
                street_lamp(b, p, -right * sp.side, n++ % 4 == 0);
            else
                tree(b, p, 0.8f + 0.25f * hash01(int(i), int(sp.t * 100)), int(i) + int(sp.t * 10), true);
        }
        // Now and then someone waits at a crossing.
        if (i % 3 == 0) {
            // One metre past the crossing road's edge and 1.2 m off this road, on its right: the
            // corner of the pavement. The person faces across the road.
            Vec3 p = r.a + d * (half + 1.0f) + right * (half + 1.2f);
            if (!near_job_site(L, p))
                pedestrian(b, b.map->transform(), p + Vec3(0, kPavementTop, 0), yaw_of(-right), int(i));
        }
    }
    // Trees on the grass beyond the outer roads.
    const Box& g = L.ground;
    const float x0 = g.centre.x - g.size.x * 0.5f + 12.0f, x1 = g.centre.x + g.size.x * 0.5f - 12.0f;
    const float z1 = g.centre.z + g.size.z * 0.5f - 12.0f;
    int seed = 900;
    for (float x = x0; x <= x1; x += 22.0f) {
        tree(b, {x + 6.0f * hash01(seed, 1), 0.0f, z1 - 8.0f * hash01(seed, 2)}, 1.2f, seed, true);
        ++seed;
    }
    for (float z = -190.0f; z <= z1; z += 22.0f) {
        tree(b, {x0 + 6.0f * hash01(seed, 3), 0.0f, z}, 1.2f, seed, true);
        tree(b, {x1 - 6.0f * hash01(seed, 4), 0.0f, z + 9.0f}, 1.2f, seed + 1, true);
        // Two trees were planted with seed and seed + 1, so stepping by two keeps the seeds from
        // repeating.
        seed += 2;
    }
}

void build_bounds(CityBuild& b) {
    const CityLayout& L = b.layout;
    for (std::size_t i = 0; i < L.walls.size(); ++i) {
        GameObject& w = make_box(b.scene, "Wall_" + std::to_string(i), L.walls[i].centre, L.walls[i].size,
                                 b.pal.dark, true, &b.map->transform());
        // Only the drawing is switched off; the box stays solid and holds vehicles inside the
        // city. This counts on make_box giving the object a Shape.
        w.get_component<Shape>()->visible = false;
    }
}

void build_harbour(CityBuild& b) {
    const CityLayout& L = b.layout;
    const CityLooks& k = *b.looks;
    Scene& s = b.scene;
    Transform& m = b.map->transform();
    make_box(s, "Seabed", L.seabed.centre, L.seabed.size, k.quay, true, &m);
    // The surface is not solid, so a vehicle falls through it and comes to rest on the seabed,
    // which is.
    Vec3 water_top(L.seabed.centre.x, -0.6f, L.seabed.centre.z);
    make_box(s, "Harbour_Water", water_top, {L.seabed.size.x, 0.02f, L.seabed.size.z}, k.water, false, &m);
    // The quay: a stone wall down to the seabed, a yellow edge line and bollards, all without colliders, so
    // driving off the edge still ends in the water.
    const float quay_z = L.seabed.centre.z + L.seabed.size.z * 0.5f;
    const float width = L.seabed.size.x, mid_x = L.seabed.centre.x;
    // With the seabed centred at -8 the depth is 8.5, and the wall runs from 0.02 down to -8.48,
    // past the seabed's centre, so no gap shows below it.
    const float depth = -L.seabed.centre.y + 0.5f;
    add_part(s, m, "QuayWall", Kind::Box, {mid_x, -depth * 0.5f + 0.02f, quay_z + 0.6f}, {width, depth, 1.2f},
             k.quay);
    add_part(s, m, "QuayEdge", Kind::Box, {mid_x, 0.03f, quay_z + 1.6f}, {width, 0.04f, 0.4f}, k.quay_edge);
    // The paving's top is at 0.03 and the yellow line's at 0.05, so the line stays visible where
    // they overlap.
    add_part(s, m, "QuayPaving", Kind::Box, {mid_x, 0.015f, quay_z + 5.0f}, {width, 0.03f, 8.0f}, k.pavement);
    for (float x = mid_x - width * 0.5f + 6.0f; x < mid_x + width * 0.5f; x += 14.0f)
        add_part(s, m, "Bollard", Kind::Cylinder, {x, 0.35f, quay_z + 2.4f}, {0.45f, 0.7f, 0.45f}, k.bollard);
    // A wooden pier reaching out west of the middle, solid to drive on, with a lighthouse at its end.
    {
        const float px = mid_x - 100.0f, len = 36.0f;
        // The deck is 0.4 thick and centred at -0.2, which puts its top at height 0. Its near end
        // touches the quay line, so a vehicle can drive straight on.
        GameObject& pier =
            make_box(s, "Pier", {px, -0.2f, quay_z - len * 0.5f}, {7.0f, 0.4f, len}, k.deck, true, &m);
        Transform& t = pier.transform();
        for (float z = -len * 0.5f + 2.0f; z < len * 0.5f; z += 6.0f)
            for (float x : {-3.2f, 3.2f})
                add_part(s, t, "PierPost", Kind::Cylinder, {x, -2.0f, z}, {0.45f, 4.0f, 0.45f}, k.trunk);
        for (float x : {-3.4f, 3.4f})
            add_part(s, t, "PierRail", Kind::Box, {x, 0.75f, 0}, {0.12f, 0.12f, len}, k.police_white);
        GameObject& tower = make_box(s, "Lighthouse", {px, 5.0f, quay_z - len - 3.0f}, {4.0f, 10.4f, 4.0f},
                                     k.police_white, true, &m);
        Transform& lt = tower.transform();
        for (float y : {-2.5f, 2.5f})
            add_part(s, lt, "LighthouseBand", Kind::Box, {0, y, 0}, {4.05f, 1.4f, 4.05f}, k.ambulance_red);
        add_part(s, lt, "LighthouseLamp", Kind::Cylinder, {0, 6.0f, 0}, {2.6f, 1.6f, 2.6f}, k.lamp_glow);
        add_part(s, lt, "LighthouseCap", Kind::Cylinder, {0, 7.1f, 0}, {3.0f, 0.6f, 3.0f}, k.ambulance_red);
        // The base is 7 m long and centred 3 m past the pier's end, so it overlaps the deck by
        // half a metre and leaves no gap, with its top at the same height.
        GameObject& base = make_box(s, "LighthouseBase", {px, -0.2f, quay_z - len - 3.0f}, {7.0f, 0.4f, 7.0f},
                                    k.quay, true, &m);
        (void)base;
    }
    // Boats moored along the quay, clear of the burning boat's spot in the middle.
    int n = 0;
    for (float x : {-190.0f, -120.0f, -60.0f, 70.0f, 130.0f, 200.0f}) {
        GameObject& boat = s.create("MooredBoat", &m);
        // The boat's origin is at the water's surface, so the hull, from -0.4 to 1.2 around it,
        // sits 0.4 m deep. Boats lie 8 to 12 m out from the quay.
        boat.transform().set_position({x, -0.6f, quay_z - 8.0f - 4.0f * hash01(n, 11)});
        // A turn of 90 degrees lays the hull along the quay, and up to 3 degrees either way keeps
        // the row from looking ruled.
        boat.transform().set_euler_angles({0, 90.0f + 6.0f * (hash01(n, 12) - 0.5f), 0});
        Transform& t = boat.transform();
        const float len = 9.0f + 5.0f * hash01(n, 13);
        add_part(s, t, "Hull", Kind::Box, {0, 0.4f, 0}, {3.4f, 1.6f, len}, k.hull);
        add_part(s, t, "HullStripe", Kind::Box, {0, 0.75f, 0}, {3.45f, 0.25f, len + 0.02f}, k.hull_stripe);
        // A square box turned by 45 degrees makes the point of the bow. Its diagonal, 2.4 * 1.414
        // = 3.39, matches the hull's width of 3.4, so change the two together.
        add_part(s, t, "Bow", Kind::Box, {0, 0.4f, len * 0.5f}, {2.4f, 1.6f, 2.4f}, k.hull, {0, 45, 0});
        add_part(s, t, "Deck", Kind::Box, {0, 1.22f, 0}, {3.2f, 0.05f, len - 0.4f}, k.deck);
        add_part(s, t, "Wheelhouse", Kind::Box, {0, 2.2f, -len * 0.15f}, {2.4f, 1.9f, 3.0f}, k.hull);
        // Slightly larger than the wheelhouse all round, so the glass shows as a band on its walls
        // instead of being buried in them.
        add_part(s, t, "WheelhouseGlass", Kind::Box, {0, 2.5f, -len * 0.15f}, {2.45f, 0.7f, 3.05f},
                 k.car_glass);
        ++n;
    }
}

void build_sun(CityBuild& b) {
    GameObject& sun = b.scene.create("Sun");
    // A directional light shines the same everywhere, so only this rotation matters and no
    // position is set.
    sun.transform().set_euler_angles({50, 30, 0});
    auto& light = sun.add_component<Light>();
    light.type = Light::Type::Directional;
    light.intensity = 1.0f;
}

void build_start_points(CityBuild& b) {
    const CityLayout& L = b.layout;
    GameObject& respawn = b.scene.create("ResetandRespwan_Point");
    // Raised 0.3 m above the start point, so a vehicle put back here drops onto the road and does
    // not begin inside it. Both points share the same yaw.
    respawn.transform().set_position(L.start_position + Vec3(0, 0.3f, 0));
    respawn.transform().set_euler_angles({0, L.start_yaw, 0});
    GameObject& start = b.scene.create("startPoint");
    start.transform().set_position(L.start_position);
    start.transform().set_euler_angles({0, L.start_yaw, 0});
    b.respawn = &respawn;
    b.start = &start;
}

} // namespace scenes
