// The water jet's ordered fire rules and the job check that raises the call dispatcher's JobDone.
#include "game/missions/Wate_Particle_Fire.h"

#include "engine/core/Checked.h"
#include "engine/core/Log.h"
#include "engine/physics/ParticleSystem.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace game {

int Wate_Particle_Fire::Number_ofFire_Off = 0;
int Wate_Particle_Fire::CheckList = 0;

namespace {

// The shared flag arrays are sized by the scene; reads outside them count as false, writes are skipped.
bool flag(const std::vector<bool>& flags, int i) {
    return engine::in_range(flags, i) && flags[static_cast<std::size_t>(i)];
}

void set_flag(std::vector<bool>& flags, int i, bool on, const char* which) {
    engine::set_at(flags, i, on, [&] {
        return std::string("Wate_Particle_Fire: ") + which + " has no entry " + std::to_string(i);
    });
}

} // namespace

engine::ParticleSystem* Wate_Particle_Fire::fire_of(engine::GameObject& obj) {
    return obj.get_component_in_children<engine::ParticleSystem>();
}

bool Wate_Particle_Fire::lower(engine::ParticleSystem& fire, int step) {
    fire.set_max_particles(fire.max_particles() - step);
    return fire.max_particles() == 0;
}

void Wate_Particle_Fire::check_sizes(const GameManager* gm) {
    if (warned_sizes_) return;
    if (!gm) {
        engine::log("Wate_Particle_Fire: no GameManager, only the tagged-fire rule can apply");
        warned_sizes_ = true;
    } else if (gm->FireMissionActive.size() < 5 || gm->Fire_Missionbools.size() < 4) {
        engine::log("Wate_Particle_Fire: FireMissionActive needs 5 entries and Fire_Missionbools 4");
        warned_sizes_ = true;
    }
}

void Wate_Particle_Fire::on_particle_collision(engine::GameObject& other) {
    const std::string& name = other.name();
    engine::log("Water collide with " + name);

    GameManager* gm = GameManager::Instance.get();
    check_sizes(gm);
    // Each rule reads the flags and the current job when it is applied: a job check run by an earlier rule
    // of this hit can switch later rules off.
    auto fma = [&](int i) { return gm && flag(gm->FireMissionActive, i); };
    auto cm = [&] { return gm ? gm->Current_Mission : 0; };
    auto set_fmb = [&](int i) {
        if (gm) set_flag(gm->Fire_Missionbools, i, true, "Fire_Missionbools");
    };
    bool switched_off = false; // once off, the remaining rules leave the object alone in this hit

    auto say = [&](std::string_view suffix) {
        engine::log("Water collide with " + name + std::string(suffix));
    };

    // A named fire of a call job: lower by step; when out, stop it, set its flag and check the job.
    auto named_fire = [&](bool applies, const char* expected, const char* suffix, int step, int fmb_index) {
        if (switched_off || !applies || name != expected) return;
        engine::ParticleSystem* fire = fire_of(other);
        if (!fire) return;
        if (suffix) say(suffix);
        if (lower(*fire, step)) {
            fire->stop();
            set_fmb(fmb_index);
            CHeck_mission();
        }
    };
    // A cube fire under the running job; only the counting rule switches it off.
    auto cube_fire = [&](bool applies, bool counting, bool flag_current, int other_index) {
        if (switched_off || !applies || name != "Cube") return;
        engine::ParticleSystem* fire = fire_of(other);
        if (!fire) return;
        say("Cube");
        if (lower(*fire, 15)) {
            if (counting) {
                start_count_for_current_job();
                ++Check_Fire;
            }
            fire->stop();
            if (counting) {
                other.set_active(false);
                switched_off = true;
            }
            set_fmb(flag_current ? cm() : other_index);
            CHeck_mission();
        }
    };

    // 1. Tagged fires of the second dispatcher's running job.
    MisisonCallSystem* second = MisisonCallSystem::Instance.get();
    if (second && second->Active_MisisonContainer.MissionActive && other.compare_tag("Fire")) {
        if (engine::ParticleSystem* fire = fire_of(other)) {
            if (lower(*fire, 15)) {
                other.set_active(false);
                switched_off = true;
                ++Number_ofFire_Off;
                second->Total_Fire_Off = Number_ofFire_Off;
            }
        }
    }
    // 2-4. Cubes under the current job and under job 0.
    cube_fire(fma(cm()), true, true, 0);
    cube_fire(fma(0), false, true, 0);
    cube_fire(fma(cm()), false, true, 0);
    // 5-6. Job 1: the two buildings.
    named_fire(fma(1), "missoin fire 2 building 1", "testing Bulding 1", 15, 0);
    named_fire(fma(1), "missoin fire 2 building 2", "testing Bulding 2", 15, 1);
    // 7-10. Job 2: the four trees.
    named_fire(fma(2), "Tree_Flames01", nullptr, 5, 0);
    named_fire(fma(2), "Tree_Flames02", nullptr, 5, 1);
    named_fire(fma(2), "Tree_Flames03", nullptr, 5, 2);
    named_fire(fma(2), "Tree_Flames04", nullptr, 5, 3);
    // 11. Job 0: the boat.
    named_fire(fma(0), "Boat fire Mission", nullptr, 5, 0);
    // 12-13. Job 3: tanker and bus.
    named_fire(fma(3), "olitanker", "testing Flames (1) olitanker", 15, 0);
    named_fire(fma(3), "bus", "testing Flames (3) olitanker", 15, 1);
    // 14-15. Job 4: car and jeep.
    named_fire(fma(4), "Car", "testing Flames Car", 15, 0);
    named_fire(fma(4), "Jeep", "testing Flames Jeeep", 15, 1);
    // 16. A cube under job 1 counts as its first fire.
    cube_fire(fma(1), false, false, 0);
}

