// One fixed step of the city: the player's fire engine, 50 traffic vehicles and the water jet's particles
// colliding. Measures the physics step, the particle step and a whole 0.02 s frame.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "kit/RoadTraffic.h"
#include "scenes/Scenes.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

struct CityWorld {
    Runtime rt{1};
    ParticleSystem* jet = nullptr;
    CityWorld() {
        rt.set_store(std::make_shared<MemoryStore>());
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(0.02f);
        if (Selectable* car1 = ui::find_control("Car1")) car1->press();
        auto* gm = game::GameManager::Instance.get();
        gm->Vehicle_instance->WaterSpray_ON();
        jet = gm->Vehicle_instance->WaterHose.get();
        if (jet) jet->emission_rate = 170.0f; // about 300 live particles over their 1.8 s life
        for (int i = 0; i < 200; ++i)
            rt.frame(0.02f); // traffic fills up, the jet reaches its stream
    }
    int traffic() const { return rt.find_object_of_type<kit::RoadTraffic>()->ai_vehicle_count(); }
};

CityWorld& world() {
    static CityWorld w;
    return w;
}

void report(benchmark::State& state, CityWorld& w) {
    state.counters["traffic"] = w.traffic();
    state.counters["particles"] = w.jet ? w.jet->particle_count() : 0;
}

void BM_PhysicsStep(benchmark::State& state) {
    CityWorld& w = world();
    PhysicsWorld& physics = w.rt.scene().system<PhysicsWorld>();
    for (auto _ : state)
        physics.fixed_step(0.02f);
    report(state, w);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_ParticleStep(benchmark::State& state) {
    CityWorld& w = world();
    ParticleWorld& particles = w.rt.scene().system<ParticleWorld>();
    for (auto _ : state)
        particles.fixed_step(0.02f);
    report(state, w);
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

void BM_CityFrameOneFixedStep(benchmark::State& state) {
    CityWorld& w = world();
    for (auto _ : state)
        w.rt.frame(0.02f);
    report(state, w);
}
BENCHMARK(BM_CityFrameOneFixedStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
