// The menu scene, build index 0 of the game.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

void build_menu_scene(engine::Scene& s);

} // namespace scenes
