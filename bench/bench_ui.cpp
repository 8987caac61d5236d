// What the UI costs a frame in the city as the traffic grows: the focus and key buttons (the navigator), a
// hit test under the pointer and a walk of the draw order (what the window does once a frame). The game's
// frames run in between, untimed, so the scene changes as it does in play (vehicles spawn and go). Read
// "ui_us_per_frame" at 0 and 1,000 vehicles asked: it should not grow with the traffic.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/RoadTraffic.h"
#include "scenes/Scenes.h"

#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFramesPerSecond = 60;

// The game's city with the fire engine out of the garage and the traffic filled up to `traffic_count` (as
// far as the city holds it).
struct City {
    Runtime rt{2};
    kit::RoadTraffic* traffic = nullptr;

    explicit City(int traffic_count) {
        rt.set_store(std::make_shared<MemoryStore>());
        scenes::register_all(rt);
        rt.load_scene(1);
        if (auto* gm = game::GameManager::Instance.get()) gm->Maps.at(0).TotalTrafficVehicles = traffic_count;
        traffic = rt.find_object_of_type<kit::RoadTraffic>();
        rt.frame(kDt);
        if (Selectable* car1 = ui::find_control("Car1")) car1->press();
        for (int f = 0; f < 120 * kFramesPerSecond && traffic && traffic->ai_vehicle_count() < traffic_count;
             ++f)
            rt.frame(kDt);
        rt.run_frames(2 * kFramesPerSecond, kDt);
    }
};

void BM_UiFrameInCity(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    const Vec2 pointer(640.0f, 360.0f);
    std::size_t seen = 0;
    double total_us = 0.0;
    for (auto _ : state) {
        std::chrono::nanoseconds ui{0};
        for (int f = 0; f < kFramesPerSecond; ++f) {
            city.rt.frame(kDt);
            const auto t0 = std::chrono::steady_clock::now();
            ui::navigator().frame(city.rt);
            benchmark::DoNotOptimize(ui::hit_test(pointer));
            for (GameObject* g : ui::draw_order())
                seen += g->get_component<UiRect>() != nullptr;
            ui += std::chrono::steady_clock::now() - t0;
        }
        state.SetIterationTime(std::chrono::duration<double>(ui).count());
        total_us += std::chrono::duration<double, std::micro>(ui).count();
    }
    benchmark::DoNotOptimize(seen);
    state.counters["traffic"] = city.traffic ? city.traffic->ai_vehicle_count() : 0;
    state.counters["objects"] = static_cast<double>(city.rt.scene().objects().size());
    state.counters["ui_us_per_frame"] = total_us / static_cast<double>(state.iterations() * kFramesPerSecond);
}
// Time per iteration: the UI's share of one game second (60 frames).
BENCHMARK(BM_UiFrameInCity)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
