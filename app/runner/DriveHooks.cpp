// A helper behaviour in the running scene does the per-frame work, so it ends with the scene and every
// vehicle switch is followed through the scene controller's current vehicle.
#include "app/runner/DriveHooks.h"

#include "app/runner/LaneDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/Mission_Panel_system.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/Walker.h"
#include "kit/WaterCannon.h"

#include <cmath>
#include <limits>

namespace app {

namespace {

using engine::Vec3;

// Turns the aim, cruise and route commands into state on one ScriptDriving behaviour, which acts
// on it frame by frame. The hooks check that there is a vehicle to drive, set the mode, the
// planned lanes and the aim target, and return an empty string or the reason for refusing.
// update() then turns the cannon, cancels story intros that are in the way and drives through
// LaneDriver's follow and hold. The road point search stands apart from this: it cuts the traffic
// lanes with a circle and puts the best hit on the ground.
constexpr const char* kDriverName = "ScriptDriving";
// A route ends this close to its goal point, with the vehicle standing.
constexpr float kArrivedMetres = 2.5f;
constexpr float kStandingKmh = 3.0f;
// Resting heights above the ground: the start point's for vehicles, feet on the ground for the walker.
constexpr float kVehicleLift = 2.1f;

engine::Transform* current_vehicle() {
    game::GameManager* gm = game::GameManager::Instance.get();
    return gm ? gm->Current_Player.get() : nullptr;
}

// Looks only at whether the walker's object is active, so a current vehicle can exist while this
// is true; code that drives has to test both.
bool on_foot() {
    game::GameManager* gm = game::GameManager::Instance.get();
    engine::Transform* w = gm ? gm->FPS_Player.get() : nullptr;
    return w && w->game_object().active_in_hierarchy();
}

class ScriptDriving final : public engine::Behaviour {
  public:
    enum class Mode { Off, Cruise, Route };
    Mode mode = Mode::Off;
    // Latched by update() once a route has ended; while set, the vehicle is held each frame until
    // a new command. Only a new route clears it.
    bool arrived = false;
    // Independent of the mode: the cannon follows the target while cruising, routing or with the
    // driving off, until the aim hook resets it.
    engine::Ref<engine::GameObject> aim_target;
    app::LaneDriver driver;

