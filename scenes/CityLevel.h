// The city level (build index 1): roads, buildings, harbour, traffic, the garage's four vehicles, diamonds,
// the five job sites and every panel of the gameplay scene, wired as a level designer would wire them.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

struct CityLayout;

// The city level of the game, on the standard plan.
void build_city_level(engine::Scene& s);
// The same level on any plan (a larger grid for benchmarks: make_city_layout). The plan is copied where
// the scene needs it, so it need not outlive the call.
void build_city(engine::Scene& s, const CityLayout& layout);

} // namespace scenes
