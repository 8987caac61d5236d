// Watching the player's vehicle for being stuck, and putting it back on the road.
#include "game/gameplay/StuckHint.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/GameManager.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"

#include <limits>

namespace game {

namespace {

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
    float best = std::numeric_limits<float>::max();
    engine::Vec3 spot = at, along(0, 0, 1);
    for (const kit::Lane& lane : traffic->graph.lanes)
        for (std::size_t i = 0; i + 1 < lane.points.size(); ++i) {
            const engine::Vec3 p = lane.points[i];
            const float d = glm::length(engine::Vec3(p.x - at.x, 0, p.z - at.z));
            if (d < best) {
                best = d;
                spot = p;
                along = lane.points[i + 1] - p;
            }
        }
    if (best == std::numeric_limits<float>::max()) return;
    gm->clear_traffic_at(spot);
    car->set_position(spot + engine::Vec3(0, 2.0f, 0));
    car->set_euler_angles(engine::Vec3(0, engine::yaw_of(along), 0));
    if (auto* body = car->game_object().get_component<engine::Rigidbody>()) {
        body->set_velocity(engine::Vec3(0));
        body->set_angular_velocity(engine::Vec3(0));
    }
    stuck_for_ = 0.0f;
    if (engine::GameObject* h = hint.get()) h->set_active(false);
    engine::log("Back to the road");
}

} // namespace game
