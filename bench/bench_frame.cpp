// Cost of one frame of the runtime with many objects: idle objects must cost (almost) nothing.
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

struct Idle : Behaviour {
    int n = 0;
    void update() override { ++n; }
};

void BM_EmptyFrame10kObjects(benchmark::State& state) {
    Runtime rt(1);
    for (int i = 0; i < 10000; ++i) {
        GameObject& g = rt.scene().create("object");
        g.transform().set_position({float(i % 100), 0.0f, float(i / 100)});
    }
    rt.frame(1.0f / 60.0f);
    for (auto _ : state)
        rt.frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EmptyFrame10kObjects);

void BM_Frame10kObjects1kBehaviours(benchmark::State& state) {
    Runtime rt(1);
    for (int i = 0; i < 10000; ++i) {
        GameObject& g = rt.scene().create("object");
        if (i % 10 == 0) g.add_component<Idle>();
    }
    rt.frame(1.0f / 60.0f);
    for (auto _ : state)
        rt.frame(1.0f / 60.0f);
}
BENCHMARK(BM_Frame10kObjects1kBehaviours);

// Behaviours that define no frame hook at all (markers, data holders, trigger handlers).
struct Quiet : Behaviour {
    int hits = 0;
    void on_particle_collision(GameObject&) override { ++hits; }
};

void BM_Frame10kIdleBehaviours(benchmark::State& state) {
    Runtime rt(1);
    for (int i = 0; i < 10000; ++i)
        rt.scene().create("object").add_component<Quiet>();
    rt.frame(1.0f / 60.0f);
    for (auto _ : state)
        rt.frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Frame10kIdleBehaviours)->Unit(benchmark::kMicrosecond);

struct Timer : Behaviour {
    int fired = 0;
    void Ring() { ++fired; }
};

// A frame while 1,000 delayed calls wait (due over the next 1,000 game seconds), one of them firing now and
// then and being scheduled again, as repeating calls are.
void BM_Frame1kPendingDelayedCalls(benchmark::State& state) {
    Runtime rt(1);
    Timer* timer = &rt.scene().create("timers").add_component<Timer>();
    rt.frame(1.0f / 60.0f);
    for (int i = 0; i < 1000; ++i)
        timer->invoke_repeating(&Timer::Ring, 1.0f + float(i), 1000.0f);
    for (auto _ : state)
        rt.frame(1.0f / 60.0f);
    state.counters["fired"] = timer->fired;
}
BENCHMARK(BM_Frame1kPendingDelayedCalls)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
