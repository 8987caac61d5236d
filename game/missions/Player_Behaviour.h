// Trigger handling on the player's vehicle: cash pickups, the six mission start triggers, the finish points,
// mission 3's pickup chain, the restart checkpoints of missions 4 and 5, and mission 4's arrest zone.
// Triggers are told apart by the other object's tag (cash, the arrest zone) or name (everything else).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class Player_Behaviour : public engine::Behaviour {
  public:
    // The vehicle whose body is slowed at finish points.
    engine::Ref<engine::GameObject> PlayerCar;
    // Index of the next object of the pickup chain.
    int check = 0;

    static constexpr int kCashPerPickup = 500;
    static constexpr float kArrestRate = 50.0f; // arrest bar units per second in the zone

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;

  private:
    void mission_start(int k);
    void finish_point(int index);
    void pickup_chain(const std::string& name);
};

} // namespace game