    void pass_story_rings(const engine::Transform& car);
    // Aiming comes before the mode and on-foot tests, so it works for a vehicle the script is not
    // driving. A current vehicle without a cannon is skipped for the frame, and the target is kept
    // for the next vehicle that has one.
    void update() override {
        engine::Transform* car = current_vehicle();
        if (!car) return;
        if (engine::GameObject* target = aim_target.get()) {
            if (auto* cannon = car->game_object().get_component_in_children<kit::WaterCannon>())
                cannon->aim_at(target->transform().position());
        }
        auto* vc = car->game_object().get_component<kit::VehicleController>();
        if (!vc || mode == Mode::Off || on_foot()) return;
        pass_story_rings(*car);
        engine::Random& rng = runtime().random();
        const float dt = runtime().time().delta_time;
        if (mode == Mode::Cruise) {
            // The next stretch is planned before follow() runs, so a cruise is extended while
            // driving and has no end of its own.
            if (driver.near_end()) driver.plan_cruise(*car, rng);
            driver.follow(*car, *vc, scene(), dt, kCruiseKmh, rng);
            return;
        }
        if (arrived) {
            app::LaneDriver::hold(*vc);
            return;
        }
        const float left = driver.follow(*car, *vc, scene(), dt, kCruiseKmh, rng);
        // hold() comes after follow() so that it has the last word on this frame. With 2 m left at
        // 20 km/h the vehicle is held but has not arrived; that comes on a later frame, if it is
        // still within 2.5 m and slower than 3 km/h.
        if (left < kArrivedMetres) {
            app::LaneDriver::hold(*vc);
            if (vc->speed_kmh() < kStandingKmh) arrived = true;
        }
    }
};

// A story mission's start ring on the way holds the vehicle behind its intro panel: cruising, or routing to
// somewhere else, the driving answers "not now"; a route that ends at the ring leaves the intro up.
void ScriptDriving::pass_story_rings(const engine::Transform& car) {
    game::Mission_Panel_system* panels = game::Mission_Panel_system::instance.get();
    if (!panels) return;
    // With the goal 10 m away an open intro is left alone; with it 40 m away the intro is
    // cancelled. Cruising never takes this exit.
    if (mode == Mode::Route && driver.has_goal() && engine::distance(car.position(), driver.goal()) < 15.0f)
        return;
    for (auto& intro : panels->MisisonPanels)
        if (intro && intro->active_in_hierarchy()) {
            // One cancel a frame is enough: a panel that is still open is found again by the next
            // update().
            panels->Mission_cancel();
            return;
        }
}

// Finds the helper by name in the running scene, so no pointer to it has to be kept across scene
// changes. Hooks that only stop or ask pass false and get null instead of creating a helper for
// nothing.
ScriptDriving* driving(bool create) {
    engine::Runtime* rt = engine::Runtime::current_ptr();
    if (!rt) return nullptr;
    if (engine::GameObject* g = rt->scene().find(kDriverName))
        if (auto* d = g->get_component<ScriptDriving>()) return d;
    if (!create) return nullptr;
    return &rt->scene().create(kDriverName).add_component<ScriptDriving>();
}

// Empty means ready. It also creates the helper, so after an empty answer both current_vehicle()
// and driving(true) can be used without a null test, as the hooks below do.
std::string ready_to_drive() {
    if (!current_vehicle()) return "no current vehicle";
    if (on_foot()) return "the player is on foot";
    if (!driving(true)) return "no scene to drive in";
    return {};
}

// Points of segment a-b at `distance` from c on the ground plane.
void circle_hits(const Vec3& a, const Vec3& b, const Vec3& c, float distance, std::vector<Vec3>& out) {
    const float dx = b.x - a.x, dz = b.z - a.z, fx = a.x - c.x, fz = a.z - c.z;
    const float qa = dx * dx + dz * dz;
    // A segment with no length on the ground plane would divide by zero below.
    if (qa < 1e-6f) return;
    // Solves |a + t(b - a) - c| = distance for t, ignoring height. For a segment from x = 0 to x =
    // 20, centre at x = 10 and distance 5: qa = 400, qb = -400, qc = 75, disc = 40000, so t is
    // 0.25 and 0.75 and the hits are at x = 5 and x = 15.
    const float qb = 2.0f * (fx * dx + fz * dz), qc = fx * fx + fz * fz - distance * distance;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f) return;
    for (float sign : {-1.0f, 1.0f}) {
        const float t = (-qb + sign * std::sqrt(disc)) / (2.0f * qa);
        // Roots outside 0..1 lie on the line beyond the segment's ends. The full a and b are used
        // here, so the hit takes its height from the slope of the lane.
        if (t >= 0.0f && t <= 1.0f) out.push_back(a + (b - a) * t);
    }
}

// t is found on the ground plane and then applied in 3D. For a = (0,0,0), b = (10,4,0) and p =
// (5,9,3), t is 50 / 100 = 0.5 and the result (5,2,0): the height of p has no influence. Clamping
// keeps the result between a and b, and a segment of no flat length gives a.
Vec3 nearest_on_segment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    ab.y = 0.0f;
    const float len2 = glm::dot(ab, ab);
    float t = len2 > 0.0f ? glm::dot(Vec3(p.x - a.x, 0.0f, p.z - a.z), ab) / len2 : 0.0f;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    return a + (b - a) * t;
}

float flat_distance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

