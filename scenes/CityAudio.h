// The city level's sound and gamepad rumble, hooked onto the built level; the level's builder calls them
// last, once every object they dress is there.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

// Engines, siren, hose, fires, splash, chimes, ring, clicks, jingles and music on the built city level.
void add_city_sound(engine::Scene& s);
// The pad rumble that follows the player's vehicle.
void add_city_rumble(engine::Scene& s);

} // namespace scenes
