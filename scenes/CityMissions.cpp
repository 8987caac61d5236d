// The six story missions in the city: glowing start rings on the streets, each mission's objects (finish
// rings, the helicopter, the checkpoint chain, the getaway car, the tow yard, the drums and the rain), the
// cash pickups, and the mission panels, wired to the story controllers as a level designer would wire them.
// Objects are named after the field that holds them and buttons after the operation they call.
#include "engine/core/Runtime.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CityBehaviours.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/Player_Behaviour.h"
#include "game/missions/StoryBehaviours.h"
#include "kit/Minimap.h"
#include "kit/TextAnimation.h"
#include "scenes/CityParts.h"
#include "scenes/StoryLayout.h"

#include <cmath>
#include <functional>
#include <string>

namespace scenes {

using namespace engine;

namespace {

// The materials the mission objects share. build_story_missions fills one set and lends it to the
// helpers. Because rings of one kind use one material, recolouring it changes them together:
// `finish`, for example, also colours the helicopter pad, the arrow and the last checkpoint of the
// chain.
struct Looks {
    std::shared_ptr<Material> start, finish, chain, checkpoint, arrest, yard, beam, heli, heli_glass, rotor,
        getaway, drum, rope, cash;
};

// A ring on the road with a light beam over it: what a player drives into. The trigger is the object itself.
GameObject& ring(Scene& s, const std::string& name, const Vec3& at, float yaw, std::shared_ptr<Material> mat,
                 Transform* parent, Vec3 size = Vec3(11.0f, 4.0f, 6.0f), bool beam = true) {
    // `at` is the point on the ground, while the trigger box is placed by its centre, hence the
    // lift by half its height: with size.y = 4 the centre is 2 above the ground and the box
    // reaches from 0 to 4.
    GameObject& g = make_trigger(s, name, at + Vec3(0, size.y * 0.5f, 0), size, parent);
    if (parent) {
        // Writes the place once more as a world position, so that `at` means the same point with
        // or without a parent.
        g.transform().set_position(at + Vec3(0, size.y * 0.5f, 0));
    }
    g.transform().set_euler_angles(Vec3(0, yaw, 0));
    GameObject& disc = s.create("Ring", g);
    // The disc hangs from the trigger's centre: for a height of 4 its local y is -2 + 0.06 =
    // -1.94, which puts it 0.06 above the ground. That small gap keeps it from lying in the same
    // plane as the road surface and flickering.
    disc.transform().set_local_position(Vec3(0, -size.y * 0.5f + 0.06f, 0));
    // Both x and z come from size.x, which keeps the disc round. The default width of 11 gives 8.8
    // by 8.8, so the disc reaches past a trigger that is 6 deep: a car can touch its edge before
    // it enters the trigger.
    disc.add_component<Shape>(Shape::Kind::Cylinder, Vec3(size.x * 0.8f, 0.04f, size.x * 0.8f), mat);
    if (beam) {
        GameObject& b = s.create("Beam", g);
        // The column's foot meets the ground: the trigger's centre is at 2, plus 5 makes 7, which
        // is half of the column's 14. This fits a trigger height of 4, which the rings below all
        // have; another height would lift or sink the foot.
        b.transform().set_local_position(Vec3(0, 5.0f, 0));
        b.add_component<Shape>(Shape::Kind::Cylinder, Vec3(0.5f, 14.0f, 0.5f), mat);
        auto& light = b.add_component<Light>();
        light.type = Light::Type::Point;
        // The light takes its colour from the ring's material, so the road is lit in the same
        // colour as the ring without a second colour to keep in step.
        light.color = mat->color();
        light.intensity = 2.5f;
        light.range = 25.0f;
    }
    return g;
}

// Makes an object with nothing but a position and a heading, to mark where a vehicle can be put.
// `height` is added to the ground point, and the callers pass the y of the layout's start position
// so that a vehicle does not end up with its origin at road level. It has no parent, so switching
// a mission group off leaves it alone.
GameObject& pose(Scene& s, const std::string& name, const Vec3& at, float yaw, float height) {
    GameObject& g = s.create(name);
    g.transform().set_position(at + Vec3(0, height, 0));
    g.transform().set_euler_angles(Vec3(0, yaw, 0));
    return g;
}

// The helicopter: fuselage, cabin glass, tail boom, fin, skids, and turning main and tail rotors.
GameObject& helicopter(Scene& s, const std::string& name, const Looks& k, Transform* parent,
                       GameObject** rotor_out, GameObject** tail_out) {
    // The model is built around the fuselage's centre with its nose along +z: the cabin sits at z
    // = 2 and the tail at -6.9. A null `parent` is accepted, as for the parked helicopter.
    GameObject& h = s.create(name, parent);
    h.add_component<Shape>(Shape::Kind::Capsule, Vec3(2.4f, 2.6f, 5.5f), k.heli);
    make_box(s, "Cabin", {0, 0.3f, 2.0f}, {2.0f, 1.4f, 1.6f}, k.heli_glass, false, &h.transform());
    // The boom is 5 long around z = -4.6, so it runs from -7.1 to -2.1. The fuselage, 5.5 long,
    // ends at -2.75, and the overlap of 0.65 hides the joint.
    make_box(s, "TailBoom", {0, 0.4f, -4.6f}, {0.5f, 0.5f, 5.0f}, k.heli, false, &h.transform());
    make_box(s, "Fin", {0, 1.3f, -6.9f}, {0.2f, 1.6f, 0.9f}, k.heli, false, &h.transform());
    make_box(s, "SkidLeft", {-1.1f, -1.6f, 0}, {0.15f, 0.15f, 4.2f}, k.rotor, false, &h.transform());
    make_box(s, "SkidRight", {1.1f, -1.6f, 0}, {0.15f, 0.15f, 4.2f}, k.rotor, false, &h.transform());
    GameObject& mast = s.create("RotorMast", h);
    mast.transform().set_local_position({0, 1.6f, 0.3f});
    mast.add_component<Shape>(Shape::Kind::Cylinder, Vec3(0.3f, 0.5f, 0.3f), k.rotor);
    // An empty pivot at the hub with the two crossed blades as children. Turning this one object
    // spins both blades about their middle, while the mast stays still. The tail rotor below is
    // built the same way.
    GameObject& rotor = s.create("Rotor", mast);
    rotor.transform().set_local_position({0, 0.3f, 0});
    make_box(s, "BladeA", {0, 0, 0}, {10.0f, 0.06f, 0.35f}, k.rotor, false, &rotor.transform());
    make_box(s, "BladeB", {0, 0, 0}, {0.35f, 0.06f, 10.0f}, k.rotor, false, &rotor.transform());
    GameObject& tail = s.create("TailRotor", h);
    tail.transform().set_local_position({0.35f, 1.3f, -6.9f});
    make_box(s, "TailBlade", {0, 0, 0}, {0.05f, 1.8f, 0.2f}, k.rotor, false, &tail.transform());
    // The pivots are handed out for whoever is to turn them; a caller with no use for them passes
    // null.
    if (rotor_out) *rotor_out = &rotor;
    if (tail_out) *tail_out = &tail;
    return h;
}

// What the story's parts share while the level is built: the plan, the looks, the two controllers, the
// six mission groups, and what the minimap and the director are handed at the end.
struct Story {
    CityBuild& b;
    Scene& s;
    const StoryLayout& L;
    Looks k;
    game::Mission_Manager* mm = nullptr;
    game::Mission_Panel_system* mps = nullptr;
    GameObject* minimap_obj = nullptr;
    GameObject* ropes = nullptr;
    GameObject* racks = nullptr;
    game::GetawayDriver* driver = nullptr;
    std::vector<GameObject*> group; // "MissionObjects_" 1 to 6
    std::vector<Ref<GameObject>> targets, cps4, cps5;

