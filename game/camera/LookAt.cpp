// The yaw part of a look rotation from the origin to the player's vehicle.
#include "game/camera/LookAt.h"

#include "game/gameplay/VehicleManager.h"
#include "game/missions/Mission_Manager.h"

namespace game {

engine::Transform* LookAt::player_vehicle() {
    Mission_Manager* mm = Mission_Manager::instance.get();
    VehicleManager* vm = mm ? mm->VeH_manager.get() : nullptr;
    return vm ? vm->CurrentPlayer.get() : nullptr;
}

void LookAt::start() {
    target = player_vehicle();
}

void LookAt::update() {
    if (!target) target = player_vehicle();
    engine::Transform* t = target.get();
    if (!t) return;
    relativePos = t->position();
    const engine::Quat q = engine::look_rotation(relativePos);
    const engine::Quat yaw(q.w, 0.0f, q.y, 0.0f);
    // Straight above or below the origin the look has no yaw to keep.
    if (glm::length(yaw) > 1e-6f) transform().set_local_rotation(glm::normalize(yaw));
}

} // namespace game
