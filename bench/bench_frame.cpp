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

} // namespace

BENCHMARK_MAIN();
