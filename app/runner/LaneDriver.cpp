// The lane driver: route planning over the lane graph (Dijkstra by lane length, corners rounded at
// crossings), pure pursuit along the route, a speed controller and a reverse-out when stuck.
#include "app/runner/LaneDriver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "scenes/CityLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace app {

using namespace engine;

namespace {

float point_segment_distance(const Vec3& p, const Vec3& a, const Vec3& b, float* t_out) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (t_out) *t_out = t;
    Vec3 q = a + ab * t;
    Vec3 d = p - q;
    d.y = 0;
    return glm::length(d);
}

// The lane segment nearest p whose direction agrees with heading (when given).
LaneDriver::LaneSpot nearest_lane_spot(const kit::LaneGraph& g, const Vec3& p, const Vec3* heading) {
    using LaneSpot = LaneDriver::LaneSpot;
    LaneSpot best;
    float best_d = std::numeric_limits<float>::max();
    for (int l = 0; l < int(g.lanes.size()); ++l) {
        const auto& pts = g.lanes[l].points;
        for (int i = 0; i + 1 < int(pts.size()); ++i) {
            Vec3 dir = pts[i + 1] - pts[i];
            dir.y = 0;
            if (heading && glm::length(dir) > 0 && glm::dot(glm::normalize(dir), *heading) < 0.3f) continue;
            float t;
            float d = point_segment_distance(p, pts[i], pts[i + 1], &t);
            if (d < best_d) {
                best_d = d;
                best = {l, i, t};
            }
        }
    }
    return best;
}

// The vehicle's heading flattened onto the ground.
Vec3 ground_heading(const Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    return glm::length(f) > 0 ? glm::normalize(f) : kForward;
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
    if (std::fabs(glm::dot(d1, d2)) > 0.3f) return; // straight on: nothing to round
    // Corner: where lane a's line meets lane b's line.
    Vec3 pa = a.points.back(), pb = b.points.front();
    float cross = d1.x * d2.z - d1.z * d2.x;
    float s = ((pb.x - pa.x) * d2.z - (pb.z - pa.z) * d2.x) / cross;
    Vec3 corner = pa + d1 * s;
    const float radius = 9.5f;
    auto near_corner = [&](const Vec3& p) {
        return glm::length(Vec3(p.x - corner.x, 0, p.z - corner.z)) < radius;
    };
    std::erase_if(leg_a, near_corner);
    std::erase_if(leg_b, near_corner);
    Vec3 t1 = corner - d1 * radius, t2 = corner + d2 * radius;
    Vec3 centre = t1 + (t2 - corner); // inside of the turn
    const int steps = 6;
    for (int i = 0; i <= steps; ++i) {
        float ang = glm::radians(90.0f) * float(i) / float(steps);
        Vec3 from_centre = (t1 - centre) * std::cos(ang) + (t2 - centre) * std::sin(ang);
        leg_a.push_back(centre + from_centre);
    }
}

float lane_length(const kit::Lane& l) {
    float s = 0;
    for (std::size_t i = 1; i < l.points.size(); ++i)
        s += glm::length(l.points[i] - l.points[i - 1]);
    return s;
}

} // namespace

float body_gap_ahead(const PhysicsWorld& world, const Transform& car, const Vec3& forward, float reach,
                     const Collider** nearest_body) {
    // The chassis box: its front and its underside, from the vehicle's origin (which may ride high above the
    // road, as the fire engine's does), so the rays run at a car's bumper height whatever the vehicle.
    const Collider* own = car.game_object().get_component<Collider>();
    float front = 2.4f, bottom = -0.5f, half_width = 0.9f;
    if (own) {
        const Vec3 he = own->half_extents() * car.lossy_scale();
        const Vec3 c = own->center() * car.lossy_scale();
        front = c.z + he.z;
        bottom = c.y - he.y;
        half_width = std::max(0.2f, he.x - 0.15f);
    }
    const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), forward));
    const Vec3 base = car.position() + forward * (front + 0.1f) + Vec3(0, bottom + 0.6f, 0);
    float nearest = reach;
    if (nearest_body) *nearest_body = nullptr;
    for (const float side : {0.0f, -half_width, half_width}) {
        Vec3 origin = base + right * side;
        float travelled = 0.0f;
        for (int i = 0; i < 3 && travelled < nearest; ++i) {
            auto hit = world.raycast(origin, forward, nearest - travelled, false, own);
            if (!hit || !hit->collider) break;
            if (hit->collider->transform().is_child_of(car)) { // a part of the vehicle itself
                const float skip = hit->distance + 0.05f;
                origin += forward * skip;
                travelled += skip;
                continue;
            }
            if (hit->collider->attached_rigidbody() && travelled + hit->distance < nearest) {
                nearest = travelled + hit->distance;
                if (nearest_body) *nearest_body = hit->collider;
            }
            break;
        }
    }
    return nearest;
}