void Wate_Particle_Fire::CHeck_mission() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    auto& fma = gm->FireMissionActive;
    auto& fmb = gm->Fire_Missionbools;
    auto clear = [](std::vector<bool>& flags, int i) {
        if (engine::in_range(flags, i)) flags[static_cast<std::size_t>(i)] = false;
    };

    if (flag(fma, 1) && flag(fmb, 0) && flag(fmb, 1)) { // J1: both buildings
        clear(fma, 1);
        clear(fmb, 0);
        clear(fmb, 1);
        CALLSYSTEM::JobDone = true;
    }
    if (flag(fma, 2) && flag(fmb, 0) && flag(fmb, 1) && flag(fmb, 2) && flag(fmb, 3)) { // J2: all four trees
        clear(fma, 2);
        for (int i = 0; i < 4; ++i)
            clear(fmb, i);
        CALLSYSTEM::JobDone = true;
    }
    if (flag(fma, 0)) { // J3: any fire out under job 0 completes it
        clear(fma, 0);
        CALLSYSTEM::JobDone = true;
    }
    if (flag(fma, 3) && flag(fmb, 0) && flag(fmb, 1)) { // J4: tanker and bus
        clear(fma, 3);
        clear(fmb, 0);
        clear(fmb, 1);
        CALLSYSTEM::JobDone = true;
    }
    if (flag(fma, 4) && flag(fmb, 0) && flag(fmb, 1)) { // J5: car and jeep
        clear(fma, 4);
        clear(fmb, 0);
        clear(fmb, 1);
        CALLSYSTEM::JobDone = true;
    }
    if (flag(fma, gm->Current_Mission)) { // J6: every fire of the job counted by the cube rule
        CALLSYSTEM* dispatcher = CALLSYSTEM::Instance_CallingSystem.get();
        if (!dispatcher) {
            engine::log("Wate_Particle_Fire: no call dispatcher to count the job's fires");
            return;
        }
        start_count_for_current_job();
        CheckList = static_cast<int>(dispatcher->Reset_.size());
        // The job is done once: its flag goes and the count starts again, so later hits pay nothing more.
        if (Check_Fire == CheckList) {
            clear(fma, gm->Current_Mission);
            Check_Fire = 0;
            CALLSYSTEM::JobDone = true;
        }
    }
}

void Wate_Particle_Fire::start_count_for_current_job() {
    const CALLSYSTEM* dispatcher = CALLSYSTEM::Instance_CallingSystem.get();
    const int job = dispatcher ? dispatcher->Accepted_Count : -1;
    // The first job this jet sees adopts whatever count it carries.
    if (counted_job_ >= 0 && job != counted_job_) Check_Fire = 0;
    counted_job_ = job;
}

} // namespace game
