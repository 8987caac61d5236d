// Vehicle bodies from boxes and cylinders. Heights are written above the ground and moved to the vehicle's
// origin (which rides `ride` metres above the ground) when the part is made.
#include "scenes/VehicleLooks.h"

#include "engine/looks/LensFlare.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "game/effects/LookBehaviours.h"
#include "game/effects/SirensLights.h"

#include <algorithm>

namespace scenes {

using namespace engine;
using Kind = Shape::Kind;

namespace {

// Builds parts of one vehicle, heights above the ground.
struct Body {
    Scene& s;
    GameObject& car;
    const CityLooks& k;
    float ride; // origin above the ground

    // c is the part's centre. With ride = 0.8, a part written at height 1.0 gets the local height
    // 0.2.
    GameObject& box(const std::string& name, Vec3 c, Vec3 size, MaterialRef m, Vec3 euler = Vec3(0.0f)) {
        return add_part(s, car.transform(), name, Kind::Box, c - Vec3(0, ride, 0), size, std::move(m), euler);
    }
    // size.x and size.z are diameters and size.y is the length along the axis, so a cylinder that
    // should lie down needs a turn in euler.
    GameObject& cyl(const std::string& name, Vec3 c, Vec3 size, MaterialRef m, Vec3 euler = Vec3(0.0f)) {
        return add_part(s, car.transform(), name, Kind::Cylinder, c - Vec3(0, ride, 0), size, std::move(m),
                        euler);
    }

