// The fire-side water sensor's frame log line and its budget lowering for the two building fires.
#include "game/missions/particleCollision.h"

#include "engine/core/Log.h"
#include "engine/physics/ParticleSystem.h"
#include "game/missions/Wate_Particle_Fire.h"

namespace game {

// Logs a line every frame and on each particle hit. A hit by an object named Hose_Water_Particles
// also walks flame2 and takes 5 off the particle budget of a governed fire whose name matches.
void particleCollision::start() {
    INDEX = static_cast<int>(flame2.size());
}

void particleCollision::update() {
    engine::log(name() + "FIre Fire HERE 134541");
}

void particleCollision::on_particle_collision(engine::GameObject& other) {
    engine::log(name() + "FIre Fire HERE 134541");
    const bool hose = other.name() == "Hose_Water_Particles";
    for (const auto& entry : flame2) {
        engine::GameObject* fire_object = entry.get();
        // A reference that no longer resolves is skipped, so the entries after it still get their
        // turn.
        if (!fire_object) continue;
        if (hose && fire_object->name() == "missoin fire 2 building") {
            engine::log("FIre Fire HERE buliding 1 ");
            // The lookup skips inactive objects, so a fire without an active particle system keeps
            // its budget.
            if (engine::ParticleSystem* fire = Wate_Particle_Fire::fire_of(*fire_object))
                fire->set_max_particles(fire->max_particles() - 5);
        }
        if (hose && fire_object->name() == "missoin fire 2 building 2") {
            engine::log("FIre Fire HERE building 2");
            if (engine::ParticleSystem* fire = Wate_Particle_Fire::fire_of(*fire_object))
                fire->set_max_particles(fire->max_particles() - 5);
        }
    }
}

} // namespace game
