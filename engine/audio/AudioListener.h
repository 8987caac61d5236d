// The one pair of ears of the game: a global output volume (0..1) and a pause switch for all sources.
// It can sit on the camera as a component, but its settings are global, as the menus expect.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioListener final : public Component {
  public:
    static float volume() { return volume_; }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    static void set_volume(float v);
    // While paused, sources stop advancing (unless they ignore the listener's pause).
    static bool pause() { return paused_; }
    static void set_pause(bool on) { paused_ = on; }
    // Back to full volume, unpaused: for a fresh run and for tests.
    static void reset() {
        volume_ = 1.0f;
        paused_ = false;
    }

  private:
    static inline float volume_ = 1.0f;
    static inline bool paused_ = false;
};

} // namespace engine
