// Diamonds to pick up along the streets, the five job sites whose fires the calls send the player to, the
// mission direction arrow and the harbour's deep water.
#include "engine/audio/AudioClip.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "game/camera/Rotate.h"
#include "game/effects/LookBehaviours.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Water_behave.h"
#include "game/gameplay/diamondcollector.h"
#include "game/missions/CALLSYSTEM.h"
#include "scenes/CityParts.h"

#include <algorithm>

#include <string>

namespace scenes {

using namespace engine;

namespace {

using Kind = Shape::Kind;

// The cap, not the rate, is meant to limit the live count. 1600 particles a second living 1.1 s
// could keep about 1760 alive, so kRelightBudget has to stay below that for the count to reach it;
// lowering the rate or the lifetime lowers this ceiling too. The emitter starts at the top of the
// fire's box, and build_job_sites moves it for tall buildings.
ParticleSystem& add_flames(Scene& s, GameObject& fire, const Vec3& size) {
    GameObject& flames = s.create("Flames", &fire.transform());
    flames.transform().set_local_position({0, size.y * 0.5f, 0});
    flames.transform().set_local_euler_angles({-90, 0, 0}); // emit upwards
    auto& p = flames.add_component<ParticleSystem>();
    p.set_max_particles(game::CALLSYSTEM::kRelightBudget);
    p.emission_rate = 1600.0f; // more than the budget lasts, so the live count shows the budget
    p.lifetime = 1.1f;
    p.start_speed = 3.0f;
    p.spread_degrees = 35.0f;
    p.gravity = -0.15f; // flames rise
    p.start_size = 0.6f;
    p.start_color = Color(1.0f, 0.55f, 0.1f, 1.0f);
    p.end_color = Color(0.6f, 0.1f, 0.05f, 0.0f);
    p.look = ParticleSystem::Look::Flame;
    p.end_size_scale = 0.35f;
    return p;
}

// The fire's size decides how big its flames look: a burning building flames from a wide top.
float flame_size(const Vec3& size) {
    // Takes 16 percent of the wider horizontal side and ignores the height: a box 12 wide gives
    // 1.92. Anything narrower than about 5.6 gets the minimum of 0.9, anything wider than 20 the
    // maximum of 3.2.
    return std::clamp(std::max(size.x, size.z) * 0.16f, 0.9f, 3.2f);
}

// Extra tongues of flame at the corners of a large fire: no budget of their own, they follow the main one.
ParticleSystem& add_tongue(Scene& s, GameObject& fire, Vec3 at, float size) {
    // The position is relative to the centre of the fire's box. The emitter points straight up
    // here; callers that want it to lean replace the rotation afterwards.
    GameObject& g = s.create("FlameTongue", &fire.transform());
    g.transform().set_local_position(at);
    g.transform().set_local_euler_angles({-90, 0, 0});
    auto& p = g.add_component<ParticleSystem>();
    p.set_max_particles(160);
    p.emission_rate = 180.0f;
    p.lifetime = 0.9f;
    p.start_speed = 2.6f;
    p.spread_degrees = 25.0f;
    p.gravity = -0.2f;
    p.start_size = size;
    p.end_size_scale = 0.3f;
    p.start_color = Color(1.0f, 0.6f, 0.15f, 1.0f);
    p.end_color = Color(0.7f, 0.12f, 0.04f, 0.0f);
    p.look = ParticleSystem::Look::Flame;
    return p;
}

// Here the rate sets the density, not the cap: 14 a second living 5 s keep about 70 puffs alive,
// below the 90 allowed. The puffs start 1.5 above the box's top, at 1.2 times the flame size, so
// the floor of 1.2 only matters for flames smaller than 1.0. Each puff grows to four times its
// size as it fades.
ParticleSystem& add_smoke(Scene& s, GameObject& fire, const Vec3& size) {
    GameObject& g = s.create("Smoke", &fire.transform());
    g.transform().set_local_position({0, size.y * 0.5f + 1.5f, 0});
    g.transform().set_local_euler_angles({-90, 0, 0});
    auto& p = g.add_component<ParticleSystem>();
    p.set_max_particles(90);
    p.emission_rate = 14.0f;
    p.lifetime = 5.0f;
    p.start_speed = 2.2f;
    p.spread_degrees = 18.0f;
    p.gravity = -0.05f;
    p.start_size = std::max(1.2f, flame_size(size) * 1.2f);
    p.end_size_scale = 4.0f;
    p.start_color = Color(0.18f, 0.17f, 0.16f, 0.55f);
    p.end_color = Color(0.45f, 0.45f, 0.46f, 0.0f);
    p.look = ParticleSystem::Look::Smoke;
    return p;
}

// What burns: a look for each fire, built on the fire's object (whose own box is hidden).
void dress_fire(CityBuild& b, GameObject& fire, const JobSite& site, const FireSpot& f) {
    const CityLooks& k = *b.looks;
    Scene& s = b.scene;
    Transform& t = fire.transform();
    // Only the plain box stops being drawn; the parts added below carry shapes of their own. The
    // fire must have been made with a Shape, as make_box does in build_job_sites.
    fire.get_component<Shape>()->visible = false;
    const Vec3 sz = f.size, half = f.size * 0.5f;
    // The fire's origin is the centre of its box and the ground is taken to be at world height 0,
    // so a box centred 1.5 up has its ground at local -1.5.
    const float ground = -f.position.y; // local height of the ground
    // Sites 0 to 2 have one look each, whatever their fires are called. Every other index ends in
    // the default case, where the fire's name picks the vehicle.
    switch (site.index) {
    case 0: // a motor boat
        add_part(s, t, "Hull", Kind::Box, {0, 0, 0}, sz, k.hull);
        // The stripe is slightly larger than the hull, standing 2.5 cm proud on each side, because
        // faces lying in the same plane would flicker.
        add_part(s, t, "HullStripe", Kind::Box, {0, half.y * 0.4f, 0}, {sz.x + 0.05f, 0.3f, sz.z + 0.02f},
                 k.hull_stripe);
        add_part(s, t, "Deck", Kind::Box, {0, half.y + 0.03f, 0}, {sz.x - 0.3f, 0.06f, sz.z - 0.4f},
                 k.charred);
        add_part(s, t, "Wheelhouse", Kind::Box, {0, half.y + 1.0f, -sz.z * 0.15f},
                 {sz.x * 0.7f, 1.9f, sz.z * 0.3f}, k.charred);
        break;
    case 1: // an office building: the permanent one stands inside; here only its scorched roof
        // The slab is 0.1 thick and centred 0.05 below the top, so its upper face is level with
        // the top of the fire's box. It stops 0.5 short of each edge.
        add_part(s, t, "ScorchedRoof", Kind::Box, {0, half.y - 0.05f, 0}, {sz.x - 1.0f, 0.1f, sz.z - 1.0f},
                 k.charred);
        break;
    case 2: // a tree (the park's own stands inside)
        // A little larger than the canopy build_site_trees makes, so that it covers it. The two
        // centres meet when the fire's box tops out at 8.0: 8.0 - 3.05 = 4.95, and the park's
        // canopy sits at 0.15 + 4.8 = 4.95. Change the numbers in both places together.
        add_part(s, t, "BurntCanopy", Kind::Sphere, {0, half.y - 3.05f, 0}, {3.85f, 4.45f, 3.85f}, k.charred);
        break;
    default: { // vehicles: a tanker, a bus, a car, a jeep
        // The names must match the layout's exactly, in this spelling; a fire with any other name
        // gets the car body below.
        const bool tanker = f.name == "olitanker", bus = f.name == "bus";
        MaterialRef paint = tanker ? k.tanker_silver : (bus ? k.bus_orange : k.charred);
        add_part(s, t, "Chassis", Kind::Box, {0, ground + 0.55f, 0}, {sz.x * 0.9f, 0.4f, sz.z}, k.chassis);
        if (tanker) {
            add_part(s, t, "Cab", Kind::Box, {0, ground + 1.7f, half.z - 1.2f}, {sz.x, 2.2f, 2.4f},
                     k.paints[2]);
            // The cylinder is turned to lie along the vehicle, so its second size is its length.
            // On a box 10 long the cab fills 2.6 to 5.0 and the tank -4.8 to 2.4, which leaves a
            // gap of 0.2 behind the cab and at the rear.
            add_part(s, t, "Tank", Kind::Cylinder, {0, ground + 2.0f, -1.2f}, {sz.x, sz.z - 2.8f, 2.8f},
                     paint, {90, 0, 0});
        } else if (bus) {
            add_part(s, t, "Body", Kind::Box, {0, ground + 1.75f, 0}, {sz.x, 2.5f, sz.z}, paint);
            add_part(s, t, "Windows", Kind::Box, {0, ground + 2.3f, 0}, {sz.x + 0.04f, 0.9f, sz.z - 1.2f},
                     k.car_glass);
        } else {
            add_part(s, t, "Body", Kind::Box, {0, ground + 0.75f, 0}, {sz.x, 0.75f, sz.z}, paint);
            // The cabin is as tall as whatever the box has above 1.2, so the box must be higher
            // than that. A box 1.8 high gives a cabin of 0.6, which overlaps the body's upper edge
            // a little.
            add_part(s, t, "Cabin", Kind::Box, {0, ground + 1.35f, -0.2f},
                     {sz.x * 0.86f, sz.y - 1.2f, sz.z * 0.5f}, k.car_glass);
        }
        // One wheel per corner, with the axles 1.2 in from the ends. The wheel's radius of 0.45
        // equals the height of its centre, so it just touches the ground.
        for (float sx : {-1.0f, 1.0f})
            for (float sz_ : {-1.0f, 1.0f})
                add_part(s, t, "Wheel", Kind::Cylinder,
                         {sx * (sz.x * 0.5f - 0.15f), ground + 0.45f, sz_ * (half.z - 1.2f)},
                         {0.9f, 0.35f, 0.9f}, k.tyre, {0, 0, 90});
        break;
    }
    }
}

} // namespace

void build_diamonds(CityBuild& b) {
    const CityLayout& L = b.layout;
    const CityLooks& k = *b.looks;
    for (std::size_t i = 0; i < L.diamonds.size(); ++i) {
        GameObject& d = b.scene.create("Diamond_" + std::to_string(i));
        d.transform().set_position(L.diamonds[i]);
        // A cut stone standing on its point, spinning and bobbing, with a few sparkles round it.
        GameObject& gem = b.scene.create("Gem", d);
        gem.add_component<game::rotate>().axis = {0.0f, 90.0f, 0.0f};
        gem.add_component<game::Bobber>();
        // 35.26 degrees is the angle between a cube's face diagonal and its space diagonal, and 45
        // the one between an edge and a face diagonal, so the two turns belong together.
        add_part(b.scene, gem.transform(), "GemStone", Kind::Box, {0, 0, 0}, Vec3(0.8f), k.diamond,
                 {45, 0, 35.26f});
        auto& sparkle = d.add_component<ParticleSystem>();
        sparkle.set_max_particles(12);
        sparkle.emission_rate = 6.0f;
        sparkle.lifetime = 0.9f;
        sparkle.start_speed = 0.7f;
        sparkle.spread_degrees = 180.0f;
        sparkle.start_size = 0.22f;
        sparkle.end_size_scale = 0.2f;
        sparkle.start_color = Color(0.85f, 0.97f, 1.0f, 1.0f);
        sparkle.end_color = Color(0.5f, 0.9f, 1.0f, 0.0f);
        sparkle.look = ParticleSystem::Look::Spark;
        // The trigger hangs on the diamond's root, not on the gem, so the spinning and bobbing do
        // not move the pick-up volume.
        GameObject& pick = make_trigger(b.scene, "Pickup", {0, 0, 0}, {1.6f, 2.0f, 1.6f}, &d.transform());
        pick.add_component<game::diamondcollector>();
    }
}

// Needs b.calls, so build_controllers must have run. Each site adds one entry to FireMission,
// Fire_missions and b.sites in the same pass; keep the three pushes together so that the lists
// stay in step.
void build_job_sites(CityBuild& b) {
    Scene& s = b.scene;
    game::CALLSYSTEM& calls = *b.calls;
    for (const JobSite& site : b.layout.sites) {
        GameObject& root = s.create("FireMission_" + std::to_string(site.index));
        root.transform().set_position(site.centre);
        root.set_active(false);
        game::MissonFire record;
        for (const FireSpot& f : site.fires) {
            // dress_fire hides the shape that wears this material, so changing it does not change
            // how the fire looks.
            auto mat = site.index == 2 ? b.pal.leaves : (site.index == 1 ? b.pal.building : b.pal.fire_red);
            GameObject& fire =
                make_box(s, f.name, f.position - site.centre, f.size, mat, true, &root.transform());
            dress_fire(b, fire, site, f);
            ParticleSystem& flames = add_flames(s, fire, f.size);
            auto& look = fire.add_component<game::FireLook>();
            look.flames = &flames;
            look.full_budget = game::CALLSYSTEM::kRelightBudget;
            look.full_size = flame_size(f.size);
            look.smoke = &add_smoke(s, fire, f.size);
            // The test is strict: a box exactly 8.0 high keeps its flames on top like the small
            // fires.
            if (f.size.y > 8.0f) { // a building: it burns out of the windows on its street side
                const Vec3 h = f.size * 0.5f;
                Vec3 to_street = site.approach - site.centre;
                // Snaps the direction from the centre to the approach point to the nearer
                // horizontal axis, giving the outward normal of the street wall. An offset of (3,
                // 0, -20) gives (0, 0, -1). A tie goes to the z axis, and no offset at all gives
                // -z.
                Vec3 n = std::fabs(to_street.x) > std::fabs(to_street.z)
                             ? Vec3(to_street.x > 0 ? 1.0f : -1.0f, 0, 0)
                             : Vec3(0, 0, to_street.z > 0 ? 1.0f : -1.0f);
                // The normal turned a quarter round the vertical: it runs along the wall, so
                // windows can be placed sideways with it.
                const Vec3 across(n.z, 0.0f, -n.x);
                // Both are half sizes: face is the distance from the centre to the street wall,
                // width half the length of that wall. The components of n are only 0 or 1 in size,
                // so 0.5 separates them cleanly.
                const float face = std::fabs(n.x) > 0.5f ? h.x : h.z,
                            width = std::fabs(n.x) > 0.5f ? h.z : h.x;
                // Leans out from the vertical by about 19 degrees, the arctangent of 0.35, so the
                // flames climb the wall yet clear it.
                const Quat out_and_up = look_rotation(glm::normalize(n * 0.35f + kUp));
                // The budget's flames from a window on the second floor, tongues from others and the roof.
                flames.transform().set_local_position(n * (face + 0.4f) + Vec3(0, -h.y + 7.6f, 0));
                // Replaces the upright pose from add_flames, which suits a fire burning from its
                // top.
                flames.transform().set_local_rotation(out_and_up);
                flames.spread_degrees = 28.0f;
                // x is a fraction of the wall's half length and y a height above the foot of the
                // box; z is not used. With a half length of 10 the first window is 5.5 to one side
                // and 4.2 up. The heights do not scale with the building, so the top row needs a
                // box higher than 14.4. The rows are 3.4 apart, and the main flames at 7.6 fill
                // the row missing here.
                const Vec3 windows[] = {{-0.55f, 4.2f, 0},
                                        {0.5f, 4.2f, 0},
                                        {-0.2f, 11.0f, 0},
                                        {0.6f, 14.4f, 0},
                                        {-0.6f, 14.4f, 0}};
                for (const Vec3& w : windows) {
                    ParticleSystem& t = add_tongue(
                        s, fire, n * (face + 0.3f) + across * (w.x * width) + Vec3(0, -h.y + w.y, 0),
                        look.full_size * 0.75f);
                    t.transform().set_local_rotation(out_and_up);
                    look.tongues.push_back(&t);
                }
                // The two roof tongues keep the upright direction of add_tongue; only those at the
                // windows lean.
                for (Vec3 at : {Vec3(-h.x * 0.5f, h.y, -h.z * 0.4f), Vec3(h.x * 0.4f, h.y, h.z * 0.3f)})
                    look.tongues.push_back(&add_tongue(s, fire, at, look.full_size * 0.9f));
                // Moves the smoke from the middle of the roof to halfway towards the street wall,
                // nearer the burning windows.
                look.smoke->transform().set_local_position(n * (face * 0.5f) + Vec3(0, h.y + 1.0f, 0));
            }
            // The record is handed to the call system after this loop, so every flame system has
            // to be in it by then. Tongues and smoke stay out of it.
            record.Fires_is_mission.push_back(&flames);
        }
        GameObject& beacon = s.create("SiteLight", &root.transform());
        // From 12 up, a range of 40 reaches about 38 across the ground. As a child of the root,
        // the light belongs to the site and is not lit while the site is inactive.
        beacon.transform().set_local_position({0, 12, 0});
        auto& light = beacon.add_component<Light>();
        light.type = Light::Type::Point;
        light.color = Color(1.0f, 0.4f, 0.1f, 1.0f);
        light.intensity = 3.0f;
        light.range = 40.0f;
        calls.FireMission.push_back(&root);
        calls.Fire_missions.push_back(record);
        b.sites.push_back(&root);
    }
}

// Trees of the park that burn on a call: they stand there all the time, inside the fires' boxes.
void build_site_trees(CityBuild& b) {
    // Needs b.map from build_ground. The trees hang under the map and not under the site's root,
    // which starts inactive and would hide them.
    const CityLooks& k = *b.looks;
    for (const JobSite& site : b.layout.sites) {
        if (site.index != 2) continue;
        for (const FireSpot& f : site.fires) {
            GameObject& t = b.scene.create("ParkTree", &b.map->transform());
            t.transform().set_position({f.position.x, 0.15f, f.position.z});
            add_part(b.scene, t.transform(), "Trunk", Kind::Cylinder, {0, 1.6f, 0}, {0.45f, 3.2f, 0.45f},
                     k.trunk);
            add_part(b.scene, t.transform(), "Canopy", Kind::Sphere, {0, 4.8f, 0}, {3.6f, 4.2f, 3.6f},
                     k.leaves[1]);
            // Covers the trunk only, raised by half its height because the tree's origin is at its
            // foot. The canopy has no collider.
            auto& c = t.add_component<BoxCollider>(Vec3(0.5f, 3.2f, 0.5f));
            c.set_center({0, 1.6f, 0});
        }
    }
}

void build_direction_arrow(CityBuild& b) {
    GameObject& arrow = b.scene.create("Directional_Arrow_obj");
    arrow.add_component<Shape>(Shape::Kind::Box, Vec3(0.4f, 0.2f, 1.6f), b.pal.green);
    arrow.set_active(false);
    // Needs the game manager from build_controllers. The arrow is handed over inactive, with its
    // long side along its forward axis.
    b.gm->Directional_Arrow_obj = &arrow;
}

void build_deep_water(CityBuild& b) {
    // The root keeps the rotation it is spawned with; the emitter below it points up.
    Prefab splash = [](Scene& sc) -> GameObject& {
        GameObject& g = sc.create("Splash");
        GameObject& emitter = sc.create("SplashEmitter", g);
        emitter.transform().set_local_euler_angles({-90, 0, 0});
        auto& p = emitter.add_component<ParticleSystem>();
        p.emission_rate = 400.0f;
        p.lifetime = 0.6f;
        p.start_speed = 6.0f;
        p.spread_degrees = 50.0f;
        p.gravity = 1.0f;
        p.start_color = Color(0.8f, 0.9f, 1.0f, 0.9f);
        p.end_color = Color(0.9f, 0.95f, 1.0f, 0.0f);
        p.start_size = 0.5f;
        p.end_size_scale = 1.6f;
        p.look = ParticleSystem::Look::Droplet;
        return g;
    };
    const CityLayout& L = b.layout;
    // The camera, black screen and loading text are copied into each volume as pointers here, so
    // the parts that set them must have run; a value set in CityBuild later would not reach the
    // water.
    for (std::size_t i = 0; i < L.water_volumes.size(); ++i) {
        GameObject& vol = make_trigger(b.scene, "Harbour_DeepWater_" + std::to_string(i),
                                       L.water_volumes[i].centre, L.water_volumes[i].size);
        auto& wb = vol.add_component<game::Water_behave>();
        wb.splash = splash;
        wb.split = splash;
        wb.blackScreen = b.black;
        wb.camera = b.camera;
        wb.water_sound = AudioClip::make("water_splash", 1.2f);
        wb.LoadingText = b.loading_text;
        wb.xtime = 3.0f;
    }
}

} // namespace scenes