bool LaneDriver::crossing_traffic_ahead(const Scene& scene, const Transform& car, const Vec3& p,
                                        const Vec3& forward) {
    const auto* traffic = scene.find_object_of_type<kit::RoadTraffic>();
    if (!traffic) return false;
    float front = 2.4f;
    if (const Collider* own = car.game_object().get_component<Collider>())
        front = own->center().z * car.lossy_scale().z + own->half_extents().z * car.lossy_scale().z;
    const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), forward));
    bool found = false;
    traffic->for_each_near(p, front + kCrossingLook + 6.0f, [&](const kit::TrafficVehicle& v) {
        if (found || v.speed < 1.0f || !v.crossing_junction()) return; // the others wait their turn
        const Vec3 d = v.position() - p;
        const Vec3 flat_d(d.x, 0, d.z);
        const float along = glm::dot(flat_d, forward), aside = glm::dot(flat_d, right);
        if (along < front - 1.0f || along > front + kCrossingLook) return;
        const Vec3 h = v.heading();
        if (std::fabs(glm::dot(h, forward)) > 0.8f) return; // the same way or the other: not across
        const float closing = -glm::dot(h, right) * (aside > 0.0f ? 1.0f : -1.0f) * v.speed;
        // Already across its line, or coming to it within a few seconds.
        if (std::fabs(aside) < kCrossingHalfWidth || (closing > 0.5f && std::fabs(aside) / closing < 3.0f))
            found = true;
    });
    return found;
}

bool LaneDriver::opposite_lane_clear(const Scene& scene, const Vec3& p, const Vec3& forward) {
    const auto* traffic = scene.find_object_of_type<kit::RoadTraffic>();
    if (!traffic) return true;
    const Vec3 left = -glm::normalize(glm::cross(Vec3(0, 1, 0), forward));
    bool clear = true;
    traffic->for_each_near(p, kOncomingLook, [&](const kit::TrafficVehicle& v) {
        const Vec3 d = v.position() - p;
        const float along = glm::dot(Vec3(d.x, 0, d.z), forward), aside = glm::dot(Vec3(d.x, 0, d.z), left);
        if (glm::dot(v.heading(), forward) < -0.5f && along > -6.0f && along < kOncomingLook &&
            aside > 1.0f && aside < 10.0f)
            clear = false;
    });
    return clear;
}

LaneDriver::LaneSpot LaneDriver::nearest_spot(const kit::LaneGraph& g, const Vec3& p, const Vec3* heading) {
    return nearest_lane_spot(g, p, heading);
}

void LaneDriver::clear() {
    route_.clear();
    next_ = 0;
    has_goal_ = false;
    stuck_time_ = 0.0f;
    reverse_time_ = 0.0f;
    pass_time_ = 0.0f;
    let_go_time_ = 0.0f;
    waiter_set_ = false;
    stuck_repeats_ = 0;
}

void LaneDriver::hold(kit::VehicleController& vc) {
    vc.set_input(0.0f, 0.0f, 1.0f, true);
}

