// Road traffic: spawn spots on the lane graph, recycling and refilling, and the AI vehicles' lane driving.
#include "kit/RoadTraffic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;

namespace kit {

namespace {

constexpr Vec3 kDefaultBody{2.0f, 1.5f, 4.4f}; // collider of a prefab that brings none
constexpr float kSensorHeight = 0.8f;          // the obstacle ray runs at bumper height
constexpr float kLaneHalfWidth = 1.8f;         // how far to the side a vehicle still counts as ahead
constexpr float kBrakeMargin = 0.8f;           // plans stops with a little less braking than it has
constexpr float kCarHalfWidth = 1.05f;   // half a traffic vehicle's width, for keeping clear of the player
constexpr float kCorridorMargin = 0.35f; // and a little room to the side
constexpr float kJunctionMerge = 10.0f;  // lane ends and starts closer than this meet at one crossing
constexpr float kWaitingSpeed = 0.5f;    // m/s: held below this by the player, it waits for the player
constexpr float kQueueMoving = 1.0f;     // m/s: a vehicle this fast drives on; a slower one stands in a queue
constexpr float kTrafficFriction = 0.05f; // a traffic body's grip on what touches it
constexpr float kJunctionStand = 0.5f; // a vehicle waiting to cross stands this far short of its lane's end

Vec3 flat(const Vec3& v) {
    return Vec3(v.x, 0.0f, v.z);
}

float segment_distance(const Vec3& p, const Vec3& a, const Vec3& b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0.0f ? clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
    return distance(p, a + ab * t);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TrafficVehicle

Vec3 TrafficVehicle::position() const {
    return placed_ ? pos_ : transform().position();
}

Vec3 TrafficVehicle::heading() const {
    if (placed_) return heading_;
    Vec3 f = flat(transform().forward());
    float len = glm::length(f);
    return len > 1e-5f ? f / len : kForward;
}

void TrafficVehicle::place(int lane_index, int segment_index, const Vec3& p) {
    lane = lane_index;
    segment = segment_index;
    pos_ = p;
    Vec3 f = heading();
    if (RoadTraffic* t = traffic.get()) {
        const auto& lanes = t->graph.lanes;
        if (lane >= 0 && lane < static_cast<int>(lanes.size()) && segment >= 0 &&
            segment < static_cast<int>(lanes[lane].points.size())) {
            Vec3 d = flat(lanes[lane].points[segment] - p);
            if (glm::length(d) > 1e-3f) f = d;
        }
    }
    set_yaw(yaw_of(f));
    placed_ = true;
    next_lane_ = entered_from_ = -1;
    committed_ = false;
    junction_since_ = -1.0f;
    yield_ = YieldState::None;
    lateral_ = lateral_goal_ = 0.0f;
    going_round_ = player_first_ = held_by_player_ = backing_ = false;
    backed_ = 0.0f;
    player_wait_since_ = stood_since_ = -1.0f;
    transform().set_position_and_rotation(pos_, angle_axis(yaw_, kUp));
    moved();
}

void TrafficVehicle::set_yaw(float yaw) {
    yaw_ = yaw;
    heading_ = angle_axis(yaw_, kUp) * kForward;
}

void TrafficVehicle::moved() {
    RoadTraffic* t = traffic.get();
    if (!t) return;
    if (grid_slot_ < t->grid_.size() && t->grid_[grid_slot_].vehicle == this) {
        RoadTraffic::GridEntry& e = t->grid_[grid_slot_];
        e.pos = pos_;
        e.heading = heading_;
        e.placed = placed_;
    }
    Vec3 d = flat(pos_ - grid_pos_);
    if (glm::dot(d, d) > RoadTraffic::kGridSlack * RoadTraffic::kGridSlack) t->grid_stale_ = true;
}

TrafficVehicle::~TrafficVehicle() {
    if (RoadTraffic* t = traffic.get()) t->grid_stale_ = true;
}

void TrafficVehicle::look_up_parts() {
    if (parts_found_) return;
    parts_found_ = true;
    body_ = game_object().get_component<Rigidbody>();
    collider_ = game_object().get_component_in_children<Collider>();
}

float TrafficVehicle::target_speed(const RoadTraffic& t, const Vec3& fwd) {
    float goal = cruise;
    stopped_for_obstacle = false;
    const float slow_range = std::max(0.1f, tuning.follow_distance - tuning.stop_distance);
    const float brake = std::max(0.1f, tuning.braking) * kBrakeMargin;
    auto safe_speed = [&](float room, float ahead_speed) {
        return std::sqrt(ahead_speed * ahead_speed + 2.0f * brake * std::max(0.0f, room));
    };
    float other_speed = 0.0f;
    // Far enough to stop from the current speed, so a fast vehicle does not notice a queue too late.
    const float look_ahead =
        std::max(tuning.follow_distance, tuning.stop_distance + speed * speed / (2.0f * brake) + 2.0f);

    // What holds it up the most among the other vehicles, and how slow that makes it.
    const TrafficVehicle* lead = nullptr;
    float lead_goal = std::numeric_limits<float>::infinity();
    auto held_by = [&](const TrafficVehicle* vehicle, float limit) {
        if (vehicle && limit < lead_goal) {
            lead_goal = limit;
            lead = vehicle;
        }
    };
    // Going round the player it keeps to what lies in its lane and in the strip its body drives along.
    const Vec3 me = going_round_ ? body_position() : pos_;

    // Whatever drives ahead in this lane: slow down from tuning.follow_distance and stand at
    // tuning.stop_distance. `vehicle` is the traffic vehicle at `other`, if it is one. One going round the
    // player counts whichever way it faces: it is out of its own lane.
    auto keep_behind = [&](const Vec3& other, const Vec3* other_heading, const TrafficVehicle* vehicle,
                           bool any_heading = false) {
        Vec3 o = flat(other - pos_);
        float along = glm::dot(o, fwd);
        if (along <= 0.0f || along > look_ahead) return;
        const float reach = kLaneHalfWidth + along * 0.1f;
        const float lateral = glm::length(o - fwd * along);
        // A body off its lane's line (its own going round, or the other's) is in the way only where the two
        // bodies would meet side by side: there the lanes' widening look ahead does not count.
        constexpr float kBodies = 2.0f * kCarHalfWidth + kCorridorMargin;
        if (any_heading) {
            if (lateral > kBodies) return;
        } else if (going_round_) {
            const float lateral_body = glm::length(flat(other - me) - fwd * along);
            const bool oncoming = other_heading && glm::dot(*other_heading, fwd) < -0.2f;
            if (lateral_body > kBodies && (oncoming || lateral > reach)) return;
        } else {
            if (lateral > reach) return;
            if (other_heading && glm::dot(*other_heading, fwd) < -0.2f) return; // oncoming: another lane
        }
        if (vehicle) {
            if (vehicle->is_pending_destroy()) return;
            // Paths crossing in a junction, each ahead of the other: the earlier-made one drives on, the
            // other waits, so the two never stand locked in the crossing.
            if (glm::dot(*other_heading, fwd) < 0.7f && vehicle->instance_id() > instance_id()) {
                const float back = -glm::dot(o, *other_heading);
                if (back > 0.0f && glm::length(-o - *other_heading * back) <= kLaneHalfWidth + back * 0.1f)
                    return;
            }
            other_speed = vehicle->speed;
        }
        // Never faster than it can brake to stand at tuning.stop_distance behind (or to match a leader's
        // speed).
        float ahead_speed =
            other_heading ? std::max(0.0f, other_speed * glm::dot(*other_heading, fwd)) : 0.0f;
        const float limit = std::min(cruise * clamp01((along - tuning.stop_distance) / slow_range),
                                     safe_speed(along - tuning.stop_distance, ahead_speed));
        goal = std::min(goal, limit);
        held_by(vehicle, limit);
    };
    // keep_behind only looks look_ahead along fwd and a lane and a bit to the side: the ground box around
    // that stretch holds everything it can see.
    // A vehicle going round the player stands off its line: the box widens by how far it may be off.
    const float side =
        kLaneHalfWidth + look_ahead * 0.1f + (t.going_round_count_ > 0 ? t.round_offset : 0.0f);
    const Vec3 tip = me + fwd * look_ahead;
    t.for_each_entry_in(std::min(me.x, tip.x) - side, std::min(me.z, tip.z) - side,
                        std::max(me.x, tip.x) + side, std::max(me.z, tip.z) + side,
                        [&](const RoadTraffic::GridEntry& e) {
                            if (e.vehicle == this) return;
                            if (e.placed && e.vehicle->going_round_)
                                keep_behind(e.vehicle->body_position(), &e.heading, e.vehicle, true);
                            else
                                keep_behind(e.placed ? e.pos : e.vehicle->position(), &e.heading, e.vehicle);
                        });
    // Round a corner the vehicle ahead lies off to the side, where keep_behind never looks: along the lanes,
    // the nearest one on the lane it crosses the junction into (or has picked to take next) is the one to
    // stand behind.
    {
        const auto& lanes = t.graph.lanes;
        const auto& pts = lanes[lane].points;
        int into = -1;
        float from = 0.0f; // where it is along that lane (before its start: negative)
        if (segment == 0) {
            into = lane;
            from = -distance(pts.front(), pos_);
        } else if (segment == static_cast<int>(pts.size()) - 1 && next_lane_ >= 0 &&
                   next_lane_ < static_cast<int>(lanes.size()) && lanes[next_lane_].points.size() >= 2) {
            into = next_lane_;
            from = -(distance(pos_, pts.back()) + distance(pts.back(), lanes[into].points.front()));
        }
        float gap = 0.0f, ahead_speed = 0.0f;
        const TrafficVehicle* found = nullptr;
        if (into >= 0 && -from < look_ahead &&
            t.next_on_lane(into, from, look_ahead, this, gap, ahead_speed, &found)) {
            const float limit = std::min(cruise * clamp01((gap - tuning.stop_distance) / slow_range),
                                         safe_speed(gap - tuning.stop_distance, ahead_speed));
            goal = std::min(goal, limit);
            held_by(found, limit);
        }
    }
    held_by_player_ = lead && lead_goal < kWaitingSpeed && lead->held_by_player_;
    // The first of a queue: nothing of its own lane holds it up.
    queue_head_ = !lead || lead->lane != lane;
    Transform* player = t.monitored_transform();
    const float before_player = goal;
    // The player's box beside or ahead of it: how far across its lane's line it lies, and how far ahead.
    bool box_near = false;
    float box_min = std::numeric_limits<float>::infinity(), box_max = -box_min, box_far = -box_min;
    if (player) {
        const RoadTraffic::Footprint& fp = t.player_footprint();
        if (!fp.valid) {
            keep_behind(player->position(), nullptr, nullptr);
        } else if (const Vec3 o = flat(fp.centre - pos_);
                   glm::dot(o, o) <= (look_ahead + fp.radius) * (look_ahead + fp.radius)) {
            // The nearest point of the player's box ahead in its way, from points round the box's edge no
            // further apart than the corridor is wide: it stands obstacle_stop short of it. The corridor runs
            // where its body is, off its lane's line when it goes round (or pulls over).
            const Vec3 side(fwd.z, 0.0f, -fwd.x);
            const float corridor = kCarHalfWidth + kCorridorMargin;
            float nearest = std::numeric_limits<float>::infinity();
            auto sample = [&](float x, float z) {
                const Vec3 q = fp.centre + fp.right * x + fp.forward * z - pos_;
                const float along = glm::dot(q, fwd), across = glm::dot(q, side);
                if (along > -tuning.half_length - 1.0f && along < look_ahead + tuning.half_length) {
                    box_near = true;
                    box_min = std::min(box_min, across);
                    box_max = std::max(box_max, across);
                    box_far = std::max(box_far, along);
                }
                if (along > 0.0f && std::fabs(across - lateral_) <= corridor)
                    nearest = std::min(nearest, along);
            };
            const int nx = 1 + static_cast<int>(2.0f * fp.half_width / corridor);
            const int nz = 1 + static_cast<int>(2.0f * fp.half_length / corridor);
            for (int i = 0; i <= nx; ++i) {
                const float x = -fp.half_width + 2.0f * fp.half_width * static_cast<float>(i) / nx;
                sample(x, -fp.half_length);
                sample(x, fp.half_length);
            }
            for (int i = 1; i < nz; ++i) {
                const float z = -fp.half_length + 2.0f * fp.half_length * static_cast<float>(i) / nz;
                sample(-fp.half_width, z);
                sample(fp.half_width, z);
            }
            if (nearest <= look_ahead + tuning.half_length) {
                // Behind the player's vehicle it keeps the player's room: enough for it to back off a little.
                const float gap = glm::dot(fp.forward, fwd) > 0.7f
                                      ? std::max(tuning.obstacle_stop, t.player_gap)
                                      : tuning.obstacle_stop;
                const float room = nearest - tuning.half_length - gap;
                goal = std::min(goal, cruise * clamp01(room / slow_range));
                goal = std::min(goal, safe_speed(room, 0.0f));
            }
        }
    }
    waiting_for_player_ = goal < before_player && goal < kWaitingSpeed;
    box_ = {box_near, box_min, box_max, box_far};

    // Far from the monitored transform, where the player sees nothing of it, a vehicle looks for bodies in
    // its way every other step and keeps to what it saw in between.
    if (player && t.far_ray_distance > 0.0f) {
        const Vec3 off = flat(pos_ - player->position());
        if (glm::dot(off, off) > t.far_ray_distance * t.far_ray_distance) {
            ray_skipped_ = !ray_skipped_;
            if (ray_skipped_) {
                stopped_for_obstacle = held_stop_;
                waiting_for_player_ = waiting_for_player_ || held_player_;
                return std::min(goal, held_cap_);
            }
        } else {
            ray_skipped_ = false;
        }
    }
    held_cap_ = std::numeric_limits<float>::infinity();
    held_stop_ = false;
    held_player_ = false;

    // Bodies in the way (the player's vehicle, the walker, anything that moves) stop it; buildings and
    // the road itself are static and never do.
    if (!world_ || world_scene_ != &scene()) {
        world_ = scene().find_system<PhysicsWorld>();
        world_scene_ = &scene();
    }
    const PhysicsWorld* world = world_;
    if (!world) return goal;
    const float reach = tuning.obstacle_stop + speed * speed / (2.0f * brake) + 4.0f;
    look_up_parts();
    const Collider* own = collider_.get();
    Vec3 origin = body_position() + kUp * kSensorHeight + fwd * (tuning.half_length + 0.1f);
    // Buildings and the road never stop it: with no body near the ray (and a player that is a body or
    // none), there is nothing to look for.
    if (!(player && !t.player_is_body())) {
        const Vec3 pad(0.05f);
        const Vec3 end = origin + fwd * reach;
        if (!world->any_body_near(glm::min(origin, end) - pad, glm::max(origin, end) + pad, body_.get()))
            return goal;
    }
    float travelled = 0.0f;
    for (int i = 0; i < 4 && travelled < reach; ++i) {
        auto hit = world->raycast(origin, fwd, reach - travelled, false, own);
        if (!hit || !hit->collider) break;
        const Transform& ht = hit->collider->transform();
        if (ht.is_child_of(transform())) { // a part of this vehicle
            float skip = hit->distance + 0.05f;
            origin += fwd * skip;
            travelled += skip;
            continue;
        }
        bool is_player = player && ht.is_child_of(*player);
        bool moving = hit->collider->attached_rigidbody() != nullptr;
        if (!is_player && !moving) break;
        float d = travelled + hit->distance;
        float f = clamp01((d - tuning.obstacle_stop) / std::max(0.1f, reach - tuning.obstacle_stop));
        if (f < 0.05f) f = 0.0f;
        held_cap_ = std::min(cruise * f, safe_speed(d - tuning.obstacle_stop, 0.0f));
        goal = std::min(goal, held_cap_);
        if (is_player || !hit->collider->game_object().get_component_in_parent<TrafficVehicle>())
            stopped_for_obstacle = held_stop_ = true;
        if (is_player && held_cap_ < kWaitingSpeed) waiting_for_player_ = held_player_ = true;
        break;
    }
    return goal;
}

void TrafficVehicle::fixed_update() {
    RoadTraffic* t = traffic.get();
    if (!t) {
        speed = 0.0f;
        return;
    }
    if (!placed_) place(lane, segment, transform().position());
    const auto& lanes = t->graph.lanes;
    auto valid_lane = [&](int l) {
        return l >= 0 && l < static_cast<int>(lanes.size()) && lanes[l].points.size() >= 2;
    };
    if (!valid_lane(lane)) {
        speed = 0.0f;
        return;
    }
    segment = std::clamp(segment, 0, static_cast<int>(lanes[lane].points.size()) - 1);
    const float dt = runtime().time().fixed_delta_time;

    Vec3 fwd = heading();
    Vec3 to_next = flat(lanes[lane].points[segment] - pos_);
    if (glm::length(to_next) > 0.5f) fwd = glm::normalize(to_next);
    float goal = target_speed(*t, fwd);
    // Waiting for a player who stands still: it goes round (slowly), or backs off and stands back while the
    // player's box lies ahead.
    go_round(*t, fwd, box_.near, box_.min_across, box_.max_across, box_.far);
    if (going_round_) goal = std::min(goal, t->round_speed);
    if (backed_ > 0.0f) {
        if (box_.near && box_.far > 0.0f) {
            goal = 0.0f;
            waiting_for_player_ = true;
        } else {
            backed_ = 0.0f;
            backing_ = false;
        }
    }
    const bool pulling_over = make_way(*t, fwd, dt, goal);
    if (going_round_) lateral_goal_ = round_offset_;
    goal = junction_gate(*t, goal);
    float next_speed = goal < speed ? move_towards(speed, goal, tuning.braking * dt)
                                    : move_towards(speed, goal, tuning.acceleration * dt);
    // Making way, it slows to a stop gently (unless what is ahead makes it brake harder).
    if (pulling_over) next_speed = std::min(next_speed, move_towards(speed, 0.0f, t->yield_braking * dt));
    speed = next_speed;
    if (lateral_ != lateral_goal_) lateral_ = move_towards(lateral_, lateral_goal_, t->pull_over_rate * dt);

    // How long it has waited for the player, and how long it has stood held up by other traffic only.
    const float now = static_cast<float>(runtime().time().fixed_time);
    const bool for_player = waiting_for_player_ || player_first_;
    held_by_player_ = held_by_player_ || for_player;
    if (!for_player)
        player_wait_since_ = -1.0f;
    else if (player_wait_since_ < 0.0f)
        player_wait_since_ = now;
    const bool yielding = yield_ == YieldState::Noticed || yield_ == YieldState::PullOver || junction_wait_;
    if (speed >= kQueueMoving || cruise < kQueueMoving || held_by_player_ || yielding)
        stood_since_ = -1.0f;
    else if (stood_since_ < 0.0f)
        stood_since_ = now;

    // Backing off for the player: slowly back along its lane, as far as back_off or until something stands
    // behind it.
    if (backing_) {
        const float step = t->back_speed * dt;
        if (backed_ >= t->back_off || !can_back(*t, step)) {
            backing_ = false;
        } else {
            speed = 0.0f;
            const Vec3 behind = lanes[lane].points[segment - 1];
            pos_ += glm::normalize(behind - pos_) * step;
            backed_ += step;
            apply_pose();
            moved();
            return;
        }
    }

    // Drive along the polyline, carrying leftover distance over lane points and into the next lane.
    float left = speed * dt;
    for (int guard = 0; guard < 32 && left > 0.0f; ++guard) {
        const Vec3& aim = lanes[lane].points[segment];
        float d = distance(pos_, aim);
        if (d > left) {
            pos_ += (aim - pos_) * (left / d);
            break;
        }
        pos_ = aim;
        left -= d;
        if (++segment < static_cast<int>(lanes[lane].points.size())) continue;
        const int from = lane;
        const int next = choose_next(*t);
        if (next < 0) {
            // A dead end: leave the road; the traffic refills its count elsewhere.
            scene().destroy(game_object());
            return;
        }
        lane = next;
        segment = 0;
        next_lane_ = -1;
        entered_from_ = from;
        committed_ = false;
        junction_since_ = -1.0f;
        t->note_in_junction(*this);
    }

    Vec3 ahead = flat(lanes[lane].points[segment] - pos_);
    if (glm::length(ahead) > 0.05f) {
        float want = yaw_of(ahead);
        set_yaw(yaw_ + delta_angle(yaw_, want) * (1.0f - std::exp(-tuning.turn_smoothing * dt)));
    }
    apply_pose();
    moved();
}

bool TrafficVehicle::make_way(RoadTraffic& t, const Vec3& fwd, float dt, float& goal) {
    const RoadTraffic::Emergency& ev = t.emergency();
    oncoming_ = junction_wait_ = false;
    lateral_goal_ = 0.0f;
    if (!ev.active) {
        yield_ = YieldState::None;
        yield_timer_ = 0.0f;
        return false;
    }
    const Vec3 rel = flat(pos_ - ev.pos);
    const float along = glm::dot(rel, ev.dir); // how far ahead of the emergency vehicle it drives
    const float side = glm::length(rel - ev.dir * along);
    const float same = glm::dot(fwd, ev.dir);    // 1: the same way, -1: oncoming
    const float passed_by = -glm::dot(rel, fwd); // how far the emergency vehicle is ahead of it
    const float hw = t.yield_path_half_width;
    const bool in_path = same > 0.5f && along > 0.0f && along <= t.yield_ahead && side <= hw;
    switch (yield_) {
    case YieldState::None:
        if (in_path) {
            if (yield_delay_ < 0.0f)
                yield_delay_ = runtime().random().range_float(t.yield_delay_min,
                                                              std::max(t.yield_delay_min, t.yield_delay_max));
            yield_ = YieldState::Noticed;
            yield_timer_ = 0.0f;
        }
        break;
    case YieldState::Noticed:
        if (!in_path) {
            yield_ = YieldState::None;
            break;
        }
        yield_timer_ += dt;
        if (yield_timer_ >= yield_delay_) yield_ = YieldState::PullOver;
        break;
    case YieldState::PullOver:
        // Passed by far enough, or passed and turned off; or it turned away before it came by.
        if (passed_by >= t.yield_resume || (along < 0.0f && (same < 0.5f || side > 2.0f * hw)))
            yield_ = YieldState::Passed;
        else if (along > t.yield_ahead + 10.0f || (along >= 0.0f && (side > 2.0f * hw || same < 0.3f)))
            yield_ = YieldState::None;
        break;
    case YieldState::Passed:
        if (passed_by < 0.0f) yield_ = YieldState::None; // behind it again: a new pass
        break;
    }

    const auto& lanes = t.graph.lanes;
    const Lane& here = lanes[lane];
    bool pulling_over = false;
    // Inside a closed area (a burning site) it never stands to make way: it drives on and out.
    const bool in_closed = !t.closed_.empty() && t.in_closed_area(pos_);
    // Once in a crossing it neither pulls over nor waits there: it drives on and clears the crossing, so it
    // never stands in the emergency vehicle's way across it. In it are a vehicle on its way across to its
    // next lane, until its rear is on that lane, and one cleared to cross whose front is past where it stands
    // to wait at its lane's end (or that can no longer stop there).
    const bool at_end = segment == static_cast<int>(here.points.size()) - 1 && !here.next.empty();
    const float to_end = at_end ? glm::length(flat(here.points.back() - pos_)) : 0.0f;
    constexpr float kPastStand = 0.3f; // past where it stands by this much, it is in
    const bool entering =
        at_end && committed_ &&
        speed * speed / (2.0f * std::max(0.1f, tuning.braking)) > to_end - (kJunctionStand - kPastStand);
    const bool in_crossing = entering || (segment <= 1 && along_lane(t.graph) < tuning.half_length + 0.5f);
    if (yield_ == YieldState::PullOver && !in_closed) {
        if (!in_crossing) {
            lateral_goal_ = static_cast<float>(t.kerb_side < 0 ? -1 : 1) * t.yield_offset;
            pulling_over = true;
        }
    }
    if (same < -0.5f && along > 0.0f && along <= t.yield_ahead && side <= t.oncoming_half_width) {
        oncoming_ = true;
        goal = std::min(goal, cruise * t.oncoming_speed);
    }
    // About to enter a junction the emergency vehicle is crossing or heading for: wait at the lane's end.
    if (!pulling_over && !in_closed && at_end && !entering) {
        if (to_end <= t.junction_wait_distance) {
            Vec3 j = here.points.back();
            int n = 1;
            for (int k : here.next)
                if (k >= 0 && k < static_cast<int>(lanes.size()) && !lanes[k].points.empty()) {
                    j += lanes[k].points.front();
                    ++n;
                }
            j = flat(j / static_cast<float>(n));
            const Vec3 to_j = j - ev.pos;
            const float dj = glm::length(to_j);
            const bool crossing = dj < t.junction_radius;
            const bool heading_there =
                dj < t.yield_ahead && ev.speed > 1.0f && glm::dot(ev.dir, to_j) > 0.8f * dj;
            if (crossing || heading_there) {
                junction_wait_ = true;
                const float brake = std::max(0.1f, tuning.braking) * kBrakeMargin;
                goal = std::min(goal, std::sqrt(2.0f * brake * std::max(0.0f, to_end - kJunctionStand)));
            }
        }
    }
    return pulling_over;
}

int TrafficVehicle::choose_next(const RoadTraffic& t) {
    const auto& lanes = t.graph.lanes;
    auto valid_lane = [&](int l) {
        return l >= 0 && l < static_cast<int>(lanes.size()) && lanes[l].points.size() >= 2;
    };
    if (!valid_lane(lane)) return -1;
    const auto& next = lanes[lane].next;
    if (next_lane_ >= 0 && std::find(next.begin(), next.end(), next_lane_) != next.end() &&
        valid_lane(next_lane_))
        return next_lane_;
    std::vector<int> options;
    // Never back the way it came (the other lane of its own road) while another way is open.
    const auto& here = lanes[lane].points;
    const Vec3 in_dir = flat(here.back() - here[here.size() - 2]);
    auto turns_back = [&](int n) {
        const Vec3 out = flat(lanes[n].points[1] - lanes[n].points[0]);
        return glm::dot(in_dir, out) < -0.9f * glm::length(in_dir) * glm::length(out);
    };
    for (int n : next)
        if (valid_lane(n) && !t.lane_is_closed(n) && !turns_back(n)) options.push_back(n);
    if (options.empty())
        for (int n : next)
            if (valid_lane(n) && !t.lane_is_closed(n)) options.push_back(n);
    if (options.empty()) // closed every way: it drives on all the same rather than stand at the crossing
        for (int n : next)
            if (valid_lane(n)) options.push_back(n);
    if (options.empty()) return -1;
    next_lane_ = options[runtime().random().range_int(0, static_cast<int>(options.size()) - 1)];
    return next_lane_;
}

float TrafficVehicle::junction_gate(RoadTraffic& t, float goal) {
    const Lane& here = t.graph.lanes[lane];
    player_first_ = false;
    if (segment != static_cast<int>(here.points.size()) - 1 || here.next.empty()) {
        committed_ = false;
        junction_since_ = -1.0f;
        return goal;
    }
    if (committed_) return goal; // cleared to cross: it never stops for the crossing once cleared
    const float to_end = glm::length(flat(here.points.back() - pos_));
    const float brake = std::max(0.1f, tuning.braking) * kBrakeMargin;
    // Slowing for a queue on its way on, near its lane's end: another way on with room will do. It looks
    // for one a few times a second.
    const float now = static_cast<float>(runtime().time().fixed_time);
    const bool look_for_other = now >= other_look_at_;
    if (look_for_other) other_look_at_ = now + 0.25f;
    if (look_for_other && to_end <= t.junction_wait_distance && speed < 3.0f)
        if (const int taken = choose_next(t); taken >= 0 && !t.room_past_crossing(*this, lane, taken))
            if (const int other = choose_other(t, taken, false); other >= 0) next_lane_ = other;
    if (to_end > std::max(3.0f, speed * speed / (2.0f * brake) + 2.0f)) return goal;
    const float stop_at_end =
        std::min(goal, std::sqrt(2.0f * brake * std::max(0.0f, to_end - kJunctionStand)));
    int next = choose_next(t);
    if (next < 0) return goal;
    // A queue standing on the next lane with no room for it past the crossing: it takes another way on that
    // has room; with none it waits here, out of the crossing, and takes no turn at the crossing until there
    // is room (so nobody waits for it meanwhile).
    const TrafficVehicle* full = nullptr;
    if (!t.room_past_crossing(*this, lane, next, &full)) {
        const int other = look_for_other ? choose_other(t, next, false) : -1;
        if (other < 0) {
            held_by_player_ = held_by_player_ || (full && full->held_by_player_);
            junction_since_ = -1.0f;
            return stop_at_end;
        }
        next = next_lane_ = other;
    }
    const float since = junction_since_ >= 0.0f ? junction_since_ : now;
    // The player's vehicle in the crossing, or at its mouth, goes first. A player who stands there for
    // long lets by those whose way keeps clear of the vehicle, and the others take such a way if there is
    // one.
    const RoadTraffic::Footprint& fp = t.player_footprint();
    const Vec3 centre = flat(here.points.back() + t.graph.lanes[next].points.front()) * 0.5f;
    bool blocked = fp.valid && glm::length(fp.centre - centre) < t.junction_radius;
    if (blocked && out_of_patience(t)) {
        if (t.way_clear_of_player(lane, next, going_round_ ? round_offset_ : 0.0f)) {
            blocked = false;
        } else if (const int other = choose_other(t, next, true); other >= 0) {
            next = next_lane_ = other;
            blocked = false;
        }
    }
    player_first_ = blocked;
    t.for_each_junction_use(t.end_junction(lane), [&](const RoadTraffic::JunctionUse& u) {
        if (blocked || u.vehicle == this || u.from == lane || !t.ways_cross(lane, next, u.from, u.to)) return;
        if (u.inside || u.since < since || (u.since == since && u.from < lane)) blocked = true;
    });
    if (!blocked) {
        committed_ = true;
        junction_since_ = -1.0f;
        t.note_committed(*this);
        return goal;
    }
    if (junction_since_ < 0.0f) junction_since_ = now;
    return stop_at_end;
}

int TrafficVehicle::choose_other(const RoadTraffic& t, int taken, bool clear_of_player) {
    const auto& lanes = t.graph.lanes;
    const auto& here = lanes[lane].points;
    const Vec3 in_dir = flat(here.back() - here[here.size() - 2]);
    int options[8];
    int count = 0;
    for (int n : lanes[lane].next) {
        if (n == taken || n < 0 || n >= static_cast<int>(lanes.size()) || lanes[n].points.size() < 2 ||
            t.lane_is_closed(n) || count == 8)
            continue;
        const Vec3 out = flat(lanes[n].points[1] - lanes[n].points[0]);
        if (glm::dot(in_dir, out) < -0.9f * glm::length(in_dir) * glm::length(out)) continue; // back
        if (!t.room_past_crossing(*this, lane, n)) continue;
        if (clear_of_player && !t.way_clear_of_player(lane, n)) continue;
        options[count++] = n;
    }
    if (count == 0) return -1;
    return options[runtime().random().range_int(0, count - 1)];
}

bool TrafficVehicle::out_of_patience(const RoadTraffic& t) const {
    if (player_wait_since_ < 0.0f) return false;
    const float now = static_cast<float>(runtime().time().fixed_time);
    return now - player_wait_since_ >= t.player_patience && t.player_still_for() >= t.player_patience;
}

void TrafficVehicle::go_round(const RoadTraffic& t, const Vec3& fwd, bool box_near, float min_across,
                              float max_across, float far) {
    if (going_round_) {
        // Past the player's box (or it drove off): back into its lane once nothing drives there beside it.
        if (!box_near && way_round_clear(t, fwd, 0.0f, tuning.stop_distance)) {
            going_round_ = false;
            return;
        }
        // The player's vehicle moved into its way round again: a wider way round, if there is one.
        if (!box_near || !waiting_for_player_) return;
    } else if (!box_near || !(waiting_for_player_ || backed_ > 0.0f) || !out_of_patience(t)) {
        return; // (standing back after backing off, it still waits for the player)
    }
    // Its body clear of the box's near side by a margin: to the right of its line positive.
    const float clear = kCarHalfWidth + kCorridorMargin + 0.3f;
    float options[2] = {max_across + clear, min_across - clear};
    if (std::fabs(options[1]) < std::fabs(options[0])) std::swap(options[0], options[1]);
    // Towards the kerb only as far as it pulls over for a siren, but round_offset at a crossing, where the
    // kerb gives way to the crossing road; the other way up to round_offset.
    const auto& pts = t.graph.lanes[lane].points;
    const bool at_crossing = segment == 0 || (segment == static_cast<int>(pts.size()) - 1 &&
                                              distance(pos_, pts.back()) < t.junction_wait_distance);
    const float kerb = t.kerb_side < 0 ? -1.0f : 1.0f;
    for (const float offset : options) {
        const bool kerb_side = offset * kerb > 0.0f;
        if (std::fabs(offset) > (kerb_side && !at_crossing ? t.yield_offset : t.round_offset)) continue;
        if (!way_round_clear(t, fwd, offset, far + tuning.half_length + tuning.stop_distance)) continue;
        going_round_ = true;
        round_offset_ = offset;
        backing_ = false;
        backed_ = 0.0f;
        return;
    }
    // No way round: it backs off, once, if it can.
    if (!backing_ && backed_ <= 0.0f && far > 0.0f && can_back(t, 0.5f)) backing_ = true;
}

bool TrafficVehicle::can_back(const RoadTraffic& t, float step) const {
    const auto& pts = t.graph.lanes[lane].points;
    if (segment <= 0 || segment >= static_cast<int>(pts.size())) return false; // in a crossing: never
    if (distance(pos_, pts[segment - 1]) < step + 0.5f) return false;
    // Nothing behind it closer than a vehicle's length and a margin, once it has backed.
    const Vec3 back = heading_;
    const float need = 2.0f * tuning.half_length + 1.5f + step;
    bool clear = true;
    t.for_each_entry_near(pos_, need + 4.0f, [&](const RoadTraffic::GridEntry& e) {
        if (!clear || e.vehicle == this || e.vehicle->is_pending_destroy()) return;
        const Vec3 q = flat((e.placed ? e.pos : e.vehicle->position()) - pos_);
        const float behind = -glm::dot(q, back);
        if (behind > 0.0f && behind < need && glm::length(q + back * behind) < kLaneHalfWidth + 0.5f)
            clear = false;
    });
    return clear;
}

bool TrafficVehicle::way_round_clear(const RoadTraffic& t, const Vec3& fwd, float offset, float reach) const {
    const Vec3 side(fwd.z, 0.0f, -fwd.x);
    const float width = 2.0f * kCarHalfWidth + kCorridorMargin;
    constexpr float kComing = 40.0f; // a vehicle coming towards it this far off may reach the strip in time
    bool clear = true;
    // The ground box round the strip, from behind it to as far as an oncoming vehicle matters.
    const Vec3 mid = pos_ + side * offset;
    const Vec3 a = mid - fwd * (2.0f * tuning.half_length + 0.5f), b = mid + fwd * (reach + kComing);
    const float pad = width + std::max(t.round_offset, t.yield_offset); // bodies stand off their lines
    t.for_each_entry_in(std::min(a.x, b.x) - pad, std::min(a.z, b.z) - pad, std::max(a.x, b.x) + pad,
                        std::max(a.z, b.z) + pad, [&](const RoadTraffic::GridEntry& e) {
                            const TrafficVehicle* v = e.vehicle;
                            if (!clear || v == this || v->is_pending_destroy()) return;
                            const Vec3 q = flat((e.placed ? v->body_position() : v->position()) - pos_);
                            if (std::fabs(glm::dot(q, side) - offset) > width) return;
                            const bool coming = glm::dot(e.heading, fwd) < -0.2f && v->speed > 0.5f;
                            const float along = glm::dot(q, fwd);
                            if (along > -2.0f * tuning.half_length - 0.5f &&
                                along < reach + (coming ? kComing : 0.0f))
                                clear = false;
                        });
    return clear;
}

float TrafficVehicle::along_lane(const LaneGraph& g) const {
    const auto& pts = g.lanes[lane].points;
    if (segment <= 0) return -distance(pts.front(), pos_);
    const int s = std::min(segment, static_cast<int>(pts.size()) - 1);
    float along = 0.0f;
    for (int i = 1; i < s; ++i)
        along += distance(pts[i - 1], pts[i]);
    const Vec3 ab = pts[s] - pts[s - 1];
    const float len = glm::length(ab);
    return along + (len > 1e-4f ? std::clamp(glm::dot(pos_ - pts[s - 1], ab) / len, 0.0f, len) : 0.0f);
}

bool TrafficVehicle::in_junction() const {
    RoadTraffic* t = traffic.get();
    if (!t || segment != 0 || lane < 0 || lane >= static_cast<int>(t->graph.lanes.size())) return false;
    const auto& pts = t->graph.lanes[lane].points;
    return !pts.empty() && glm::length(flat(pts.front() - pos_)) > 0.5f;
}

void TrafficVehicle::apply_pose() {
    Quat rot = angle_axis(yaw_, kUp);
    // Pulled over, the body stands off the lane's line towards the kerb.
    const Vec3 at = lateral_ == 0.0f ? pos_ : pos_ + Vec3(heading_.z, 0.0f, -heading_.x) * lateral_;
    look_up_parts();
    Rigidbody* body = body_.get();
    if (body && body->is_kinematic() && body->is_live()) {
        // A kinematic move carries the vehicle's speed into collisions with the player's vehicle.
        body->move_position(at);
        body->move_rotation(rot);
    } else {
        transform().set_position_and_rotation(at, rot);
    }
}

// ---------------------------------------------------------------------------------------------------------
// RoadTraffic

int RoadTraffic::ai_vehicle_count() const {
    // A vehicle only leaves the count by a destroy request (its reference reads empty only after one), and
    // only joins it by a spawn: the spawner asks many times a frame, so the count is kept between those.
    const std::uint64_t destroys = Scene::destroy_requests();
    if (count_size_ == vehicles_.size() && count_destroys_ == destroys) return count_;
    int n = 0;
    for (const auto& ref : vehicles_)
        if (TrafficVehicle* v = ref.get(); v && !v->is_pending_destroy()) ++n;
    count_ = n;
    count_size_ = vehicles_.size();
    count_destroys_ = destroys;
    return n;
}

int RoadTraffic::grid_coord(float v) {
    float c = std::floor(v / kGridCell);
    if (!(c > -1e9f)) return -(1 << 30); // also NaN
    return static_cast<int>(std::min(c, 1e9f));
}

void RoadTraffic::refresh_grid() const {
    const Time& time = runtime().time();
    if (!grid_stale_ && grid_frame_ == time.frame_count && grid_step_ == time.fixed_time) return;
    grid_frame_ = time.frame_count;
    grid_step_ = time.fixed_time;
    player_is_body_ = false;
    footprint_.valid = false;
    if (Transform* m = monitored_.get()) {
        if (Rigidbody* r = m->game_object().get_component_in_parent<Rigidbody>())
            player_is_body_ = r->is_live();
        if (const Collider* c = m->game_object().get_component<Collider>(); c && !c->is_trigger()) {
            const Vec3 scale = m->lossy_scale();
            const Vec3 he = c->half_extents() * glm::abs(scale);
            Vec3 f = flat(m->forward());
            const float len = glm::length(f);
            if (len > 1e-4f && he.x > 0.0f && he.z > 0.0f) {
                f /= len;
                Footprint& fp = footprint_;
                fp.valid = true;
                fp.forward = f;
                fp.right = Vec3(f.z, 0.0f, -f.x);
                const Vec3 centre = m->position() + m->rotation() * (c->center() * scale);
                fp.centre = flat(centre);
                fp.half_width = he.x;
                fp.half_length = he.z;
                fp.radius = std::sqrt(he.x * he.x + he.z * he.z);
            }
        }
    }
    // Where the player's vehicle stands still (within half a metre) since when.
    if (Transform* m = monitored_.get()) {
        const Vec3 at = flat(m->position());
        if (player_still_since_ < 0.0 || glm::length(at - player_anchor_) > 0.5f) {
            player_anchor_ = at;
            player_still_since_ = time.fixed_time;
        }
    } else {
        player_still_since_ = -1.0;
    }
    // Placed vehicles keep their entries up to date as they drive, and the looks widen by the slack: the
    // grid only needs a rebuild when one came, went or drifted past the slack.
    if (!grid_stale_ && !grid_unplaced_) return;
    grid_stale_ = false;
    grid_unplaced_ = false;
    grid_.clear();
    for (const auto& ref : vehicles_) {
        TrafficVehicle* v = ref.get();
        if (!v || v->is_pending_destroy()) continue;
        const Vec3 p = v->position();
        v->grid_pos_ = p;
        grid_unplaced_ = grid_unplaced_ || !v->placed_;
        grid_.push_back(
            {grid_key(grid_coord(p.x), grid_coord(p.z)), v, p, v->heading_, v->placed_, v->instance_id()});
    }
    // The order key lives in the entry: the sort never reaches back into the vehicles.
    std::sort(grid_.begin(), grid_.end(), [](const GridEntry& a, const GridEntry& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.id < b.id;
    });
    for (std::size_t i = 0; i < grid_.size(); ++i)
        grid_[i].vehicle->grid_slot_ = i;
    grid_index_.build(grid_.size(), [&](std::size_t i) { return grid_[i].cell; });
}

const RoadTraffic::Emergency& RoadTraffic::emergency() const {
    const Time& time = runtime().time();
    if (emergency_frame_ == time.frame_count && emergency_step_ == time.fixed_time) return emergency_now_;
    emergency_frame_ = time.frame_count;
    emergency_step_ = time.fixed_time;
    Emergency e;
    Transform* v = siren_on_ ? emergency_.get() : nullptr;
    if (v && v->game_object().active_in_hierarchy()) {
        e.active = true;
        e.pos = flat(v->position());
        // Its direction of travel: from its body, or from where it was the step before.
        Vec3 vel(0.0f);
        Rigidbody* r = v->game_object().get_component_in_parent<Rigidbody>();
        if (r && r->is_live() && !r->is_kinematic())
            vel = flat(r->velocity());
        else if (emergency_last_time_ >= 0.0 && time.fixed_time > emergency_last_time_)
            vel = (e.pos - emergency_last_pos_) / static_cast<float>(time.fixed_time - emergency_last_time_);
        e.speed = glm::length(vel);
        if (e.speed > 1.0f) {
            e.dir = vel / e.speed;
        } else {
            const Vec3 f = flat(v->forward());
            const float len = glm::length(f);
            e.dir = len > 1e-5f ? f / len : kForward;
        }
        emergency_last_pos_ = e.pos;
        emergency_last_time_ = time.fixed_time;
    } else {
        emergency_last_time_ = -1.0;
    }
    emergency_now_ = e;
    return emergency_now_;
}

void RoadTraffic::refresh_junctions() const {
    if (junction_lane_count_ == graph.lanes.size()) return;
    junction_lane_count_ = graph.lanes.size();
    // Node 2l is the end of lane l, 2l + 1 its start; a lane's end and the starts it leads to are one
    // junction.
    std::vector<int> parent(graph.lanes.size() * 2);
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    auto root = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (std::size_t l = 0; l < graph.lanes.size(); ++l)
        for (int n : graph.lanes[l].next)
            if (n >= 0 && n < static_cast<int>(graph.lanes.size()))
                parent[root(static_cast<int>(2 * l))] = root(2 * n + 1);
    // Lane ends and starts close together meet at one crossing too, linked or not.
    auto node_point = [&](std::size_t i) -> const Vec3* {
        const auto& pts = graph.lanes[i / 2].points;
        if (pts.empty()) return nullptr;
        return i % 2 == 0 ? &pts.back() : &pts.front();
    };
    for (std::size_t i = 0; i < parent.size(); ++i) {
        const Vec3* a = node_point(i);
        if (!a) continue;
        for (std::size_t k = i + 1; k < parent.size(); ++k) {
            const Vec3* b = node_point(k);
            if (b && k != (i ^ 1) && glm::length(flat(*a - *b)) < kJunctionMerge)
                parent[root(static_cast<int>(i))] = root(static_cast<int>(k));
        }
    }
    std::vector<int> id(parent.size(), -1);
    int count = 0;
    junction_of_.assign(parent.size(), -1);
    for (std::size_t i = 0; i < parent.size(); ++i) {
        const int r = root(static_cast<int>(i));
        if (id[r] < 0) id[r] = count++;
        junction_of_[i] = id[r];
    }
    junction_uses_.assign(static_cast<std::size_t>(count), {});
    junctions_used_.clear();
    uses_frame_ = ~std::uint64_t(0);
}

int RoadTraffic::end_junction(int lane) const {
    refresh_junctions();
    return lane >= 0 && 2 * static_cast<std::size_t>(lane) < junction_of_.size() ? junction_of_[2 * lane]
                                                                                 : -1;
}

int RoadTraffic::start_junction(int lane) const {
    refresh_junctions();
    return lane >= 0 && 2 * static_cast<std::size_t>(lane) + 1 < junction_of_.size()
               ? junction_of_[2 * lane + 1]
               : -1;
}

bool RoadTraffic::ways_cross(int a, int b, int c, int d) const {
    if (a == c) return false; // one behind the other
    if (b == d) return true;  // into the same lane
    const int n = static_cast<int>(graph.lanes.size());
    auto ok = [&](int l) { return l >= 0 && l < n && !graph.lanes[l].points.empty(); };
    if (!ok(a) || !ok(b) || !ok(c) || !ok(d)) return true;
    // The straight runs across the crossing, from a lane's end to the next lane's start, on the ground.
    const Vec3 p1 = graph.lanes[a].points.back(), p2 = graph.lanes[b].points.front();
    const Vec3 q1 = graph.lanes[c].points.back(), q2 = graph.lanes[d].points.front();
    auto side = [](const Vec3& o, const Vec3& u, const Vec3& v) {
        return (u.x - o.x) * (v.z - o.z) - (u.z - o.z) * (v.x - o.x);
    };
    const float d1 = side(q1, q2, p1), d2 = side(q1, q2, p2), d3 = side(p1, p2, q1), d4 = side(p1, p2, q2);
    return ((d1 > 0.0f) != (d2 > 0.0f)) && ((d3 > 0.0f) != (d4 > 0.0f));
}

void RoadTraffic::refresh_junction_uses() const {
    refresh_junctions();
    const Time& time = runtime().time();
    if (uses_frame_ == time.frame_count && uses_step_ == time.fixed_time) return;
    uses_frame_ = time.frame_count;
    uses_step_ = time.fixed_time;
    for (int j : junctions_used_)
        junction_uses_[static_cast<std::size_t>(j)].clear();
    junctions_used_.clear();
    for (const auto& ref : vehicles_) {
        TrafficVehicle* v = ref.get();
        if (!v || v->is_pending_destroy()) continue;
        if (v->in_junction())
            add_junction_use(start_junction(v->lane), {v, v->entered_from_, v->lane, 0.0f, true});
        else if (v->committed_)
            add_junction_use(end_junction(v->lane), {v, v->lane, v->next_lane_, 0.0f, true});
        else if (v->junction_since_ >= 0.0f)
            add_junction_use(end_junction(v->lane), {v, v->lane, v->next_lane_, v->junction_since_, false});
    }
}

void RoadTraffic::add_junction_use(int junction, const JunctionUse& use) const {
    if (junction < 0 || junction >= static_cast<int>(junction_uses_.size())) return;
    auto& list = junction_uses_[static_cast<std::size_t>(junction)];
    if (list.empty()) junctions_used_.push_back(junction);
    list.push_back(use);
}

void RoadTraffic::note_in_junction(const TrafficVehicle& v) {
    refresh_junction_uses();
    add_junction_use(start_junction(v.lane), {&v, v.entered_from_, v.lane, 0.0f, true});
}

void RoadTraffic::note_committed(const TrafficVehicle& v) {
    refresh_junction_uses();
    add_junction_use(end_junction(v.lane), {&v, v.lane, v.next_lane_, 0.0f, true});
}

void RoadTraffic::set_closed_areas(const std::vector<ClosedArea>& areas) {
    if (areas == closed_) return;
    closed_ = areas;
    ++closed_version_;
    closed_lane_count_ = ~std::size_t(0);
}

bool RoadTraffic::in_closed_area(const Vec3& p) const {
    for (const ClosedArea& a : closed_)
        if (glm::length(flat(p - a.centre)) <= a.radius) return true;
    return false;
}

void RoadTraffic::refresh_closed_lanes() const {
    if (closed_lane_count_ == graph.lanes.size()) return;
    closed_lane_count_ = graph.lanes.size();
    lane_closed_.assign(graph.lanes.size(), 0);
    if (closed_.empty()) return;
    for (std::size_t l = 0; l < graph.lanes.size(); ++l) {
        const auto& pts = graph.lanes[l].points;
        bool closed = false;
        for (std::size_t i = 0; i < pts.size() && !closed; ++i)
            for (const ClosedArea& a : closed_) {
                const Vec3 c = flat(a.centre);
                const float d = i + 1 < pts.size() ? segment_distance(c, flat(pts[i]), flat(pts[i + 1]))
                                                   : glm::length(flat(pts[i]) - c);
                if (d <= a.radius) {
                    closed = true;
                    break;
                }
            }
        lane_closed_[l] = closed ? 1 : 0;
    }
}

bool RoadTraffic::next_on_lane(int l, float from, float range, const TrafficVehicle* self, float& gap,
                               float& ahead_speed, const TrafficVehicle** found_vehicle) const {
    if (l < 0 || l >= static_cast<int>(graph.lanes.size()) || graph.lanes[l].points.size() < 2 ||
        !(range > 0.0f))
        return false;
    const auto& pts = graph.lanes[l].points;
    // The ground box around the lane up to from + range, and around the junction before its start.
    const float to = from + range;
    float x0 = pts[0].x, x1 = x0, z0 = pts[0].z, z1 = z0;
    float run = 0.0f;
    for (std::size_t i = 1; i < pts.size() && run < to; ++i) {
        const float len = distance(pts[i - 1], pts[i]);
        const Vec3 q = len > 1e-4f && run + len > to ? lerp(pts[i - 1], pts[i], (to - run) / len) : pts[i];
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        z0 = std::min(z0, q.z);
        z1 = std::max(z1, q.z);
        run += len;
    }
    const float pad = std::max(0.0f, -from) + kLaneHalfWidth;
    bool found = false;
    gap = std::numeric_limits<float>::infinity();
    for_each_entry_in(x0 - pad, z0 - pad, x1 + pad, z1 + pad, [&](const GridEntry& e) {
        const TrafficVehicle* v = e.vehicle;
        if (v == self || v->lane != l || !v->placed_ || v->is_pending_destroy()) return;
        const float a = v->along_lane(graph) - from;
        if (a <= 0.0f || a > range || a >= gap) return;
        gap = a;
        ahead_speed = v->speed;
        found = true;
        if (found_vehicle) *found_vehicle = v;
    });
    return found;
}

bool RoadTraffic::room_past_crossing(const TrafficVehicle& v, int from_lane, int into,
                                     const TrafficVehicle** blocker) const {
    const auto& here = graph.lanes[from_lane].points;
    const auto& there = graph.lanes[into].points;
    const float cross = distance(here.back(), there.front());
    // Room for the whole vehicle on the next lane, standing behind the last one there.
    const float need = v.tuning.stop_distance + v.tuning.half_length;
    float gap = 0.0f, ahead_speed = 0.0f;
    const TrafficVehicle* last = nullptr;
    if (blocker) *blocker = nullptr;
    if (!next_on_lane(into, -cross - 2.0f, need + cross + 2.0f, &v, gap, ahead_speed, &last)) return true;
    if (ahead_speed >= kQueueMoving || gap - cross - 2.0f >= need) return true;
    if (blocker) *blocker = last;
    return false;
}

bool RoadTraffic::way_clear_of_player(int from_lane, int into, float offset) const {
    const Footprint& fp = player_footprint();
    if (!fp.valid) return true;
    const auto& there = graph.lanes[into].points;
    const Vec3 a = flat(graph.lanes[from_lane].points.back()), b = flat(there.front());
    const Vec3 on = there.size() > 1 ? flat(there[1] - there[0]) : Vec3(0.0f);
    const Vec3 dir = glm::length(on) > 1e-4f ? glm::normalize(on) : Vec3(0.0f);
    const float margin = kCarHalfWidth + kCorridorMargin;
    auto in_box = [&](const Vec3& p) {
        const Vec3 d = p - fp.centre;
        return std::fabs(glm::dot(d, fp.right)) <= fp.half_width + margin &&
               std::fabs(glm::dot(d, fp.forward)) <= fp.half_length + margin;
    };
    // Across the crossing, then along the next lane as far as a vehicle stands in, a metre at a time.
    const float cross = glm::length(b - a);
    const float onto = 2.0f * kDefaultBody.z;
    const Vec3 across_dir = cross > 1e-4f ? (b - a) / cross : dir;
    const Vec3 right_across(across_dir.z, 0.0f, -across_dir.x), right_onto(dir.z, 0.0f, -dir.x);
    for (float s = 0.0f; s <= cross + onto; s += 1.0f) {
        const Vec3 p = s <= cross ? a + across_dir * s + right_across * offset
                                  : b + dir * (s - cross) + right_onto * offset;
        if (in_box(p)) return false;
    }
    return true;
}

bool RoadTraffic::spot_is_free(const Vec3& p) const {
    bool free = true;
    for_each_entry_near(p, min_gap, [&](const GridEntry& e) {
        if (free && distance(e.placed ? e.pos : e.vehicle->position(), p) < min_gap &&
            !e.vehicle->is_pending_destroy())
            free = false;
    });
    if (!free) return false;
    if (Transform* m = monitored_.get(); m && distance(m->position(), p) < min_gap) return false;
    return true;
}

bool RoadTraffic::allowed_lanes(int road, int lane, std::vector<int>& out) const {
    out.clear();
    const int road_count =
        graph.roads.empty() ? static_cast<int>(graph.lanes.size()) : static_cast<int>(graph.roads.size());
    auto lanes_of = [&](int r) -> std::vector<int> {
        if (graph.roads.empty()) return {r};
        return graph.roads[r].lanes;
    };

    std::vector<int> roads;
    if (!graph.map_roads.empty()) {
        if (active_map_ < 0 || active_map_ >= static_cast<int>(graph.map_roads.size())) {
            if (warned_map_ != active_map_) {
                log("traffic: no roads for map " + std::to_string(active_map_));
                warned_map_ = active_map_;
            }
            return false;
        }
        for (int r : graph.map_roads[active_map_])
            if (r >= 0 && r < road_count) roads.push_back(r);
    }
    if (roads.empty())
        for (int r = 0; r < road_count; ++r)
            roads.push_back(r);

    if (road >= 0) {
        if (std::find(roads.begin(), roads.end(), road) == roads.end()) {
            log("traffic: road " + std::to_string(road) + " is not on map " + std::to_string(active_map_));
            return false;
        }
        roads = {road};
    }
    for (int r : roads) {
        std::vector<int> ls = lanes_of(r);
        if (lane >= 0) {
            if (lane < static_cast<int>(ls.size()))
                out.push_back(ls[lane]);
            else if (road >= 0)
                log("traffic: road " + std::to_string(road) + " has no lane " + std::to_string(lane));
        } else {
            out.insert(out.end(), ls.begin(), ls.end());
        }
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](int l) {
                                 return l < 0 || l >= static_cast<int>(graph.lanes.size()) ||
                                        graph.lanes[l].points.size() < 2;
                             }),
              out.end());
    return !out.empty();
}

bool RoadTraffic::spawn_random_vehicle(int road, int lane) {
    if (vehicle_prefabs.empty()) {
        if (!warned_no_prefabs_) log("traffic: no vehicle prefabs to spawn");
        warned_no_prefabs_ = true;
        return false;
    }
    // Only segments that pass through the ring around the monitored transform can hold a spot. The list
    // holds for every request of the same kind from the same place in the same step (the game asks
    // twenty times a frame while the city is short of vehicles).
    Transform* m = monitored_.get();
    const Vec3 centre = m ? m->position() : Vec3(0.0f);
    CandidateKey key{road,
                     lane,
                     active_map_,
                     m != nullptr,
                     centre,
                     spawn_min_distance,
                     spawn_max_distance,
                     graph.lanes.size(),
                     runtime().time().frame_count,
                     runtime().time().fixed_time,
                     closed_version_};
    if (!candidates_valid_ || !(key == candidates_for_)) {
        candidates_valid_ = false;
        std::vector<int> lanes;
        if (!allowed_lanes(road, lane, lanes)) return false;
        candidates_.clear();
        float total = 0.0f;
        for (int l : lanes) {
            if (lane_is_closed(l)) continue; // nothing new drives into a closed area
            const auto& pts = graph.lanes[l].points;
            for (int i = 0; i + 1 < static_cast<int>(pts.size()); ++i) {
                float len = distance(pts[i], pts[i + 1]);
                if (len < 1e-3f) continue;
                if (m) {
                    float near = segment_distance(centre, pts[i], pts[i + 1]);
                    float far = std::max(distance(centre, pts[i]), distance(centre, pts[i + 1]));
                    if (near > spawn_max_distance || far < spawn_min_distance) continue;
                }
                candidates_.push_back({l, i, len});
                total += len;
            }
        }
        candidates_total_ = total;
        candidates_for_ = key;
        candidates_valid_ = true;
    }
    const float total = candidates_total_;
    // The map as full as lets its queues drain: nothing more comes.
    if (candidates_.empty() || !map_has_room()) {
        ++failed_spawns_;
        return false;
    }

    Random& rng = runtime().random();
    for (int attempt = 0; attempt < std::max(1, spawn_tries); ++attempt) {
        float r = rng.range_float(0.0f, total);
        const Candidate* c = &candidates_.back();
        for (const Candidate& k : candidates_) {
            if (r < k.length) {
                c = &k;
                break;
            }
            r -= k.length;
        }
        const auto& pts = graph.lanes[c->lane].points;
        Vec3 spot = lerp(pts[c->seg], pts[c->seg + 1], clamp01(r / c->length));
        if (m) {
            float d = distance(centre, spot);
            if (d < spawn_min_distance || d > spawn_max_distance) continue;
        }
        if (!lane_has_room(c->lane) || !spot_is_free(spot)) continue;
        Vec3 dir = flat(pts[c->seg + 1] - pts[c->seg]);
        if (seen_by_player(spot, glm::normalize(dir), kDefaultBody.z * 0.5f + 0.8f)) continue;

        const Prefab& prefab =
            vehicle_prefabs[rng.range_int(0, static_cast<int>(vehicle_prefabs.size()) - 1)];
        if (!prefab) {
            log("traffic: empty vehicle prefab");
            return false;
        }
        GameObject* g = nullptr;
        runtime().guarded("traffic prefab",
                          [&] { g = &scene().instantiate(prefab, spot, look_rotation(dir)); });
        if (!g) return false;

        // Traffic is driven, not simulated: a kinematic body that the player's vehicle bumps into.
        Rigidbody* body = g->get_component<Rigidbody>();
        if (!body) body = &g->add_component<Rigidbody>(1200.0f);
        body->set_kinematic(true);
        body->set_use_gravity(false);
        // Slick: the player's vehicle that runs into one slides along it and can steer away, rather than
        // being gripped by a body that never gives.
        body->set_friction(kTrafficFriction);
        float half = kDefaultBody.z * 0.5f;
        if (auto* box = g->get_component_in_children<BoxCollider>(true)) {
            half = box->size().z * 0.5f + box->center().z;
        } else if (!g->get_component_in_children<Collider>(true)) {
            auto& added = g->add_component<BoxCollider>(kDefaultBody);
            added.set_center(Vec3(0.0f, kDefaultBody.y * 0.5f, 0.0f));
        }
        TrafficVehicle* tv = g->get_component<TrafficVehicle>();
        if (!tv) tv = &g->add_component<TrafficVehicle>();
        tv->traffic = this;
        tv->tuning.half_length = half;
        float limit = graph.lanes[c->lane].speed_limit_kmh / 3.6f;
        tv->cruise =
            std::max(0.5f, limit * rng.range_float(1.0f - speed_variation, 1.0f + speed_variation / 3.0f));
        tv->place(c->lane, c->seg + 1, spot);
        tv->speed = start_speed(*tv);
        vehicles_.push_back(tv);
        if (static_cast<std::size_t>(c->lane) < lane_count_.size())
            ++lane_count_[static_cast<std::size_t>(c->lane)];
        grid_stale_ = true;
        peak_count_ = std::max(peak_count_, ai_vehicle_count());
        return true;
    }
    ++failed_spawns_;
    return false;
}

float RoadTraffic::start_speed(const TrafficVehicle& v) const {
    // Never faster than it can stop behind a vehicle ahead on its lane, or on any lane it may take next.
    const float brake = std::max(0.1f, v.tuning.braking) * kBrakeMargin;
    const float look = v.tuning.stop_distance + v.cruise * v.cruise / (2.0f * brake) + 2.0f;
    float speed = v.cruise;
    auto stand_behind = [&](float gap, float ahead_speed) {
        const float room = std::max(0.0f, gap - v.tuning.stop_distance);
        speed = std::min(speed, std::sqrt(ahead_speed * ahead_speed + 2.0f * brake * room));
    };
    const Lane& here = graph.lanes[v.lane];
    const float at = v.along_lane(graph);
    float gap = 0.0f, ahead_speed = 0.0f;
    if (next_on_lane(v.lane, at, look, &v, gap, ahead_speed)) stand_behind(gap, ahead_speed);
    float to_end = -at;
    for (std::size_t i = 1; i < here.points.size(); ++i)
        to_end += distance(here.points[i - 1], here.points[i]);
    if (to_end < look)
        for (int n : here.next) {
            if (n < 0 || n >= static_cast<int>(graph.lanes.size()) || graph.lanes[n].points.empty()) continue;
            const float from = -(to_end + distance(here.points.back(), graph.lanes[n].points.front()));
            if (next_on_lane(n, from, look, &v, gap, ahead_speed)) stand_behind(gap, 0.0f);
        }
    return speed;
}

void RoadTraffic::compact() {
    vehicles_.erase(std::remove_if(vehicles_.begin(), vehicles_.end(),
                                   [](const Ref<TrafficVehicle>& r) {
                                       TrafficVehicle* v = r.get();
                                       return !v || v->is_pending_destroy();
                                   }),
                    vehicles_.end());
}

void RoadTraffic::fixed_update() {
    if (Transform* m = monitored_.get()) {
        const Vec3 centre = m->position();
        for (const auto& ref : vehicles_) {
            TrafficVehicle* v = ref.get();
            if (!v || v->is_pending_destroy()) continue;
            const float d = distance(v->position(), centre);
            // One the player's camera still sees down a long street stays until it is out of sight (or
            // twice as far): vehicles do not vanish before the player's eyes.
            if (d > recycle_distance &&
                (d > 2.0f * recycle_distance ||
                 !seen_by_player(v->body_position(), v->heading_, v->tuning.half_length)))
                scene().destroy(v->game_object());
        }
    }
    break_gridlock();
    compact();
    // Vehicles going round the player stand off their lanes' lines: the others look wider while there are.
    going_round_count_ = 0;
    for (const auto& ref : vehicles_)
        if (const TrafficVehicle* v = ref.get(); v && v->going_round_) ++going_round_count_;
    const int target = target_count >= 0 ? target_count : peak_count_;
    for (int i = 0; i < refill_per_step && ai_vehicle_count() < target; ++i)
        spawn_random_vehicle(-1, -1);
}

void RoadTraffic::refresh_fill() const {
    const Time& time = runtime().time();
    if (map_room_for_ != active_map_ || map_room_lanes_ != graph.lanes.size() ||
        map_room_closed_ != closed_version_ || map_room_gap_ != min_gap) {
        map_room_for_ = active_map_;
        map_room_lanes_ = graph.lanes.size();
        map_room_closed_ = closed_version_;
        map_room_gap_ = min_gap;
        map_room_ = 0.0f;
        std::vector<int> lanes;
        if (allowed_lanes(-1, -1, lanes))
            for (int l : lanes) {
                if (lane_is_closed(l)) continue;
                const auto& pts = graph.lanes[l].points;
                for (std::size_t i = 1; i < pts.size(); ++i)
                    map_room_ += distance(pts[i - 1], pts[i]) / std::max(1.0f, min_gap);
            }
    }
    if (fill_frame_ == time.frame_count && fill_step_ == time.fixed_time &&
        lane_count_.size() == graph.lanes.size())
        return;
    fill_frame_ = time.frame_count;
    fill_step_ = time.fixed_time;
    lane_count_.assign(graph.lanes.size(), 0);
    for (const auto& ref : vehicles_) {
        const TrafficVehicle* v = ref.get();
        if (v && !v->is_pending_destroy() && v->lane >= 0 && v->lane < static_cast<int>(lane_count_.size()))
            ++lane_count_[static_cast<std::size_t>(v->lane)];
    }
}

bool RoadTraffic::map_has_room() const {
    if (!(max_fill > 0.0f)) return true;
    refresh_fill();
    return static_cast<float>(ai_vehicle_count()) < max_fill * map_room_;
}

bool RoadTraffic::lane_has_room(int l) const {
    if (!(max_fill > 0.0f)) return true;
    refresh_fill();
    if (l < 0 || l >= static_cast<int>(lane_count_.size())) return false;
    const auto& pts = graph.lanes[l].points;
    float length = 0.0f;
    for (std::size_t i = 1; i < pts.size(); ++i)
        length += distance(pts[i - 1], pts[i]);
    const float room = std::max(1.0f, max_fill * length / std::max(1.0f, min_gap));
    return static_cast<float>(lane_count_[static_cast<std::size_t>(l)]) + 1.0f <= room + 0.5f;
}

const Camera* RoadTraffic::camera() const {
    // Looked for again a few times a second (the player may get out and walk, or open the map), and at once
    // when the one found is gone.
    const double now = runtime().time().fixed_time;
    Camera* cam = camera_.get();
    if (!cam || !cam->is_live() || now < camera_at_ || now >= camera_at_ + 0.25) {
        camera_ = cam = Camera::main();
        camera_at_ = now;
    }
    return cam;
}

bool RoadTraffic::seen_by_player(const Vec3& p, const Vec3& heading, float half_length) const {
    const Camera* cam = camera();
    if (!cam) return false;
    const PhysicsWorld* world = scene().find_system<PhysicsWorld>();
    const Vec3 eye = cam->transform().position();
    const float w = static_cast<float>(cam->pixel_width), h = static_cast<float>(cam->pixel_height);
    const float margin = 0.1f * std::max(w, h);
    constexpr float kRoof = 1.2f; // looks at a vehicle's roof line
    for (const Vec3& q : {p, p + heading * half_length, p - heading * half_length}) {
        const Vec3 top = q + kUp * kRoof;
        const Vec3 sp = cam->world_to_screen_point(top);
        if (!(sp.z > cam->near_clip) || sp.z > cam->far_clip) continue;
        if (sp.x < -margin || sp.x > w + margin || sp.y < -margin || sp.y > h + margin) continue;
        if (!world) return true;
        // In the view: seen unless a building (anything that is not a body) stands between.
        const Vec3 to = top - eye;
        const float length = glm::length(to);
        if (length < 1e-3f) return true;
        const Vec3 dir = to / length;
        Vec3 from = eye;
        float left = length;
        bool hidden = false;
        for (int i = 0; i < 6 && left > 0.3f; ++i) {
            auto hit = world->raycast(from, dir, left - 0.3f);
            if (!hit || !hit->collider) break;
            if (!hit->collider->attached_rigidbody()) {
                hidden = true;
                break;
            }
            const float skip = hit->distance + 0.05f;
            from += dir * skip;
            left -= skip;
        }
        if (!hidden) return true;
    }
    return false;
}

float RoadTraffic::player_still_for() const {
    refresh_grid();
    return player_still_since_ < 0.0 ? 0.0f
                                     : static_cast<float>(runtime().time().fixed_time - player_still_since_);
}

void RoadTraffic::break_gridlock() {
    if (!(gridlock_seconds > 0.0f) || vehicles_.empty()) return;
    // A vehicle is looked at every kStride steps: half a second at the game's step.
    constexpr std::size_t kStride = 25;
    const float now = static_cast<float>(runtime().time().fixed_time);
    for (std::size_t i = gridlock_sweep_++ % kStride; i < vehicles_.size(); i += kStride) {
        TrafficVehicle* v = vehicles_[i].get();
        if (!v || v->is_pending_destroy() || !v->queue_head_ || v->stood_since_ < 0.0f ||
            now - v->stood_since_ < gridlock_seconds)
            continue;
        if (seen_by_player(v->body_position(), v->heading_, v->tuning.half_length)) continue;
        scene().destroy(v->game_object());
        ++gridlock_removals_;
    }
}

} // namespace kit
