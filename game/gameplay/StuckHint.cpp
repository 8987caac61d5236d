// Watching the player's vehicle for being stuck, and putting it back on the road.
#include "game/gameplay/StuckHint.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/GameManager.h"
#include "kit/LaneRoute.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace game {

namespace {

// Ways from the points are compared as driven from them onwards, without turning round on the spot.
constexpr float kNoTurning = 1e6f;

kit::VehicleController* vehicle(GameManager& gm) {
    engine::Transform* car = gm.Current_Player.get();
    return car ? car->game_object().get_component<kit::VehicleController>() : nullptr;
}

} // namespace

void StuckHint::update() {
    GameManager* gm = GameManager::Instance.get();
    kit::VehicleController* vc = gm ? vehicle(*gm) : nullptr;
    const float dt = runtime().time().delta_time;
    // Held throttle (or reverse) and no speed, in a running game.
    const bool trying = vc && dt > 0.0f && std::abs(vc->throttle()) > 0.5f && vc->speed_kmh() < kStillKmh;
    stuck_for_ = trying ? stuck_for_ + dt : (vc && vc->speed_kmh() >= kStillKmh ? 0.0f : stuck_for_);
    const bool show = stuck_for_ >= kStuckSeconds;
    if (engine::GameObject* h = hint.get(); h && h->active_self() != show) h->set_active(show);
}

void StuckHint::back_to_road() {
    GameManager* gm = GameManager::Instance.get();
    engine::Transform* car = gm ? gm->Current_Player.get() : nullptr;
    kit::RoadTraffic* traffic = gm ? gm->traffic_system.get() : nullptr;
    if (!car || !traffic) return;
    const engine::Vec3 at = car->position();
    struct Spot {
        float d;
        engine::Vec3 p, along;
    };
    std::vector<Spot> spots;
    for (const kit::Lane& lane : traffic->graph.lanes)
        for (std::size_t i = 0; i + 1 < lane.points.size(); ++i) {
            const engine::Vec3 p = lane.points[i];
            spots.push_back(
                {glm::length(engine::Vec3(p.x - at.x, 0, p.z - at.z)), p, lane.points[i + 1] - p});
        }
    if (spots.empty()) return;
    std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.d < b.d; });
    // The nearest lane point with no other vehicle on it: a vehicle wedged on a car in its lane, or boxed in
    // by a queue, would land back where it stood.
    const Spot* pick = &spots.front();
    std::vector<const Spot*> free;
    if (auto* world = scene().find_system<engine::PhysicsWorld>())
        for (std::size_t k = 0; k < spots.size() && k < kSpotsTried; ++k)
            if (clear_of_vehicles(*world, spots[k].p, *car)) free.push_back(&spots[k]);
    if (!free.empty()) pick = free.front();
    // With somewhere to go, of the free points little farther than that one, the one the way there by road
    // is shortest from (counting the way to the point too): the lane heading there, not away from it.
    const engine::Transform* to = goal ? goal() : nullptr;
    if (to && free.size() > 1) {
        float best = std::numeric_limits<float>::max();
        for (const Spot* s : free) {
            if (s->d > free.front()->d + kGoalSlack) break;
            const std::vector<engine::Vec3> way =
                kit::shortest_route(traffic->graph, s->p, s->along, to->position(), kNoTurning);
            if (way.empty()) continue;
            float length = s->d;
            for (std::size_t i = 1; i < way.size(); ++i)
                length += glm::length(way[i] - way[i - 1]);
            if (length < best) {
                best = length;
                pick = s;
            }
        }
    }
    car->set_position(pick->p + engine::Vec3(0, 2.0f, 0));
    car->set_euler_angles(engine::Vec3(0, engine::yaw_of(pick->along), 0));
    if (auto* body = car->game_object().get_component<engine::Rigidbody>()) {
        body->set_velocity(engine::Vec3(0));
        body->set_angular_velocity(engine::Vec3(0));
    }
    stuck_for_ = 0.0f;
    if (engine::GameObject* h = hint.get()) h->set_active(false);
    engine::log("Back to the road");
}

bool StuckHint::clear_of_vehicles(const engine::PhysicsWorld& world, const engine::Vec3& spot,
                                  const engine::Transform& own) {
    for (engine::Collider* c : world.overlap_sphere(spot + engine::Vec3(0, 1.2f, 0), kClearRadius)) {
        engine::Rigidbody* body = c->attached_rigidbody();
        if (body && !body->game_object().transform().is_child_of(own)) return false;
    }
    return true;
}

} // namespace game
