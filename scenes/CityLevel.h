// The city level (build index 1): roads, buildings, harbour, traffic, the garage's four vehicles, diamonds,
// the five job sites and every panel of the gameplay scene, wired as a level designer would wire them.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

void build_city_level(engine::Scene& s);

} // namespace scenes
