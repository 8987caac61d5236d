// Filling the tank at a refuelling point.
#include "game/missions/FuelPump.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/Refuel_Script.h"

namespace game {

void FuelPump::on_trigger_enter(engine::Collider& other) {
    GameManager* gm = GameManager::Instance.get();
    Refuel_Script* fuel = Refuel_Script::instance.get();
    if (!gm || !fuel) return;
    engine::Transform* car = gm->Current_Player.get();
    // Only the player's vehicle (its body or one of its parts), and not while the refuelling panel runs.
    engine::Transform* t = &other.game_object().transform();
    while (t && t != car)
        t = t->parent();
    if (!t || fuel->refuelBool) return;
    if (fuel->thisAngleFUel >= Refuel_Script::kFullDraining) return;
    fuel->thisAngleFUel = Refuel_Script::kFullDraining;
    engine::log("Tank filled at the refuelling point");
}

} // namespace game