std::optional<Vec3> road_point(engine::GameObject& body, const Vec3& centre, float distance,
                               const Vec3& preferred) {
    engine::Runtime* rt = engine::Runtime::current_ptr();
    if (!rt) return std::nullopt;
    const kit::RoadTraffic* traffic = nullptr;
    for (auto& o : rt->scene().objects())
        if (auto* t = o->get_component<kit::RoadTraffic>(); t && !t->graph.lanes.empty()) traffic = t;
    if (!traffic) return std::nullopt;

    // The road points at the asked distance from the target; without any, the road point nearest the spot.
    std::vector<Vec3> hits;
    for (const kit::Lane& lane : traffic->graph.lanes)
        for (std::size_t i = 0; i + 1 < lane.points.size(); ++i)
            circle_hits(lane.points[i], lane.points[i + 1], centre, distance, hits);
    if (hits.empty())
        for (const kit::Lane& lane : traffic->graph.lanes)
            for (std::size_t i = 0; i + 1 < lane.points.size(); ++i)
                hits.push_back(nearest_on_segment(lane.points[i], lane.points[i + 1], preferred));
    if (hits.empty()) return std::nullopt;
    Vec3 best = hits.front();
    for (const Vec3& h : hits)
        if (flat_distance(h, preferred) < flat_distance(best, preferred)) best = h;

    // On the ground there, at the body's resting height.
    float ground = best.y;
    if (auto* world = rt->scene().find_system<engine::PhysicsWorld>()) {
        // Starts 60 m above the lane and looks 120 m down, so ground up to 60 m above or below the
        // lane's own height can be found. If nothing suitable is hit, the lane's height stands.
        Vec3 origin(best.x, best.y + 60.0f, best.z);
        for (int i = 0; i < 8; ++i) {
            auto hit = world->raycast(origin, -engine::kUp, 120.0f);
            if (!hit || !hit->collider) break;
            const engine::Transform& ht = hit->collider->transform();
            if (!ht.is_child_of(body.transform()) && !hit->collider->is_trigger()) {
                ground = hit->point.y;
                break;
            }
            // Restarts 1 cm below a rejected hit, so the same surface is not met again; the loop
            // bound limits this to eight casts.
            origin = hit->point - engine::kUp * 0.01f;
        }
    }
    const bool walker = body.get_component<kit::Walker>() != nullptr;
    return Vec3(best.x, ground + (walker ? 0.0f : kVehicleLift), best.z);
}

} // namespace

void add_drive_hooks(GameHooks& h) {
    h.road_point = road_point;
    h.aim = [](engine::GameObject* target) -> std::string {
        // Clearing the aim must not create a helper, hence the flag. The null test on d waits
        // until the vehicle checks are done, so their messages come first.
        ScriptDriving* d = driving(target != nullptr);
        if (!target) {
            if (d) d->aim_target.reset();
            return {};
        }
        engine::Transform* car = current_vehicle();
        if (!car) return "no current vehicle";
        if (!car->game_object().get_component_in_children<kit::WaterCannon>())
            return "\"" + car->game_object().name() + "\" has no water cannon";
        if (!d) return "no scene to aim in";
        d->aim_target = target;
        return {};
    };
    h.cruise = [](bool on) -> std::string {
        if (!on) {
            if (ScriptDriving* d = driving(false)) {
                d->mode = ScriptDriving::Mode::Off;
                // With the mode off, update() no longer touches the controls, so the vehicle is
                // held here once, as the last driving input.
                d->driver.clear();
                if (engine::Transform* car = current_vehicle())
                    if (auto* vc = car->game_object().get_component<kit::VehicleController>())
                        app::LaneDriver::hold(*vc);
            }
            return {};
        }
        if (std::string e = ready_to_drive(); !e.empty()) return e;
        ScriptDriving* d = driving(true);
        d->mode = ScriptDriving::Mode::Cruise;
        // Drops what is left of an earlier route, so that the cruise does not begin by following
        // it to its goal.
        d->driver.clear();
        return {};
    };
    h.route = [](engine::GameObject& target) -> std::string {
        if (std::string e = ready_to_drive(); !e.empty()) return e;
        ScriptDriving* d = driving(true);
        d->driver.clear();
        d->driver.plan_to(*current_vehicle(), target.transform().position());
        // The mode changes only after a route has been found; a target no road leads to returns
        // the error before that.
        if (d->driver.empty()) return "no road leads to \"" + target.name() + "\"";
        d->mode = ScriptDriving::Mode::Route;
        d->arrived = false;
        return {};
    };
    h.route_arrived = [] {
        ScriptDriving* d = driving(false);
        // False again as soon as cruise or another route is started, since arrived counts only in
        // Route mode and a new route resets it.
        return d && d->mode == ScriptDriving::Mode::Route && d->arrived;
    };
}

} // namespace app