    // Finish rings lie across the street the mission arrives on.
    float end_yaw(int mission) const {
        const auto& r = L.mission(mission).route;
        return yaw_of(r.back() - r[r.size() - 2]);
    }
};

Looks story_looks() {
    const LookBook& book = content().looks;
    auto look = [&book](const char* name) { return book.make("missions", name); };
    Looks k;
    k.start = look("MissionStart");
    k.finish = look("MissionFinish");
    k.chain = look("MissionPickup");
    k.checkpoint = look("MissionCheckpoint");
    k.arrest = look("MissionArrest");
    k.yard = look("MissionYard");
    k.heli = look("HeliBody");
    k.heli_glass = look("HeliGlass");
    k.rotor = look("Rotor");
    k.getaway = look("GetawayCar");
    k.drum = look("Drum");
    k.rope = look("Rope");
    k.cash = look("Cash");

    return k;
}

void story_controllers(Story& st) {
    Scene& s = st.s;
    CityBuild& b = st.b;
    // Controllers.
    GameObject& mm_obj = s.create("Mission_Manager");
    auto& mm = mm_obj.add_component<game::Mission_Manager>();
    st.mm = &mm;
    GameObject& mps_obj = s.create("Mission_Panel_system");
    auto& mps = mps_obj.add_component<game::Mission_Panel_system>();
    st.mps = &mps;
    mm.VeH_manager = b.vm;
    mm.Drovik_Canvas = b.drive;
    mps.Drovik_canVas = b.drive;
    GameObject* minimap_obj = s.find_any("miniMap");
    st.minimap_obj = minimap_obj;
    mm.miniMap = minimap_obj;
}

// The towed car of mission 5 on every garage vehicle, and one tow rope per showroom vehicle.
void towed_cars(Story& st) {
    Scene& s = st.s;
    const Looks& k = st.k;
    CityBuild& b = st.b;
    game::Mission_Manager& mm = *st.mm;
    // The trigger handling rides on every garage vehicle; the towed car of mission 5 is each one's first
    // child, hidden until the tow job starts.
    for (GameObject* car : b.cars) {
        auto& pb = car->add_component<game::Player_Behaviour>();
        pb.PlayerCar = car;
        std::vector<Transform*> before = car->transform().children();
        float half_len = 2.2f;
        if (auto* box = car->get_component<BoxCollider>()) half_len = box->size().z * 0.5f;
        GameObject& towed = s.create("RopeCar", *car);
        towed.transform().set_local_position(Vec3(0, -0.25f, -half_len - 6.6f));
        towed.add_component<Shape>(Shape::Kind::Box, Vec3(1.9f, 1.3f, 4.2f), b.pal.white);
        make_box(s, "RopeCarCabin", {0, 0.9f, -0.3f}, {1.7f, 0.6f, 2.0f}, b.pal.glass, false,
                 &towed.transform());
        towed.set_active(false);
        for (Transform* c : before) { // first child: move the others behind it
            c->set_parent(nullptr, true);
            c->set_parent(&car->transform(), true);
        }
    }
    GameObject& ropes = s.create("Rope_Cars");
    st.ropes = &ropes;
    for (int v = 0; v < 5; ++v) {
        // One tow rope per showroom vehicle, from its hitch to the towed car.
        GameObject& rope = make_box(s, "Rope_Car_" + std::to_string(v), {0, 0, -2.2f},
                                    {0.08f + 0.02f * v, 0.08f, 4.4f}, k.rope, false, &ropes.transform());
        rope.set_active(false);
        mm.Rope_Cars.push_back(&rope);
    }
}

// A start ring and a restart pose for each mission.
void start_rings(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    CityBuild& b = st.b;
    game::Mission_Manager& mm = *st.mm;
    // Start rings.
    GameObject& points = s.create("MainParent_MissionPoints");
    mm.MainParent_MissionPoints = &points;
    for (const StoryMission& m : L.missions) {
        GameObject& t = ring(s, "MissionTrigger_" + std::to_string(m.number), m.trigger, m.yaw, k.start,
                             &points.transform(), Vec3(12.0f, 4.0f, 6.0f));
        mm.MissionPoints.push_back(&t);
        // The restart pose lies behind the ring, clear of it, so a restart does not stand in the ring.
        const Vec3 back = -Vec3(std::sin(glm::radians(m.yaw)), 0.0f, std::cos(glm::radians(m.yaw)));
        mm.RestartPoints.push_back(&pose(s, "RestartPoints_" + std::to_string(m.number),
                                         m.trigger + back * L.restart_behind_ring, m.yaw,
                                         b.layout.start_position.y));
    }
}

// The six mission object groups, off until their mission starts.
void mission_groups(Story& st) {
    Scene& s = st.s;
    game::Mission_Manager& mm = *st.mm;
    // Mission object groups.
    GameObject& groups = s.create("Main_Parent_MissionObjects");
    groups.set_active(false);
    mm.Main_Parent_MissionObjects = &groups;
    std::vector<GameObject*>& group = st.group;
    for (int i = 1; i <= 6; ++i) {
        GameObject& g = s.create("MissionObjects_" + std::to_string(i), groups);
        g.set_active(false);
        group.push_back(&g);
        mm.MissionObjects.push_back(&g);
    }
}

// Mission 1: the timed run's finish.
void mission1(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    std::vector<GameObject*>& group = st.group;
    std::vector<Ref<GameObject>>& targets = st.targets;
    auto end_yaw = [&st](int mission) { return st.end_yaw(mission); };
    targets.push_back(
        &ring(s, "Finsih_point_Mission_1", L.finish1, end_yaw(1), k.finish, &group[0]->transform()));
}

// Mission 2: the helicopter, its beacon while chased, its pad and the finish ring beside it.
void mission2(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    game::Mission_Manager& mm = *st.mm;
    std::vector<GameObject*>& group = st.group;
    std::vector<Ref<GameObject>>& targets = st.targets;
    auto end_yaw = [&st](int mission) { return st.end_yaw(mission); };
    GameObject *rotor = nullptr, *tail = nullptr;
    GameObject& heli = helicopter(s, "heliCopter", k, &group[1]->transform(), &rotor, &tail);
    auto& flight = heli.add_component<game::HeliFlight>();
    flight.route = L.heli_route;
    flight.pad = L.heli_pad;
    flight.rotor = rotor;
    flight.tail_rotor = tail;
    mm.heliCopter = &heli;
    targets.push_back(&heli);
    GameObject& beacon = s.create("MissionPoint2Part1", heli);
    beacon.transform().set_local_position({0, -2.0f, 0});
    beacon.add_component<Shape>(Shape::Kind::Sphere, Vec3(0.8f), k.arrest);
    auto& beacon_light = beacon.add_component<Light>();
    beacon_light.type = Light::Type::Point;
    beacon_light.color = Color(1.0f, 0.2f, 0.1f, 1.0f);
    beacon_light.range = 30.0f;
    mm.MissionPoint2Part1 = &beacon;
    make_box(s, "HeliPad", L.heli_pad + Vec3(0, 0.03f, 0), {12.0f, 0.06f, 12.0f}, k.finish, false,
             &group[1]->transform());
    GameObject& final2 =
        ring(s, "Mission2FinalPoint", L.finish2, end_yaw(2), k.finish, &group[1]->transform());
    final2.add_component<game::HeliFinish>();
    final2.set_active(false);
    mm.Mission2FinalPoint = &final2;
    targets.push_back(&final2);
    GameObject& parked = helicopter(s, "start_Heli", k, nullptr, nullptr, nullptr);
    parked.transform().set_position(L.mission(2).trigger + Vec3(14.0f, 1.7f, 0));
    parked.set_active(false);
    mm.start_Heli = &parked;
}

// Mission 3: the checkpoint chain, only its first entry lit.
void mission3(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    game::Mission_Manager& mm = *st.mm;
    std::vector<GameObject*>& group = st.group;
    std::vector<Ref<GameObject>>& targets = st.targets;
    for (std::size_t i = 0; i < L.chain.size(); ++i) {
        std::string name =
            i + 1 == L.chain.size() ? "FinalCheckPoint" : "CheckPoint_" + std::to_string(i + 1);
        Vec3 h(0, 0, 1);
        point_along(L.mission(3).route, 0, &h);
        GameObject& c = ring(s, name, L.chain[i], 0, i + 1 == L.chain.size() ? k.finish : k.chain,
                             &group[2]->transform(), Vec3(11.0f, 4.0f, 11.0f));
        c.set_active(i == 0);
        mm.Misson1PickUpObj.push_back(&c);
        targets.push_back(&c);
    }
}

// Mission 4: the getaway car with its arrest zone, the checkpoints and the arrest ring.
void mission4(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    CityBuild& b = st.b;
    game::Mission_Manager& mm = *st.mm;
    std::vector<GameObject*>& group = st.group;
    std::vector<Ref<GameObject>>& targets = st.targets;
    GameObject& getaway = s.create("Mission4Getaway", *group[3]);
    getaway.add_component<Shape>(Shape::Kind::Box, Vec3(1.9f, 1.3f, 4.4f), k.getaway);
    getaway.add_component<BoxCollider>(Vec3(1.9f, 1.3f, 4.4f));
    getaway.add_component<Rigidbody>(1300.0f).set_kinematic(true);
    make_box(s, "GetawayCabin", {0, 0.9f, -0.3f}, {1.7f, 0.6f, 2.2f}, b.pal.dark, false,
             &getaway.transform());
    GameObject& zone = s.create("ArrestZone", getaway);
    zone.set_tag("Mission4Gangstercollider");
    zone.transform().set_local_position({0, 0.5f, -12.0f});
    zone.add_component<BoxCollider>(Vec3(14.0f, 5.0f, 24.0f)).set_trigger(true);
    auto& driver = getaway.add_component<game::GetawayDriver>();
    st.driver = &driver;
    driver.loop = L.getaway_loop;
    driver.start_s = L.getaway_start;
    driver.stop_s = L.getaway_stop;
    targets.push_back(&getaway);
    GameObject& final4 = ring(s, "Mission_4_FinalPoint", L.final4, L.final4_yaw, k.arrest,
                              &group[3]->transform(), Vec3(12.0f, 4.0f, 12.0f));
    final4.set_active(false);
    driver.final_point = &final4;
    targets.push_back(&final4);
    for (int i = 0; i < 2; ++i) {
        GameObject& cp = ring(s, "mission 4 check point " + std::to_string(i + 1), L.checkpoints4[i],
                              L.checkpoints4_yaw[i], k.checkpoint, &group[3]->transform());
        st.cps4.push_back(&cp);
    }
    const float ride = b.layout.start_position.y;
    mm.Mission4PointsToResetBiker = {
        &pose(s, "Mission4PointsToResetBiker_0", L.checkpoints4[0], L.checkpoints4_yaw[0], ride),
        &pose(s, "Mission4PointsToResetBiker_1", L.reset4_between, L.reset4_between_yaw, ride),
        &pose(s, "Mission4PointsToResetBiker_2", L.checkpoints4[1], L.checkpoints4_yaw[1], ride)};
}

// Mission 5: the tow job's checkpoints and the yard, where both finish triggers lie.
void mission5(Story& st) {
    CityBuild& b = st.b;
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    game::Mission_Manager& mm = *st.mm;
    std::vector<GameObject*>& group = st.group;
    std::vector<Ref<GameObject>>& targets = st.targets;
    auto end_yaw = [&st](int mission) { return st.end_yaw(mission); };
    const float ride = b.layout.start_position.y;
    for (int i = 0; i < 2; ++i) {
        GameObject& cp = ring(s, "mission 5 check point " + std::to_string(i + 1), L.checkpoints5[i],
                              L.checkpoints5_yaw[i], k.checkpoint, &group[4]->transform());
        st.cps5.push_back(&cp);
        mm.Mission5PointsToResetBiker.push_back(&pose(s, "Mission5PointsToResetBiker_" + std::to_string(i),
                                                      L.checkpoints5[i], L.checkpoints5_yaw[i], ride));
    }
    targets.push_back(&ring(s, "Mission 5 Finish point", L.delivery5, end_yaw(5), k.yard,
                            &group[4]->transform(), Vec3(12.0f, 4.0f, 10.0f)));
    ring(s, "Mission_5_FinalPoint", L.delivery5, end_yaw(5), k.yard, &group[4]->transform(),
         Vec3(12.0f, 4.0f, 10.0f), false);
}

// Mission 6: the drums, their placements per showroom vehicle, the rain, the arrow and the finish.
void mission6(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    game::Mission_Manager& mm = *st.mm;
    std::vector<GameObject*>& group = st.group;
    std::vector<Ref<GameObject>>& targets = st.targets;
    auto end_yaw = [&st](int mission) { return st.end_yaw(mission); };
    targets.push_back(
        &ring(s, "Finish_point_mission_6", L.finish6, end_yaw(6), k.finish, &group[5]->transform()));
    for (int i = 0; i < 4; ++i) {
        GameObject& drum = s.create("Mission6_drums_" + std::to_string(i));
        drum.add_component<Shape>(Shape::Kind::Cylinder, Vec3(0.7f, 0.9f, 0.7f), k.drum);
        drum.set_active(false);
        mm.Mission6_drums.push_back(&drum);
    }
    GameObject& racks = s.create("DrumRacks");
    st.racks = &racks;
    const char* rack_names[] = {"Drum_positions", "Drum_positon_Jeep02", "Drum_positon_Jeep03",
                                "Drum_positon_Jeep04", "Drum_positon_Jeep05"};
    game::Mission_Manager::Objects* rack_fields[] = {&mm.Drum_positions, &mm.Drum_positon_Jeep02,
                                                     &mm.Drum_positon_Jeep03, &mm.Drum_positon_Jeep04,
                                                     &mm.Drum_positon_Jeep05};
    const int rack_sizes[] = {4, 3, 2, 3, 4};
    for (int v = 0; v < 5; ++v) {
        GameObject& rack = s.create(rack_names[v], racks);
        for (int i = 0; i < rack_sizes[v]; ++i) {
            GameObject& spot = s.create(std::string(rack_names[v]) + "_" + std::to_string(i), rack);
            float x = rack_sizes[v] == 4 ? (i % 2 == 0 ? -0.45f : 0.45f)
                                         : (float(i) - 0.5f * (rack_sizes[v] - 1)) * 0.8f;
            float z = rack_sizes[v] == 4 ? (i < 2 ? 0.45f : -0.45f) : 0.0f;
            spot.transform().set_local_position({x, 0, z});
            rack_fields[v]->push_back(&spot);
        }
    }
    GameObject& rain = s.create("RainObject");
    rain.transform().set_euler_angles({90, 0, 0}); // emits downwards
    auto& drops = rain.add_component<ParticleSystem>();
    drops.set_max_particles(900);
    drops.emission_rate = 700.0f;
    drops.lifetime = 1.0f;
    drops.start_speed = 18.0f;
    drops.spread_degrees = 40.0f;
    drops.gravity = 1.0f;
    drops.start_size = 0.08f;
    drops.start_color = Color(0.7f, 0.8f, 1.0f, 0.6f);
    drops.end_color = Color(0.7f, 0.8f, 1.0f, 0.2f);
    rain.set_active(false);
    mm.RainObject = &rain;
    GameObject& arrow = s.create("Directional_Arrow");
    arrow.add_component<Shape>(Shape::Kind::Box, Vec3(0.5f, 0.25f, 2.2f), k.finish);
    make_box(s, "ArrowHead", {0, 0, 1.3f}, {1.2f, 0.25f, 0.6f}, k.finish, false, &arrow.transform());
    arrow.set_active(false);
    mm.Directional_Arrow = &arrow;
}

// Cash along the roads.
void cash_pickups(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    const Looks& k = st.k;
    for (std::size_t i = 0; i < L.cash.size(); ++i) {
        GameObject& c = s.create("Cash_" + std::to_string(i));
        c.set_tag("cash");
        c.transform().set_position(L.cash[i]);
        c.add_component<Shape>(Shape::Kind::Cylinder, Vec3(1.0f, 0.2f, 1.0f), k.cash);
        c.add_component<BoxCollider>(Vec3(1.8f, 2.0f, 1.8f)).set_trigger(true);
    }
}

// The mission HUD, the reset buttons, the help panel and the mission canvas with its intro, complete and
// fail panels, wired to both controllers.
void story_panels(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    CityBuild& b = st.b;
    game::Mission_Manager& mm = *st.mm;
    game::Mission_Panel_system& mps = *st.mps;
    std::vector<GameObject*>& group = st.group;
    game::GetawayDriver& driver = *st.driver;
    b.targets->mm = &mm;
    b.targets->mps = &mps;
    // The score in the top row, between the fuel gauge and the minimap; then one title per mission.
    BuiltUi hud = b.panels("mission_hud");
    Transform* ht = &hud["MissionHUD"].transform();
    mm.CashPanel = &hud["CashPanel"];
    mm.CashShow = hud["CashShow"].get_component<Text>();
    auto mission_words = [](const StoryMission& m) {
        return Substitutions{{"number", std::to_string(m.number)}, {"title", m.title}, {"intro", m.intro}};
    };
    BuiltUi bars = b.panels("mission_bars", ht);
    mm.TimeTrailMission1Text = bars["TimeTrailMission1Text"].get_component<Text>();
    mm.HeliChase_SliderImage = bars["HeliChase_SliderImage"].get_component<Image>();
    // The arrest bar belongs to mission 4's objects, shown and hidden with them.
    BuiltUi arrest = b.panels("arrest_bar", &group[3]->transform());
    driver.arrest_bar = arrest["ArrestBar_Value"].get_component<Image>();
    // Left, under the second dispatcher's panels and clear of the first dispatcher's in the middle.
    BuiltUi hints = b.panels("mission_hints", ht);
    hints["misson3_Panel"].add_component<game::RingHint>().hint = &hints["RingHintPanel"];
    GameObject& speed_capture = s.create("UI_SpeedCapture", hud["MissionHUD"]);
    speed_capture.set_active(false);
    mm.UI_SpeedCapture = &speed_capture;

    // Reset buttons over the driving controls, and the help panel.
    BuiltUi controls = b.panels("mission_controls", &b.drive->transform());
    mm.MissionResetpointButton = &controls["ResetPointButton"];
    mm.ResetBikeButton = &controls["ResetPlayerCar"];
    BuiltUi help = b.panels("mission_help");

    // The mission canvas: intro, complete and fail panels. It holds no picture of its own, so when it stays
    // up empty (after cancel or a complete button) it blocks nothing.
    GameObject& canvas = b.panels("mission_canvas")["MissionPanel_canVas"];
    // Each intro panel's heading is its mission's animated title: the title flies in over the heading's
    // place and the heading takes over as it fades, so the name shows once.
    for (const StoryMission& m : L.missions) {
        BuiltUi intro = b.panels("mission_intro", &canvas.transform(), mission_words(m));
        GameObject& panel = *intro.roots.front();
        BuiltUi title = b.panels("mission_title", &panel.transform(), mission_words(m));
        auto& animation = title.roots.front()->add_component<kit::TextAnimation>();
        mm.MissionText.push_back(&animation);
        auto& heading = panel.add_component<game::TitleHeading>();
        heading.title = &animation;
        heading.heading = &intro["IntroTitle"];
        mps.MisisonPanels.push_back(&panel);
    }
    BuiltUi results = b.panels("mission_results", &canvas.transform());

    mps.MissionPanel_canVas = &canvas;
    mps.Mission_completed_panel = &results["Mission_completed_panel"];
    mps.Mission_Fail_Panel = &results["Mission_Fail_Panel"];
    mps.ChasePanel = &bars["ChasePanel"];
    mps.Mission1Time_Panel = &bars["Mission1Time_Panel"];
    mps.misson3_Panel = &hints["misson3_Panel"];
    mps.SpeedCheck_Panel = &hints["SpeedCheck_Panel"];
    mps.Mission6Panel = &hints["Mission6Panel"];
    mps.Mission6DrumText = hints["Mission6DrumText"].get_component<Text>();
    // The mission panels hide the HUD's fuel gauge while a mission runs.
    mps.FuelPanel = s.find_any("FuelGauge");
    mps.PausePanel = &help["PausePanel"];
}

// The director that resets each mission's props and keeps the story's goals on the minimap.
void story_director(Story& st) {
    Scene& s = st.s;
    const StoryLayout& L = st.L;
    GameObject& director_obj = s.create("StoryDirector");
    auto& director = director_obj.add_component<game::StoryDirector>();
    director.rope_holder = st.ropes;
    director.drum_holder = st.racks;
    director.checkpoints4 = st.cps4;
    director.checkpoints5 = st.cps5;
    director.arrow_target = L.finish6;
    director.minimap = st.minimap_obj ? st.minimap_obj->get_component<kit::Minimap>() : nullptr;
    director.map_targets = st.targets;
}

} // namespace

void build_story_missions(CityBuild& b) {
    Story st{b, b.scene, story_layout(), story_looks()};
    story_controllers(st);
    towed_cars(st);
    start_rings(st);
    mission_groups(st);
    mission1(st);
    mission2(st);
    mission3(st);
    mission4(st);
    mission5(st);
    mission6(st);
    cash_pickups(st);
    story_panels(st);
    story_director(st);
}

} // namespace scenes