void LaneDriver::assemble(const std::vector<int>& chain, int first_point, const LaneSpot* to) {
    const kit::LaneGraph& g = scenes::city_layout().lanes;
    std::vector<std::vector<Vec3>> legs;
    for (std::size_t c = 0; c < chain.size(); ++c) {
        const auto& pts = g.lanes[chain[c]].points;
        bool last_leg = c + 1 == chain.size();
        int first = c == 0 ? first_point : 0;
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

bool LaneDriver::start_route(const Transform& car, LaneSpot& from) {
    route_.clear();
    next_ = 0;
    Vec3 heading = ground_heading(car);
    from = nearest_spot(scenes::city_layout().lanes, car.position(), &heading);
    return from.lane >= 0;
}

void LaneDriver::plan_to(const Transform& car, const Vec3& goal) {
    goal_ = goal;
    has_goal_ = true;
    const kit::LaneGraph& g = scenes::city_layout().lanes;
    LaneSpot from;
    if (!start_route(car, from)) return;
    LaneSpot to = nearest_spot(g, goal, nullptr);
    if (to.lane < 0) return;

    // Dijkstra over lanes, weighted by length.
    std::vector<float> dist(g.lanes.size(), std::numeric_limits<float>::max());
    std::vector<int> prev(g.lanes.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[from.lane] = 0;
    open.push({0.0f, from.lane});
    bool same_lane_ahead =
        from.lane == to.lane && (to.segment > from.segment || (to.segment == from.segment && to.t >= from.t));
    while (!open.empty() && !same_lane_ahead) {
        auto [d, l] = open.top();
        open.pop();
        if (d > dist[l]) continue;
        if (l == to.lane && l != from.lane) break;
        for (int n : g.lanes[l].next) {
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
        if (prev[to.lane] < 0) return;
        for (int l = to.lane; l != -1; l = prev[l]) {
            chain.push_back(l);
            if (l == from.lane) break;
        }
        std::reverse(chain.begin(), chain.end());
    }
    assemble(chain, from.segment + 1, &to);
}

void LaneDriver::plan_cruise(const Transform& car, Random& rng) {
    has_goal_ = false;
    const kit::LaneGraph& g = scenes::city_layout().lanes;
    LaneSpot from;
    if (!start_route(car, from)) return;
    std::vector<int> chain{from.lane};
    for (int k = 0; k < 12; ++k) {
        const auto& next = g.lanes[chain.back()].next;
        if (next.empty()) break;
        chain.push_back(next[rng.range_int(0, int(next.size()) - 1)]);
    }
    assemble(chain, from.segment + 1, nullptr);
}

bool LaneDriver::unstick(const Transform& car, kit::VehicleController& vc, float dt, Random& rng) {
    if (reverse_time_ > 0.0f) {
        reverse_time_ -= dt;
        vc.set_input(-0.8f, reverse_steer_, 0.0f);
        // Backing off from a vehicle that stood for this one: far enough once it no longer does.
        if (waiter_set_) {
            const kit::TrafficVehicle* w = waiter_.get();
            if (!w || !w->waiting_for_player()) reverse_time_ = std::min(reverse_time_, 0.0f);
        }
        if (reverse_time_ <= 0.0f && let_go_time_ <= 0.0f) {
            // Backed out: plan again from where the vehicle now stands.
            if (has_goal_)
                plan_to(car, goal_);
            else
                plan_cruise(car, rng);
        }
        return true;
    }
    // Backed away from a vehicle that stood in the way: it may have been waiting for this one, so stand a
    // moment and let it drive off before going on.
    if (let_go_time_ > 0.0f) {
        let_go_time_ -= dt;
        hold(vc);
        if (let_go_time_ <= 0.0f) {
            if (has_goal_)
                plan_to(car, goal_);
            else
                plan_cruise(car, rng);
        }
        return true;
    }
    return false;
}

float corner_distance(const std::vector<Vec3>& route, std::size_t next, const Vec3& p, const Vec3& forward) {
    auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
    if (route.empty() || next >= route.size()) return std::numeric_limits<float>::max();
    float ahead = glm::length(flat(route[next] - p));
    for (std::size_t i = next; i + 1 < route.size() && ahead < 60.0f; ++i) {
        const Vec3 seg = flat(route[i + 1] - route[i]);
        if (glm::length(seg) > 0.1f && std::fabs(delta_angle(yaw_of(forward), yaw_of(seg))) > 40.0f)
            return ahead;
        ahead += glm::length(seg);
    }
    return std::numeric_limits<float>::max();
}

std::optional<float> body_ahead(const Scene& scene, const Transform& car, const Vec3& path, float range) {
    const PhysicsWorld* world = scene.find_system<PhysicsWorld>();
    if (!world || glm::length(Vec3(path.x, 0, path.z)) < 1e-4f) return std::nullopt;
    const Vec3 along = glm::normalize(Vec3(path.x, 0, path.z));
    const Collider* own = car.game_object().get_component<Collider>();
    const Vec3 p = car.position();
    float ground = p.y - 1.0f;
    if (auto down = world->raycast(p + Vec3(0, 1.0f, 0), Vec3(0, -1, 0), 12.0f, false, own))
        ground = down->point.y;
    const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), along));
    const Vec3 origin = Vec3(p.x, ground + 0.9f, p.z) + ground_heading(car) * 2.5f;
    std::optional<float> nearest;
    for (float side : {0.0f, -1.0f, 1.0f})
        if (auto hit = world->raycast(origin + right * side, along, range, false, own))
            if (hit->collider->attached_rigidbody() && (!nearest || hit->distance < *nearest))
                nearest = hit->distance;
    return nearest;
}

float corner_speed(const std::vector<Vec3>& route, std::size_t next, const Vec3& p, const Vec3& forward,
                   float steer_angle, float target_kmh) {
    auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
    float ahead = glm::length(flat(route[next] - p));
    for (std::size_t i = next; i + 1 < route.size() && ahead < 28.0f; ++i) {
        Vec3 seg = flat(route[i + 1] - route[i]);
        if (glm::length(seg) > 0.1f && std::fabs(delta_angle(yaw_of(forward), yaw_of(seg))) > 40.0f)
            target_kmh = std::min(target_kmh, 18.0f);
        ahead += glm::length(seg);
    }
    if (std::fabs(steer_angle) > 25.0f) target_kmh = std::min(target_kmh, 14.0f);
    return target_kmh;
}

Pedals pedals_for(float kmh, float target_kmh) {
    if (kmh < target_kmh - 2.0f) return {kmh < 10.0f ? 1.0f : 0.7f, 0.0f};
    if (kmh > target_kmh + 3.0f) return {0.0f, clamp((kmh - target_kmh) / 15.0f, 0.2f, 1.0f)};
    return {0.25f, 0.0f};
}

RouteAim aim_along(const std::vector<Vec3>& route, std::size_t& next, const Vec3& p, const Vec3& forward,
                   float budget, bool from_leg) {
    auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
    while (next + 1 < route.size()) {
        Vec3 to = flat(route[next] - p);
        if (glm::length(to) < 5.0f || (glm::dot(to, forward) < 0 && glm::length(to) < 14.0f))
            ++next;
        else
            break;
    }
    Vec3 look = route[next];
    float left = glm::length(flat(route[next] - p));
    if (from_leg && next > 0) {
        const Vec3 a = route[next - 1], leg = flat(route[next] - a);
        const float len = glm::length(leg);
        if (len > 0.1f) {
            const float along = clamp(glm::dot(flat(p - a), leg / len), 0.0f, len);
            left = len - along;
            look = along + budget < len ? a + (route[next] - a) * ((along + budget) / len) : route[next];
        }
    }
    for (std::size_t i = next; i + 1 < route.size() && left < budget; ++i) {
        float seg = glm::length(flat(route[i + 1] - route[i]));
        float need = budget - left;
        look = seg > need ? route[i] + (route[i + 1] - route[i]) * (need / seg) : route[i + 1];
        left += seg;
    }
    float remaining = glm::length(flat(route[next] - p));
    for (std::size_t i = next; i + 1 < route.size(); ++i)
        remaining += glm::length(flat(route[i + 1] - route[i]));
    return {look, remaining};
}

float LaneDriver::follow(Transform& car, kit::VehicleController& vc_ref, Scene& scene, float dt,
                         float cruise_kmh, Random& rng) {
    if (route_.empty()) return 0.0f;
    if (unstick(car, vc_ref, dt, rng)) return std::numeric_limits<float>::max();
    Transform* t = &car;
    kit::VehicleController* vc = &vc_ref;

    Vec3 p = t->position();
    Vec3 f = ground_heading(*t);
    auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
    const RouteAim aim = aim_along(route_, next_, p, f, 9.0f, false);
    const Vec3 look = aim.look;
    const float remaining = aim.remaining;

    // Passing something that stood in the lane: aim a lane's width to the left of the route for a while.
    Vec3 aim_at = look;
    // Kept to the left up to a turn: through it, it stays on its lane, clear of the traffic turning in from
    // the crossing road.
    if (keep_left != 0.0f) {
        const float to_turn = corner_distance(route_, next_, p, f);
        const float share =
            clamp((to_turn - kKeepLeftTurnEnd) / (kKeepLeftTurnStart - kKeepLeftTurnEnd), 0.0f, 1.0f);
        aim_at -= glm::normalize(glm::cross(Vec3(0, 1, 0), f)) * keep_left * share;
    }
    if (pass_time_ > 0.0f) {
        pass_time_ -= dt;
        const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), f));
        aim_at = look - right * (4.5f * pass_side_);
    }
    float angle = delta_angle(yaw_of(f), yaw_of(flat(aim_at - p)));
    float steer = clamp(angle / 28.0f, -1.0f, 1.0f);

    // Slow down for turns ahead and for the end of the route.
    float target = cruise_kmh;
    if (pass_time_ > 0.0f) target = std::min(target, 20.0f);
    target = corner_speed(route_, next_, p, f, angle, target);
    target = std::min(target, 5.0f + remaining * 1.3f);

    // A body in the way (traffic, a walker) makes it slow down and wait; buildings are left to the route.
    bool body_close = false;
    bool blocks_a_waiter =
        false; // the vehicle in the way stands for this one: a deadlock unless it backs off
    kit::TrafficVehicle* waiter = nullptr;
    if (auto* world = scene.find_system<PhysicsWorld>()) {
        const Collider* blocker = nullptr;
        if (const float gap = body_gap_ahead(*world, *t, f, kBodyLook, &blocker); gap < kBodyLook) {
            target = std::min(target, gap < kBodyStop ? 0.0f : (gap - kBodyStop + 1.0f) * 2.5f);
            body_close = gap < kBodyStop;
            const auto* tv =
                blocker ? blocker->game_object().get_component_in_parent<kit::TrafficVehicle>() : nullptr;
            blocks_a_waiter = body_close && tv && tv->waiting_for_player();
            if (blocks_a_waiter) waiter = const_cast<kit::TrafficVehicle*>(tv);
            // A car pulled over to the kerb for it, that it is about to brush: it creeps on, steering left
            // past it, rather than stand behind a car that waits for it to pass.
            if (body_close && !blocks_a_waiter && keep_left > 0.0f && tv && tv->kerb_offset() > 0.5f) {
                target = std::max(target, kCreepKmh);
                body_close = false;
            }
        }
    }

    // Traffic crossing its way just ahead (through the crossing it comes to): it gives way, as a driver
    // would, rather than pull out in front of it.
    if (crossing_traffic_ahead(scene, *t, p, f)) target = 0.0f;

    float v = vc->speed_kmh();
    auto [throttle, brake] = pedals_for(v, target);
    vc->set_input(throttle, steer, brake);

    // Stuck against something while wanting to move: back out for a moment. Waiting behind a body counts
    // too, only longer: traffic ahead usually moves on, but a car that stays put must be driven round.
    if ((target > 4.0f || body_close) && v < 1.5f)
        stuck_time_ += dt;
    else
        stuck_time_ = 0.0f;
    const float wait = blocks_a_waiter ? kBackOffForWaiter : body_close ? kWaitBehindBody : 3.0f;
    if (stuck_time_ > wait) {
        stuck_time_ = 0.0f;
        const bool again_here = stuck_repeats_ > 0 && glm::length(flat(p - last_stuck_)) < 8.0f;
        if (body_close && !blocks_a_waiter && !opposite_lane_clear(scene, p, f)) {
            // A queue ahead and traffic coming the other way: it waits its turn.
            return remaining;
        }
        // Stuck again where it was stuck before: the last back-out was too short to get clear, back further.
        stuck_repeats_ = again_here ? stuck_repeats_ + 1 : 1;
        last_stuck_ = p;
        reverse_time_ = std::min(1.6f * float(stuck_repeats_), 5.0f);
        reverse_steer_ = -steer;
        if (blocks_a_waiter) {
            // Nose to nose with a vehicle that stands for this one: back straight off and let it go.
            reverse_steer_ = 0.0f;
            let_go_time_ = kLetGo;
            waiter_ = waiter;
            waiter_set_ = true;
            reverse_time_ = kBackOffMax;
        } else if (body_close || again_here) {
            waiter_set_ = false;
            // Stuck behind a vehicle that stays put, or against the same thing again: go round it, left first
            // (the other lane is clear), then the other side.
            pass_time_ = 8.0f;
            pass_side_ = again_here && stuck_repeats_ % 2 == 0 ? -1.0f : 1.0f;
        }
        if (!blocks_a_waiter && !(body_close || again_here)) waiter_set_ = false;
        vc->set_input(-0.8f, reverse_steer_, 0.0f);
    }
    return remaining;
}

} // namespace app