    // Four wheels that roll and steer, their outer faces just outside the body's sides so they show.
    void wheels(float radius, float width, float track, float base, bool spokes, float body_width) {
        auto& turner = car.add_component<game::WheelTurner>();
        turner.radius = radius;
        turner.wheel_base = base;
        const char* names[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
        for (int i = 0; i < 4; ++i) {
            float side = (i % 2 == 0) ? -1.0f : 1.0f;
            const float x = std::max(track * 0.5f, body_width * 0.5f - width * 0.5f + 0.04f);
            Vec3 c(side * x, radius, i < 2 ? base * 0.5f : -base * 0.5f);
            GameObject& w = cyl(names[i], c, {radius * 2, width, radius * 2}, k.tyre, {0, 0, 90 * side});
            add_part(s, w.transform(), "Hub", Kind::Cylinder, {0, 0, 0},
                     {radius * 1.25f, width + 0.03f, radius * 1.25f}, k.rim);
            if (spokes)
                add_part(s, w.transform(), "Spoke", Kind::Box, {0, 0, 0},
                         {radius * 1.3f, width + 0.05f, radius * 0.22f}, k.chassis);
            turner.wheels.push_back({&w.transform(), i < 2, side});
        }
    }

    // Head and tail lamps at the ends of a body `length` long; a spot light throws the headlights' beam.
    void lamps(float width, float length, float head_y, float tail_y, bool beam) {
        // The headlights are 0.36 m wide, so their outer edges stay 14 cm inside the body's sides.
        const float x = width * 0.5f - 0.32f;
        for (float sx : {-1.0f, 1.0f}) {
            box("Headlight", {sx * x, head_y, length * 0.5f + 0.02f}, {0.36f, 0.16f, 0.06f}, k.headlight);
            box("Taillight", {sx * x, tail_y, -length * 0.5f - 0.02f}, {0.34f, 0.14f, 0.06f}, k.taillight);
        }
        // Traffic passes false here and gets the lamp boxes without a light; with a beam, one spot
        // on the centre line serves both headlights.
        if (!beam) return;
        GameObject& spot = s.create("HeadlightBeam", &car.transform());
        // Not made through box(), so ride has to be taken off here.
        spot.transform().set_local_position(Vec3(0, head_y - ride, length * 0.5f + 0.3f));
        // From lamps 1 m up, 8 degrees brings the middle of the beam to the road about 7 m ahead.
        spot.transform().set_local_euler_angles({8, 0, 0}); // a little down onto the road
        auto& l = spot.add_component<Light>(Light::Type::Spot, Color(1.0f, 0.95f, 0.82f, 1.0f), 2.2f);
        l.range = 38.0f;
        l.spot_angle = 70.0f;
    }

    // The siren lights: their component above a holder of the glows (shown only while the siren is on), a
    // front pair that takes turns and a rear chain of three, all every `waitt` seconds.
    game::SirensLights* sirens = nullptr;
    GameObject* glows = nullptr;
    void begin_sirens(float waitt) {
        // On an object of its own, so the vehicle's first child stays free (the towed car of mission 5).
        GameObject& holder = s.create("Sirens", &car.transform());
        glows = &s.create("SirenGlows", &holder.transform());
        glows->set_active(false);
        sirens = &holder.add_component<game::SirensLights>();
        sirens->waitt = waitt;
        sirens->Rear_flare_1 = true; // the chain starts at its first group
    }

    // One siren lamp: its dark lens on the body and, in the holder, its glow with the lamp light and the
    // lit lens (a shade larger, over the dark one), which light together.
    engine::Ref<LensFlare> siren_lamp(const std::string& name, Vec3 c, Vec3 size, MaterialRef dark,
                                      MaterialRef lit, Color glow, float brightness, float reach) {
        box(name, c, size, dark);
        GameObject& g = s.create(name + "Glow", &glows->transform());
        g.transform().set_local_position(c - Vec3(0, ride, 0));
        g.add_component<Shape>(Kind::Box, size * 1.06f, lit);
        auto& light = g.add_component<Light>(Light::Type::Point, glow, 1.3f);
        light.range = reach;
        auto& flare = g.add_component<LensFlare>(glow, brightness);
        game::set_flare_lit(flare, false); // dark until the first flip
        return &flare;
    }

    // A roof bar of two lamps, red on the left and blue on the right.
    void siren_bar(Vec3 c, float width) {
        box("SirenBase", c - Vec3(0, 0.1f, 0), {width, 0.08f, 0.4f}, k.chassis);
        const Vec3 size{width * 0.46f, 0.2f, 0.36f};
        const float x = width * 0.26f;
        sirens->LeftFlares.push_back(siren_lamp("SirenLeft", c + Vec3(-x, 0.04f, 0), size, k.siren_red_off,
                                                k.siren_red_on, Color(1.0f, 0.1f, 0.05f, 1.0f), 1.0f, 10.0f));
        sirens->RigthFlares.push_back(siren_lamp("SirenRight", c + Vec3(x, 0.04f, 0), size, k.siren_blue_off,
                                                 k.siren_blue_on, Color(0.15f, 0.35f, 1.0f, 1.0f), 1.0f,
                                                 10.0f));
    }

    // Three rear lamps across the back at height y, lit one after another from the left: amber at the
    // sides, red in the middle.
    void rear_chain(float y, float z, float width) {
        game::SirensLights::Flares* groups[] = {&sirens->RL1, &sirens->RL2, &sirens->RL3};
        const Vec3 size{0.26f, 0.16f, 0.08f};
        for (int i = 0; i < 3; ++i) {
            const bool middle = i == 1;
            const Vec3 c((i - 1) * width * 0.36f, y, z);
            groups[i]->push_back(siren_lamp(
                "SirenRear" + std::to_string(i + 1), c, size, middle ? k.siren_red_off : k.siren_amber_off,
                middle ? k.siren_red_on : k.siren_amber_on,
                middle ? Color(1.0f, 0.1f, 0.05f, 1.0f) : Color(1.0f, 0.55f, 0.05f, 1.0f), 0.5f, 6.0f));
        }
    }
};

void fire_engine(Body& b, const kit::VehicleTuning& t) {
    const CityLooks& k = b.k;
    const float W = t.body_size.x, L = t.body_size.z, bottom = b.ride - t.body_size.y * 0.5f;
    b.box("Chassis", {0, bottom + 0.3f, 0}, {W - 0.7f, 0.45f, L - 0.3f}, k.chassis);
    // Cab at the front, equipment body behind it.
    b.box("Cab", {0, bottom + 1.55f, L * 0.5f - 1.3f}, {W, 2.4f, 2.6f}, k.fire_red);
    b.box("Windscreen", {0, bottom + 2.2f, L * 0.5f + 0.005f}, {W - 0.3f, 0.95f, 0.05f}, k.car_glass);
    b.box("CabWindows", {0, bottom + 2.2f, L * 0.5f - 0.9f}, {W + 0.03f, 0.85f, 1.3f}, k.car_glass);
    b.box("Bumper", {0, bottom + 0.55f, L * 0.5f + 0.05f}, {W, 0.35f, 0.2f}, k.chrome);
    b.box("Grille", {0, bottom + 1.05f, L * 0.5f + 0.01f}, {W * 0.5f, 0.5f, 0.04f}, k.chrome);
    const float rear_len = L - 2.6f, rear_z = -L * 0.5f + rear_len * 0.5f;
    b.box("EquipmentBody", {0, bottom + 1.4f, rear_z}, {W, 2.1f, rear_len}, k.fire_red);
    b.box("Stripe", {0, bottom + 0.85f, 0}, {W + 0.03f, 0.2f, L - 0.1f}, k.fire_stripe);
    for (int i = 0; i < 3; ++i) // roller shutters of the lockers
        b.box("Locker", {0, bottom + 1.6f, rear_z - rear_len * 0.33f + i * rear_len * 0.33f},
              {W + 0.02f, 1.1f, rear_len * 0.28f}, k.chrome);
    // The ladder lies on the equipment body's roof, its turntable at the back.
    const float roof = bottom + 2.45f;
    b.cyl("LadderTurntable", {0, roof + 0.1f, -L * 0.5f + 0.9f}, {1.0f, 0.2f, 1.0f}, k.chrome);
    b.box("RearDoor", {0, bottom + 1.4f, -L * 0.5f - 0.01f}, {W - 0.5f, 1.6f, 0.04f}, k.chrome);
    b.box("RearBumper", {0, bottom + 0.5f, -L * 0.5f - 0.06f}, {W, 0.3f, 0.16f}, k.chassis);
    for (float z : {-L * 0.5f + 1.6f, L * 0.5f - 3.2f})
        b.box("LadderSupport", {0, roof + 0.2f, z}, {0.9f, 0.35f, 0.15f}, k.chassis);
    const float ladder_len = L - 1.4f, ladder_z = -L * 0.5f + 0.6f + ladder_len * 0.5f;
    GameObject& ladder = b.s.create("Ladder", &b.car.transform());
    ladder.transform().set_local_position(Vec3(0, roof + 0.4f - b.ride, ladder_z));
    Transform& lt = ladder.transform();
    for (float sx : {-0.42f, 0.42f})
        add_part(b.s, lt, "LadderRail", Kind::Box, {sx, 0, 0}, {0.08f, 0.16f, ladder_len}, k.ladder);
    for (int r = 0; r < int(ladder_len / 0.55f); ++r)
        add_part(b.s, lt, "LadderRung", Kind::Box, {0, 0, -ladder_len * 0.5f + 0.3f + r * 0.55f},
                 {0.84f, 0.05f, 0.06f}, k.ladder);
    b.box("CannonMount", {0, roof + 0.05f, 1.6f}, {0.6f, 0.2f, 0.6f}, k.chassis);
    b.siren_bar({0, bottom + 2.95f, L * 0.5f - 1.2f}, 1.8f);
    b.rear_chain(bottom + 2.3f, -L * 0.5f - 0.05f, W);
    b.lamps(W, L, bottom + 0.95f, bottom + 0.8f, true);
    b.wheels(t.wheel_radius, 0.5f, t.track_width, t.wheel_base, true, W);
}

// A car-shaped body: lower body, glass cabin with a roof, bumpers, lamps and wheels.
struct CarShape {
    // Callers fill these by position, so the order matters. bottom and body_top are heights above
    // the ground, while cabin_h is measured up from body_top.
    float width, length, bottom, body_top, cabin_h, cabin_len, cabin_z;
    // roof may be null; car() then uses the paint for the roof and pillars.
    MaterialRef paint, roof;
};

void car(Body& b, const CarShape& c, float wheel_r, float track, float base, bool spokes, bool beam) {
    const CityLooks& k = b.k;
    // The body's skirt stops just below the wheel centres, so the wheels show under it.
    const float skirt = std::max(c.bottom, wheel_r * 0.8f);
    b.box("Body", {0, (skirt + c.body_top) * 0.5f, 0}, {c.width, c.body_top - skirt, c.length}, c.paint);
    // Reaches from bottom to 4 cm above the skirt, so it overlaps the body and leaves no slit. It
    // is narrower than the body, which leaves room for the wheels beside it.
    b.box("Sill", {0, (c.bottom + skirt) * 0.5f + 0.02f, 0},
          {c.width * 0.8f, skirt - c.bottom + 0.04f, c.length * 0.9f}, k.chassis);
    b.box("Cabin", {0, c.body_top + c.cabin_h * 0.5f, c.cabin_z}, {c.width * 0.86f, c.cabin_h, c.cabin_len},
          k.car_glass);
    b.box("Roof", {0, c.body_top + c.cabin_h + 0.03f, c.cabin_z},
          {c.width * 0.84f, 0.07f, c.cabin_len * 0.86f}, c.roof ? c.roof : c.paint);
    // A thin slice through the cabin, slightly wider than the glass, so it shows as a post on both
    // sides.
    b.box("Pillars", {0, c.body_top + c.cabin_h * 0.5f, c.cabin_z}, {c.width * 0.87f, c.cabin_h, 0.14f},
          c.roof ? c.roof : c.paint);
    for (float z : {c.length * 0.5f + 0.04f, -c.length * 0.5f - 0.04f})
        b.box("Bumper", {0, c.bottom + 0.14f, z}, {c.width * 0.98f, 0.2f, 0.12f}, k.chassis);
    b.lamps(c.width, c.length, c.body_top - 0.18f, c.body_top - 0.16f, beam);
    b.wheels(wheel_r, 0.28f, track, base, spokes, c.width);
}

} // namespace

void dress_garage_vehicle(Scene& s, GameObject& vehicle, GarageVehicle kind, const kit::VehicleTuning& t,
                          const CityLooks& k) {
    if (auto* own = vehicle.get_component<Shape>()) own->visible = false; // the parts draw the vehicle
    Body b{s, vehicle, k, t.ride_height()};
    if (kind != GarageVehicle::Sports) b.begin_sirens(0.2f);
    const float bottom = b.ride - t.body_size.y * 0.5f;
    const float W = t.body_size.x, L = t.body_size.z, top = bottom + t.body_size.y;
    switch (kind) {
    case GarageVehicle::FireEngine:
        fire_engine(b, t);
        break;
    case GarageVehicle::Police:
        car(b,
            {W, L, bottom, bottom + 0.72f, top - bottom - 0.78f, L * 0.46f, -0.15f, k.police_blue,
             k.police_white},
            t.wheel_radius, t.track_width, t.wheel_base, true, true);
        b.box("Doors", {0, bottom + 0.45f, -0.1f}, {W + 0.02f, 0.42f, L * 0.42f}, k.police_white);
        b.siren_bar({0, top + 0.02f, -0.15f}, 1.2f);
        b.rear_chain(bottom + 0.95f, -L * 0.5f - 0.05f, W * 0.8f);
        break;
    case GarageVehicle::Ambulance:
    case GarageVehicle::RescueVan: {
        // The rescue van is the ambulance's body in orange with a red band and no cross.
        const bool van = kind == GarageVehicle::RescueVan;
        const MaterialRef body = van ? k.bus_orange : k.ambulance_white;
        const float cab_len = 1.7f;
        b.box("Chassis", {0, bottom + 0.2f, 0}, {W - 0.5f, 0.3f, L - 0.2f}, k.chassis);
        b.box("Cab", {0, bottom + 0.95f, L * 0.5f - cab_len * 0.5f}, {W - 0.1f, 1.1f, cab_len}, body);
        b.box("Windscreen", {0, bottom + 1.25f, L * 0.5f - cab_len * 0.5f + 0.1f},
              {W - 0.05f, 0.55f, cab_len - 0.5f}, k.car_glass);
        b.box("Box", {0, (bottom + 0.5f + top) * 0.5f, -cab_len * 0.5f},
              {W, top - bottom - 0.5f, L - cab_len}, body);
        b.box("Stripe", {0, bottom + 0.9f, 0}, {W + 0.03f, 0.28f, L - 0.1f}, k.ambulance_red);
        if (!van) {
            b.box("CrossBar", {0, bottom + 1.85f, -cab_len * 0.5f}, {W + 0.03f, 0.24f, 0.75f},
                  k.ambulance_red);
            b.box("CrossPost", {0, bottom + 1.85f, -cab_len * 0.5f}, {W + 0.03f, 0.75f, 0.24f},
                  k.ambulance_red);
        }
        for (float z : {L * 0.5f + 0.04f, -L * 0.5f - 0.04f})
            b.box("Bumper", {0, bottom + 0.25f, z}, {W * 0.98f, 0.22f, 0.12f}, k.chassis);
        b.siren_bar({0, top + 0.05f, L * 0.5f - cab_len - 0.3f}, 1.6f);
        b.rear_chain(top - 0.2f, -L * 0.5f - 0.05f, W);
        b.lamps(W, L, bottom + 0.7f, bottom + 0.8f, true);
        b.wheels(t.wheel_radius, 0.32f, t.track_width, t.wheel_base, true, W);
        break;
    }
    case GarageVehicle::Sports:
        car(b,
            {W, L, bottom, bottom + 0.55f, top - bottom - 0.58f, L * 0.38f, -0.35f, k.sports_yellow,
             k.sports_black},
            t.wheel_radius, t.track_width, t.wheel_base, true, true);
        b.box("Spoiler", {0, bottom + 0.9f, -L * 0.5f + 0.2f}, {W * 0.9f, 0.06f, 0.35f}, k.sports_black);
        for (float sx : {-0.6f, 0.6f})
            b.box("SpoilerPost", {sx, bottom + 0.72f, -L * 0.5f + 0.25f}, {0.06f, 0.32f, 0.12f},
                  k.sports_black);
        b.box("Stripes", {0, bottom + 0.555f, 0.9f}, {0.5f, 0.01f, L * 0.42f}, k.sports_black);
        break;
    }
}

void dress_water_cannon(Scene& s, GameObject& nozzle, const CityLooks& k) {
    Transform& t = nozzle.transform();
    // Placed directly in the nozzle's own space, so no ride is taken off, and the parts follow the
    // nozzle as it aims.
    add_part(s, t, "CannonTurret", Kind::Cylinder, {0, -0.12f, 0}, {0.5f, 0.28f, 0.5f}, k.chrome);
    // The barrel points along the nozzle's forward, where the water leaves.
    add_part(s, t, "CannonBarrel", Kind::Cylinder, {0, 0, 0.45f}, {0.16f, 1.0f, 0.16f}, k.chrome, {90, 0, 0});
    // Overlaps the barrel's end: the barrel runs to 0.95 and the tip from 0.92 to 1.04.
    add_part(s, t, "CannonTip", Kind::Cylinder, {0, 0, 0.98f}, {0.22f, 0.12f, 0.22f}, k.fire_red, {90, 0, 0});
}

void dress_traffic_vehicle(Scene& s, GameObject& vehicle, TrafficKind kind, const Vec3& size,
                           MaterialRef paint, const CityLooks& k) {
    // With a ride of 0 the heights pass through unchanged, so a traffic vehicle's origin has to
    // lie on the ground.
    Body b{s, vehicle, k, 0.0f};
    const float W = size.x, L = size.z, H = size.y;
    switch (kind) {
    case TrafficKind::Car:
        // Body and glass end at 0.88 + (H - 0.92), 4 cm under H, and the roof panel closes the
        // gap. The track of W - 0.3 gives way in wheels() to the position 4 cm outside the body.
        car(b, {W, L, 0.28f, 0.88f, H - 0.92f, L * 0.45f, -0.2f, paint, nullptr}, 0.34f, W - 0.3f, L * 0.6f,
            false, false);
        break;
    case TrafficKind::Taxi:
        car(b, {W, L, 0.28f, 0.88f, H - 0.92f, L * 0.45f, -0.15f, paint, nullptr}, 0.34f, W - 0.3f, L * 0.6f,
            false, false);
        // Spans H + 0.01 to H + 0.19 at the cabin's own z, so it stands on the roof panel, whose
        // top is at H + 0.025.
        b.box("TaxiSign", {0, H + 0.1f, -0.15f}, {0.6f, 0.18f, 0.25f}, k.headlight);
        break;
    case TrafficKind::Van: {
        const float cab_len = 1.4f;
        b.box("Cab", {0, 0.85f, L * 0.5f - cab_len * 0.5f}, {W - 0.05f, 1.15f, cab_len}, paint);
        b.box("Windscreen", {0, 1.2f, L * 0.5f - cab_len * 0.5f + 0.05f}, {W, 0.5f, cab_len - 0.4f},
              k.car_glass);
        // Fills the length behind the cab, from 0.55 up to H. It stays white whatever the paint,
        // which shows on the cab and the stripe.
        b.box("Box", {0, (0.55f + H) * 0.5f, -cab_len * 0.5f}, {W, H - 0.55f, L - cab_len}, k.police_white);
        b.box("Stripe", {0, 1.0f, -cab_len * 0.5f}, {W + 0.02f, 0.3f, L - cab_len - 0.2f}, paint);
        for (float z : {L * 0.5f + 0.04f, -L * 0.5f - 0.04f})
            b.box("Bumper", {0, 0.4f, z}, {W * 0.98f, 0.2f, 0.12f}, k.chassis);
        b.lamps(W, L, 0.7f, 0.7f, false);
        b.wheels(0.38f, 0.3f, W - 0.3f, L * 0.62f, false, W);
        break;
    }
    }
}

} // namespace scenes
