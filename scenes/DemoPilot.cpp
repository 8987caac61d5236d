// The demo bot: lane-following with pure pursuit, a speed controller, a reverse-out when stuck, and the water
// cannon aimed fire by fire.
#include "scenes/DemoPilot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/AdNetwork.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"
#include "scenes/CityLayout.h"

#include <cmath>
#include <limits>
#include <queue>

namespace scenes {

using namespace engine;

namespace {

// Looked up afresh on each call and not stored, so callers test the result for null before using
// it.
game::GameManager* gm() {
    return game::GameManager::Instance.get();
}
game::CALLSYSTEM* calls() {
    return game::CALLSYSTEM::Instance_CallingSystem.get();
}

Transform* car() {
    game::GameManager* g = gm();
    return g ? g->Current_Player.get() : nullptr;
}

// Null when there is no manager, no current player or no controller on the player's object; every
// driving method checks for that before it sends input.
kit::VehicleController* controller() {
    Transform* t = car();
    return t ? t->game_object().get_component<kit::VehicleController>() : nullptr;
}

bool active(const Ref<GameObject>& r) {
    GameObject* g = r.get();
    return g && g->active_in_hierarchy();
}

// Returns false when no control of that name is found, so update() moves to the next phase only
// after a press has really been sent, and otherwise tries again on a later frame.
bool press(const std::string& name) {
    if (Selectable* c = ui::find_control(name)) {
        c->press();
        return true;
    }
    return false;
}

using LaneSpot = DemoPilot::LaneSpot;

// The lane segment nearest p whose direction agrees with heading (when given).
LaneSpot nearest_spot(const kit::LaneGraph& g, const Vec3& p, const Vec3* heading) {
    // Stays at lane -1 when no segment qualifies, which the planners test for. Any other result
    // has a following point, so points[segment + 1] can be read without a check.
    LaneSpot best;
    float best_d = std::numeric_limits<float>::max();
    for (int l = 0; l < int(g.lanes.size()); ++l) {
        const auto& pts = g.lanes[l].points;
        for (int i = 0; i + 1 < int(pts.size()); ++i) {
            Vec3 dir = pts[i + 1] - pts[i];
            dir.y = 0;
            // The heading is a unit vector, so 0.3 is a cosine: segments more than about 72
            // degrees off the vehicle's way are skipped. This keeps it from picking the oncoming
            // lane merely because that one is nearer.
            if (heading && glm::length(dir) > 0 && glm::dot(glm::normalize(dir), *heading) < 0.3f) continue;
            float t;
            float d = segment_distance(flat(p), flat(pts[i]), flat(pts[i + 1]), &t); // along the ground
            if (d < best_d) {
                best_d = d;
                best = {l, i, t};
            }
        }
    }
    return best;
}

// Where a route turns from lane a into the crossing lane b, replaces the sharp corner with an arc the fire
// engine can follow: points of either leg closer to the corner than the radius give way to the arc.
void round_corner(const kit::Lane& a, const kit::Lane& b, std::vector<Vec3>& leg_a,
                  std::vector<Vec3>& leg_b) {
    if (a.points.size() < 2 || b.points.size() < 2) return;
    Vec3 d1 = a.points.back() - a.points[a.points.size() - 2];
    Vec3 d2 = b.points[1] - b.points.front();
    d1.y = d2.y = 0;
    if (glm::length(d1) < 0.1f || glm::length(d2) < 0.1f) return;
    d1 = glm::normalize(d1);
    d2 = glm::normalize(d2);
    // Only angles of roughly 73 to 107 degrees get past this. It also keeps the divisor below well
    // away from zero: with |dot| at most 0.3, |cross| is at least about 0.95.
    if (std::fabs(glm::dot(d1, d2)) > 0.3f) return; // straight on: nothing to round
    // Corner: where lane a's line meets lane b's line.
    Vec3 pa = a.points.back(), pb = b.points.front();
    float cross = d1.x * d2.z - d1.z * d2.x;
    // Distance along d1 from pa to the crossing of the two lines. With pa (0, 0), d1 (0, 1), pb
    // (5, 10) and d2 (1, 0) as (x, z), cross is -1 and s is -10 / -1 = 10, so the corner is (0,
    // 10).
    float s = ((pb.x - pa.x) * d2.z - (pb.z - pa.z) * d2.x) / cross;
    Vec3 corner = pa + d1 * s;
    const float radius = 9.5f;
    auto near_corner = [&](const Vec3& p) {
        return glm::length(Vec3(p.x - corner.x, 0, p.z - corner.z)) < radius;
    };
    // Both legs are trimmed before the arc is added. Points left near the corner would pull the
    // vehicle back into the sharp turn after it had started the arc.
    std::erase_if(leg_a, near_corner);
    std::erase_if(leg_b, near_corner);
    // The arc leaves lane a 9.5 before the corner and joins lane b 9.5 after it.
    Vec3 t1 = corner - d1 * radius, t2 = corner + d2 * radius;
    Vec3 centre = t1 + (t2 - corner); // inside of the turn
    const int steps = 6;
    for (int i = 0; i <= steps; ++i) {
        float ang = glm::radians(90.0f) * float(i) / float(steps);
        // At 0 degrees this is t1 and at 90 it is t2, in seven points 15 degrees apart. With the
        // corner at (0, 0), d1 (0, 1) and d2 (1, 0), the centre is (9.5, -9.5) and the middle
        // point about (2.8, -2.8), which cuts the corner on the inside.
        Vec3 from_centre = (t1 - centre) * std::cos(ang) + (t2 - centre) * std::sin(ang);
        leg_a.push_back(centre + from_centre);
    }
}

// The cost of entering a lane in plan_route_to(); zero for a lane with fewer than two points.
float lane_length(const kit::Lane& l) {
    float s = 0;
    for (std::size_t i = 1; i < l.points.size(); ++i)
        s += glm::length(l.points[i] - l.points[i - 1]);
    return s;
}

} // namespace

void DemoPilot::say(const std::string& line) {
    if (on_event) on_event(line);
}

// Keeps the total from before the job, against which AwaitReward measures the pay.
void DemoPilot::start() {
    if (game::GameManager* g = gm()) diamonds_start_ = g->total_diamond_collected;
}

// Appends to route_, so start_route() must have cleared it first. Legs stay separate until the end
// because round_corner() trims the tail of one and the head of the next, and puts the arc on the
// earlier one.
void DemoPilot::assemble(const std::vector<int>& chain, int first_point, const LaneSpot* to) {
    const kit::LaneGraph& g = city_layout().lanes;
    std::vector<std::vector<Vec3>> legs;
    for (std::size_t c = 0; c < chain.size(); ++c) {
        const auto& pts = g.lanes[chain[c]].points;
        bool last_leg = c + 1 == chain.size();
        int first = c == 0 ? first_point : 0;
        // With a goal at segment 3, t 0.25, the leg takes points up to 3 and then one a quarter of
        // the way to point 4. If the vehicle is on that same segment, first_point is already past
        // `last`, so the goal itself is the only point.
        int last = last_leg && to ? to->segment : int(pts.size()) - 1;
        std::vector<Vec3> leg;
        for (int i = first; i <= last && i < int(pts.size()); ++i)
            leg.push_back(pts[i]);
        if (last_leg && to)
            leg.push_back(pts[to->segment] + (pts[to->segment + 1] - pts[to->segment]) * to->t);
        if (c > 0) round_corner(g.lanes[chain[c - 1]], g.lanes[chain[c]], legs.back(), leg);
        legs.push_back(std::move(leg));
    }
    for (auto& leg : legs)
        route_.insert(route_.end(), leg.begin(), leg.end());
}

// The old route is gone even when this returns false, so a failed plan leaves route_ empty and
// cruising plans again on the next frame.
bool DemoPilot::start_route(LaneSpot& from) {
    route_.clear();
    next_ = 0;
    Transform* t = car();
    if (!t) return false;
    Vec3 heading = ground_direction(t->forward());
    from = nearest_spot(city_layout().lanes, t->position(), &heading);
    return from.lane >= 0;
}

// The goal is stored before anything can fail, because unstick() needs it to plan again after
// backing out.
void DemoPilot::plan_route_to(const Vec3& goal) {
    goal_ = goal;
    has_goal_ = true;
    const kit::LaneGraph& g = city_layout().lanes;
    LaneSpot from;
    if (!start_route(from)) return;
    LaneSpot to = nearest_spot(g, goal, nullptr);
    if (to.lane < 0) return;

    // Dijkstra over lanes, weighted by length.
    std::vector<float> dist(g.lanes.size(), std::numeric_limits<float>::max());
    std::vector<int> prev(g.lanes.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[from.lane] = 0;
    open.push({0.0f, from.lane});
    // The goal lies further along the vehicle's own lane, so no search is needed and the chain is
    // that one lane.
    bool same_lane_ahead =
        from.lane == to.lane && (to.segment > from.segment || (to.segment == from.segment && to.t >= from.t));
    while (!open.empty() && !same_lane_ahead) {
        auto [d, l] = open.top();
        open.pop();
        // A lane is queued again each time a shorter way to it turns up; this drops the outdated
        // entries.
        if (d > dist[l]) continue;
        // Lanes come off the queue in order of distance, so the goal lane's distance is final once
        // it is taken.
        if (l == to.lane && l != from.lane) break;
        for (int n : g.lanes[l].next) {
            // The start lane costs nothing and the goal lane its full length. Both are the same
            // for every chain between them, so ignoring the exact spots does not change which
            // chain wins.
            float nd = d + lane_length(g.lanes[n]);
            if (n == from.lane) continue;
            if (nd < dist[n]) {
                dist[n] = nd;
                prev[n] = l;
                open.push({nd, n});
            }
        }
    }
    std::vector<int> chain;
    if (same_lane_ahead) {
        chain = {from.lane};
    } else {
        // Still -1 means the search never reached the goal lane; the route stays empty.
        if (prev[to.lane] < 0) return;
        // The links run from goal to start, hence the reversal afterwards.
        for (int l = to.lane; l != -1; l = prev[l]) {
            chain.push_back(l);
            if (l == from.lane) break;
        }
        std::reverse(chain.begin(), chain.end());
    }
    // Starts at the point after the vehicle's segment, since the segment's first point is behind
    // it.
    assemble(chain, from.segment + 1, &to);
}

// Clearing has_goal_ makes unstick() resume cruising instead of an earlier goal. The walk takes up
// to twelve random successors, may pass a lane twice, and ends early at a lane with none.
void DemoPilot::plan_cruise() {
    has_goal_ = false;
    const kit::LaneGraph& g = city_layout().lanes;
    LaneSpot from;
    if (!start_route(from)) return;
    std::vector<int> chain{from.lane};
    Random& rng = runtime().random();
    for (int k = 0; k < 12; ++k) {
        const auto& next = g.lanes[chain.back()].next;
        if (next.empty()) break;
        chain.push_back(next[rng.range_int(0, int(next.size()) - 1)]);
    }
    assemble(chain, from.segment + 1, nullptr);
}

void DemoPilot::hold_still() {
    if (auto* vc = controller()) vc->set_input(0.0f, 0.0f, 1.0f, true);
}

// True means this method has set the inputs for the frame and the caller must not steer. That
// includes the frame in which the time runs out and the new route is planned, so the route is
// first followed on the next frame.
bool DemoPilot::unstick(float dt) {
    auto* vc = controller();
    if (!vc) return false;
    if (reverse_time_ > 0.0f) {
        reverse_time_ -= dt;
        vc->set_input(-0.8f, -vc->steer(), 0.0f);
        if (reverse_time_ <= 0.0f) {
            // Backed out: plan again from where the vehicle now stands.
            if (has_goal_)
                plan_route_to(goal_);
            else
                plan_cruise();
        }
        return true;
    }
    return false;
}

float DemoPilot::follow_route(float cruise_kmh) {
    Transform* t = car();
    kit::VehicleController* vc = controller();
    if (!t || !vc || route_.empty()) return 0.0f;
    float dt = runtime().time().delta_time;
    // A huge distance while reversing keeps the caller from taking the manoeuvre for an arrival.
    if (unstick(dt)) return std::numeric_limits<float>::max();

    Vec3 p = t->position();
    Vec3 f = ground_direction(t->forward());
    // Stops at the last point, so next_ remains a valid index for everything below.
    while (next_ + 1 < route_.size()) {
        Vec3 to = flat(route_[next_] - p);
        // A point also counts as passed when it is behind the vehicle and within 14; otherwise one
        // missed by a wide line would make the vehicle circle back for it.
        if (glm::length(to) < 5.0f || (glm::dot(to, f) < 0 && glm::length(to) < 14.0f))
            ++next_;
        else
            break;
    }
    // Look ahead along the route.
    Vec3 look = route_[next_];
    // Finds the steering point 9 along the route. With 4 left to the next point and a segment of
    // 12 after it, `need` is 5 and the point lies 5/12 along that segment.
    float budget = 9.0f, left = glm::length(flat(route_[next_] - p));
    for (std::size_t i = next_; i + 1 < route_.size() && left < budget; ++i) {
        float seg = glm::length(flat(route_[i + 1] - route_[i]));
        float need = budget - left;
        look = seg > need ? route_[i] + (route_[i + 1] - route_[i]) * (need / seg) : route_[i + 1];
        left += seg;
    }
    float remaining = glm::length(flat(route_[next_] - p));
    for (std::size_t i = next_; i + 1 < route_.size(); ++i)
        remaining += glm::length(flat(route_[i + 1] - route_[i]));

    float angle = delta_angle(yaw_of(f), yaw_of(flat(look - p)));
    // Full lock from 28 degrees off; 14 degrees gives half.
    float steer = clamp(angle / 28.0f, -1.0f, 1.0f);

    // Slow down for turns ahead and for the end of the route.
    float target = cruise_kmh;
    float ahead = glm::length(flat(route_[next_] - p));
    for (std::size_t i = next_; i + 1 < route_.size() && ahead < 28.0f; ++i) {
        Vec3 seg = flat(route_[i + 1] - route_[i]);
        // Compared with the vehicle's present heading, not with the previous segment, so a rounded
        // corner made of small bends still adds up to a turn. Very short segments have no
        // dependable direction and are passed over.
        if (glm::length(seg) > 0.1f && std::fabs(delta_angle(yaw_of(f), yaw_of(seg))) > 40.0f)
            target = std::min(target, 18.0f);
        ahead += glm::length(seg);
    }
    if (std::fabs(angle) > 25.0f) target = std::min(target, 14.0f);
    // With 10 left the limit is 18 km/h, and a 42 km/h cruise starts to slow at about 28. The
    // limit never falls below 5, so the vehicle keeps creeping towards the last point.
    target = std::min(target, 5.0f + remaining * 1.3f);

    // Something in the way: traffic, a wall.
    if (auto* world = scene().find_system<PhysicsWorld>()) {
        const Collider* own = t->game_object().get_component<Collider>();
        // The ray starts 2.5 ahead and 0.8 up and reaches 16. A body at 10 limits the speed to 10
        // km/h, and one nearer than 7 to zero.
        if (auto hit = world->raycast(p + Vec3(0, 0.8f, 0) + f * 2.5f, f, 16.0f, false, own)) {
            // Buildings are left to the route; bodies (traffic) in the way make it wait.
            if (hit->collider->attached_rigidbody())
                target = std::min(target, hit->distance < 7.0f ? 0.0f : (hit->distance - 6.0f) * 2.5f);
        }
    }

    float v = vc->speed_kmh();
    // The band between the two limits avoids flicking between throttle and brake. For a target of
    // 18 the throttle works below 16, the brake above 21, and a light throttle holds in between;
    // at 25.5 the brake is 0.5.
    float throttle = 0.0f, brake = 0.0f;
    if (v < target - 2.0f)
        throttle = v < 10.0f ? 1.0f : 0.7f;
    else if (v > target + 3.0f)
        brake = clamp((v - target) / 15.0f, 0.2f, 1.0f);
    else
        throttle = 0.25f;
    vc->set_input(throttle, steer, brake);

    // Stuck against something while wanting to move: back out for a moment.
    if (target > 4.0f && v < 1.5f)
        stuck_time_ += dt;
    else
        stuck_time_ = 0.0f;
    // Takes three unbroken seconds, as one frame of movement resets the count. Waiting close
    // behind traffic does not count, because the target is then 4 or less. From the next frame
    // unstick() carries on the reversing.
    if (stuck_time_ > 3.0f) {
        stuck_time_ = 0.0f;
        reverse_time_ = 1.6f;
        vc->set_input(-0.8f, -steer, 0.0f);
    }
    return remaining;
}

// One step of the phase machine per frame. Phases advance from Garage to Done, and a lost or
// unpaid job drops back to Cruise. The advert is handled before the managers are looked up, so it
// is closed even when they are absent.
void DemoPilot::update() {
    // A full-screen advert freezes the game; the bot closes it as a player would, once its button shows.
    if (press(kit::ads::kInterstitialClose)) say("advert closed");
    float dt = runtime().time().delta_time;
    phase_time_ += dt;
    game::GameManager* g = gm();
    game::CALLSYSTEM* c = calls();
    if (!g || !c) return;

    switch (phase_) {
    case Phase::Garage:
        if (active(g->Garage_Canvus)) {
            if (press("Car1")) {
                say("garage: fire engine picked");
                phase_ = Phase::Cruise;
                phase_time_ = 0;
                // An empty route makes the Cruise phase plan one on its first frame.
                route_.clear();
            }
        }
        break;

    case Phase::Cruise: {
        if (active(c->CallUI_Object)) {
            site_ = c->RandomMission;
            say("call rang: fire at site " + std::to_string(site_));
            hold_still();
            if (press("AcceptCall")) {
                say("call accepted");
                plan_route_to(city_layout().sites.at(site_).approach);
                phase_ = Phase::ToSite;
                phase_time_ = 0;
            }
            break;
        }
        // Plans again while a point or two are still ahead, so cruising does not run out of route.
        if (route_.empty() || next_ + 2 >= route_.size()) plan_cruise();
        follow_route(42.0f);
        break;
    }

    case Phase::ToSite: {
        if (!c->accepted) { // too late: back to cruising for the next call
            say("too late for site " + std::to_string(site_));
            phase_ = Phase::Cruise;
            route_.clear();
            break;
        }
        float left = follow_route(45.0f);
        auto* vc = controller();
        // Both distance and speed must be low: close but still rolling only brakes, and the fires
        // are gathered once the vehicle has nearly stopped.
        if (left < 2.5f && vc && vc->speed_kmh() < 3.0f) {
            hold_still();
            fires_.clear();
            if (GameObject* site = c->FireMission.at(site_).get())
                for (Transform* ch : site->transform().children())
                    if (ch->game_object().get_component<Collider>() &&
                        game::Wate_Particle_Fire::fire_of(ch->game_object()))
                        fires_.push_back(&ch->game_object());
            fire_ = 0;
            say("arrived at site " + std::to_string(site_) + ", " + std::to_string(fires_.size()) + " fires");
            phase_ = Phase::Spray;
            phase_time_ = 0;
        } else if (left < 2.5f) {
            hold_still();
        }
        break;
    }

    case Phase::Spray: {
        hold_still();
        game::VehicleManager* vm = g->Vehicle_instance.get();
        Transform* t = car();
        auto* cannon = t ? t->game_object().get_component_in_children<kit::WaterCannon>() : nullptr;
        if (!vm || !cannon) break;
        // Passes every fire that is out, several in one frame if need be. A fire counts as out
        // when its object is gone or inactive, or when its flames are missing or allow no
        // particles.
        while (fire_ < fires_.size()) {
            GameObject* f = fires_[fire_].get();
            ParticleSystem* flames =
                f && f->active_in_hierarchy() ? game::Wate_Particle_Fire::fire_of(*f) : nullptr;
            if (flames && flames->max_particles() > 0) break;
            if (f) say("fire out: " + f->name());
            ++fire_;
            phase_time_ = 0;
        }
        if (fire_ >= fires_.size() || !c->accepted) {
            // The water is turned off before the phase changes, since no later phase does it.
            if (spraying_) vm->Water_Spray_OFF();
            spraying_ = false;
            phase_ = c->accepted || c->MissionCalled ? Phase::AwaitReward : Phase::Cruise;
            if (phase_ == Phase::Cruise) say("too late for site " + std::to_string(site_));
            route_.clear();
            break;
        }
        // The loop above stopped at a burning fire, so this object exists.
        GameObject* f = fires_[fire_].get();
        cannon->aim_at(f->transform().position());
        // Aiming is repeated each frame, but the water is switched on just once and keeps running
        // while the cannon swings to the next fire.
        if (cannon->on_target(3.0f) && !spraying_) {
            vm->WaterSpray_ON();
            spraying_ = true;
        }
        break;
    }

    case Phase::AwaitReward:
        hold_still();
        // With 250 diamonds at the start, the job counts as paid at 350.
        if (g->total_diamond_collected >= diamonds_start_ + 100) {
            say("reward: +100 diamonds, total " + std::to_string(g->total_diamond_collected));
            phase_ = Phase::Done;
        } else if (!c->MissionCalled && !c->accepted && phase_time_ > 10.0f) {
            phase_ = Phase::Cruise; // the job ended without pay: take the next call
        }
        break;

    case Phase::Done:
        hold_still();
        break;
    }
}

} // namespace scenes
