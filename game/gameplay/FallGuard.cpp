// Checks the current vehicle and the walker once a frame; the vehicle goes through the scene controller's
// respawn, the walker to the same point.
#include "game/gameplay/FallGuard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/GameManager.h"

namespace game {

void FallGuard::late_update() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    const float floor = lowest_ground - fall_depth;
    if (engine::Transform* vehicle = gm->Current_Player.get();
        vehicle && vehicle->game_object().active_in_hierarchy() && vehicle->position().y < floor) {
        engine::log(vehicle->game_object().name() + " fell below the city; back to the respawn point");
        // The fall's speed must not carry over to the respawn point.
        if (auto* body = vehicle->game_object().get_component<engine::Rigidbody>()) {
            body->set_velocity(engine::Vec3(0.0f));
            body->set_angular_velocity(engine::Vec3(0.0f));
        }
        gm->Respwan();
    }
    engine::Transform* walker = gm->FPS_Player.get();
    engine::Transform* point = gm->ResetandRespwan_Point.get();
    if (walker && point && walker->game_object().active_in_hierarchy() && walker->position().y < floor) {
        engine::log("the walker fell below the city; back to the respawn point");
        walker->set_position(point->position());
    }
}

} // namespace game
