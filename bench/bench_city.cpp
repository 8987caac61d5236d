// What the city costs as it grows: wall time per game second with N traffic vehicles, and one fixed step of
// the water jet with N live particles playing on a burning job site. Each benchmark builds a fresh city per
// repetition (one runtime at a time), so run them with --benchmark_repetitions and read the medians.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "kit/RoadTraffic.h"
#include "kit/WaterCannon.h"
#include "scenes/CityLayout.h"
#include "scenes/CityLevel.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <cstdint>

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f; // the headless runner's frame time
constexpr int kFramesPerSecond = 60;
constexpr int kLargeGridLines = 10; // the smallest grid of roads that holds 1,000 traffic vehicles

// The city level on a grid of `grid_lines` roads, with the fire engine out of the garage and the traffic
// asked to hold `traffic` vehicles. A larger grid than the game's spawns all over itself, so it fills up.
// The runtime's seed decides where the traffic spawns. Asked for 1,000, the game's own district takes no more
// than its lanes hold with room for their queues to drain (some 310), and its traffic keeps moving.
constexpr std::uint64_t kSeed = 2;

struct City {
    Runtime rt{kSeed};
    kit::RoadTraffic* traffic = nullptr;

    City(int traffic_count, int grid_lines) {
        rt.set_store(std::make_shared<MemoryStore>());
        if (grid_lines == scenes::kStandardGridLines) {
            scenes::register_all(rt);
        } else {
            scenes::CityLayout layout = scenes::make_city_layout(grid_lines);
            rt.register_scene(1, "City", [layout](Scene& s) { scenes::build_city(s, layout); });
        }
        rt.load_scene(1);
        // The scene controller starts the traffic on its first frame, with the map's count.
        if (auto* gm = game::GameManager::Instance.get()) gm->Maps.at(0).TotalTrafficVehicles = traffic_count;
        traffic = rt.find_object_of_type<kit::RoadTraffic>();
        if (traffic && grid_lines > scenes::kStandardGridLines) {
            float half_diagonal = (grid_lines - 1) * 80.0f * 0.75f;
            traffic->spawn_max_distance = std::max(traffic->spawn_max_distance, half_diagonal);
            traffic->recycle_distance = traffic->spawn_max_distance + 100.0f;
        }
        rt.frame(kDt);
        if (Selectable* car1 = ui::find_control("Car1")) car1->press();
        // Fill up, then let it settle. A city too small for the count fills to what its lanes take and keeps
        // asking for more: four game minutes of it at most (it runs on with the count it reached).
        for (int f = 0; f < 240 * kFramesPerSecond && traffic && traffic->ai_vehicle_count() < traffic_count;
             ++f)
            rt.frame(kDt);
        rt.run_frames(2 * kFramesPerSecond, kDt);
    }
    int vehicles() const { return traffic ? traffic->ai_vehicle_count() : 0; }
    // Traffic vehicles driving faster than walking pace: the rest stand in queues (or locked junctions).
    int moving() const {
        int n = 0;
        if (traffic)
            for (const auto& ref : traffic->vehicles())
                if (const kit::TrafficVehicle* v = ref.get();
                    v && !v->is_pending_destroy() && v->speed > 1.0f)
                    ++n;
        return n;
    }
    // Where a vehicle's body stands: off its lane's line while it pulls over or goes round the player.
    static Vec3 body(const kit::TrafficVehicle& v) {
        const Vec3 h = v.heading();
        return v.position() + Vec3(h.z, 0.0f, -h.x) * v.kerb_offset();
    }
    // Pairs of traffic vehicles whose bodies' centres stand less than a metre apart along the ground:
    // vehicles driven into one another.
    int piled_pairs() const {
        if (!traffic) return 0;
        int pairs = 0;
        for (const auto& ref : traffic->vehicles()) {
            const kit::TrafficVehicle* a = ref.get();
            if (!a || a->is_pending_destroy()) continue;
            const Vec3 p = body(*a);
            traffic->for_each_near(p, 5.0f, [&](const kit::TrafficVehicle& b) {
                const Vec3 d = body(b) - p;
                if (&b != a && b.instance_id() > a->instance_id() && d.x * d.x + d.z * d.z < 1.0f) ++pairs;
            });
        }
        return pairs;
    }
};

