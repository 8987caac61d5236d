// The fire rules of a vehicle's water jet: each particle hit lowers the hit fire's budget, fires that go out
// set the shared extinguished flags, and the job check tells the call dispatcher when its job is done.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class GameManager;

class Wate_Particle_Fire : public engine::Behaviour {
  public:
    // Cube fires this jet has put out and switched off; compared with the running job's fire count.
    int Check_Fire = 0;
    // Tagged fires put out for the second dispatcher's running job; that dispatcher resets it.
    static int Number_ofFire_Off;
    // The fire count the job check compared against last.
    static int CheckList;

    // One hit of the jet's particles on `other`: runs the fire rules once.
    void on_particle_collision(engine::GameObject& other) override;

    // The job check, run after a fire goes out.
    void CHeck_mission();

    // A fire: the first particle system in the object's active hierarchy (itself first, then its children
    // depth-first, inactive ones skipped), or null.
    static engine::ParticleSystem* fire_of(engine::GameObject& obj);
    // Lowers a fire's budget by step and tells whether it is out. The particle component never lets the
    // budget go below 0, so a budget that is no multiple of the step still reaches 0, and a fire that is
    // already out reads 0 (out) again on every later hit.
    static bool lower(engine::ParticleSystem& fire, int step);

  private:
    bool warned_sizes_ = false;
    // The dispatcher's accepted-job count that Check_Fire belongs to: a new job counts from 0.
    int counted_job_ = -1;
    void start_count_for_current_job();
    void check_sizes(const GameManager* gm);
};

} // namespace game