// Wall time per game second of the whole city (frames of 1/60 s, fixed steps of 0.02 s). Arguments: traffic
// vehicles, grid lines, siren (0 off, 1 on). Asked for 1,000, the game's own grid holds some 310 here (the
// spawner keeps trying every frame), so there the cost per vehicle, (time at N - time at 0) / the vehicles
// present ("traffic"), is read at 50, 200 and 1,000 asked; the ten-line grid, the smallest that holds 1,000,
// reads it up to 1,000. "piled_pairs" counts vehicles driven into one another and "moving" those faster than
// 1 m/s. "shapes_per_ray" is how many shapes a raycast tested exactly, on average, while timed: what a full
// district's obstacle rays cost.
void BM_CityGameSecond(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // With the third argument 1 the fire engine's siren is on: every vehicle checks whether to make way.
    if (state.range(2) != 0)
        if (auto* gm = game::GameManager::Instance.get()) gm->Start_Seiran = true;
    auto* world = city.rt.scene().find_system<PhysicsWorld>();
    const PhysicsWorld::RayCounts before = world ? world->ray_counts() : PhysicsWorld::RayCounts{};
    for (auto _ : state)
        city.rt.run_frames(kFramesPerSecond, kDt);
    const PhysicsWorld::RayCounts after = world ? world->ray_counts() : PhysicsWorld::RayCounts{};
    state.counters["traffic"] = city.vehicles();
    state.counters["piled_pairs"] = static_cast<double>(city.piled_pairs());
    state.counters["moving"] = static_cast<double>(city.moving());
    // Locked queues whose first vehicle the traffic took off the road out of the camera's sight, so far.
    state.counters["unlocked"] = city.traffic ? city.traffic->gridlock_removals() : 0;
    const auto rays = static_cast<double>(after.rays - before.rays);
    state.counters["shapes_per_ray"] =
        rays > 0 ? static_cast<double>(after.shapes_tested - before.shapes_tested) / rays : 0.0;
}
BENCHMARK(BM_CityGameSecond)
    ->Args({0, scenes::kStandardGridLines, 0})
    ->Args({10, scenes::kStandardGridLines, 0})
    ->Args({50, scenes::kStandardGridLines, 0})
    ->Args({200, scenes::kStandardGridLines, 0})
    ->Args({200, scenes::kStandardGridLines, 1})
    ->Args({1000, scenes::kStandardGridLines, 0})
    ->Args({1000, scenes::kStandardGridLines, 1})
    ->Args({0, kLargeGridLines, 0})
    ->Args({10, kLargeGridLines, 0})
    ->Args({50, kLargeGridLines, 0})
    ->Args({200, kLargeGridLines, 0})
    ->Args({1000, kLargeGridLines, 0})
    ->Args({1000, kLargeGridLines, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// The fire engine parked at job site 0, its cannon on the first fire and the jet full at `particles`.
struct JetCity : City {
    ParticleSystem* jet = nullptr;

    explicit JetCity(int particles) : City(50, scenes::kStandardGridLines) {
        const scenes::JobSite& site = scenes::city_layout().sites.at(0);
        if (GameObject* root = rt.scene().find_any("FireMission_0")) root->set_active(true);
        auto* gm = game::GameManager::Instance.get();
        GameObject& truck = gm->Current_Player->game_object();
        Vec3 to = site.fires.front().position - site.approach;
        truck.transform().set_position_and_rotation(site.approach + Vec3(0, 1.5f, 0),
                                                    quat_from_euler({0, yaw_of(to), 0}));
        truck.get_component<Rigidbody>()->set_velocity(Vec3(0));
        rt.run_frames(kFramesPerSecond, kDt);
        gm->Vehicle_instance->WaterSpray_ON();
        jet = gm->Vehicle_instance->WaterHose.get();
        if (auto* cannon = jet->game_object().get_component<kit::WaterCannon>())
            cannon->aim_at(site.fires.front().position);
        jet->set_max_particles(particles);
        jet->emission_rate = particles * 10.0f; // refills the drops that hit within the step they die
        rt.run_frames(3 * kFramesPerSecond, kDt);
    }
};

// One particle step (emission, motion, collision, contact reports) of the jet.
void BM_JetParticleStep(benchmark::State& state) {
    JetCity city(static_cast<int>(state.range(0)));
    ParticleWorld& particles = city.rt.scene().system<ParticleWorld>();
    for (auto _ : state)
        particles.fixed_step(0.02f);
    state.counters["particles"] = city.jet->particle_count();
    // Seconds per live particle and step.
    state.counters["per_particle"] =
        benchmark::Counter(double(city.jet->particle_count()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JetParticleStep)
    ->Arg(300)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
