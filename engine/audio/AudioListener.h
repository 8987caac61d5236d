// The one pair of ears of the game: a global output volume (0..1) and a pause switch for all sources.
// It can sit on the camera as a component, but its settings are global, as the menus expect.
#pragma once

#include "engine/core/Component.h"

namespace engine {

// What a sound is, for the player's volume sliders: music, the siren, or any other effect.
enum class SoundChannel { Effects, Music, Siren, Count };

class AudioListener final : public Component {
  public:
    static float volume() { return volume_; }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    static void set_volume(float v);
    // While paused, sources stop advancing (unless they ignore the listener's pause).
    static bool pause() { return paused_; }
    static void set_pause(bool on) { paused_ = on; }
    // The player's master slider (0..1), on top of the on/off volume above.
    static float master() { return master_; }
    static void set_master(float v);
    // The slider of one kind of sound (0..1).
    static float channel_volume(SoundChannel c) { return channels_[static_cast<int>(c) % kChannels]; }
    static void set_channel_volume(SoundChannel c, float v);
    // Back to full volume, unpaused: for a fresh run and for tests.
    static void reset() {
        volume_ = 1.0f;
        master_ = 1.0f;
        for (float& c : channels_)
            c = 1.0f;
        paused_ = false;
    }

  private:
    static constexpr int kChannels = static_cast<int>(SoundChannel::Count);
    static inline float volume_ = 1.0f;
    static inline float master_ = 1.0f;
    static inline float channels_[kChannels] = {1.0f, 1.0f, 1.0f};
    static inline bool paused_ = false;
};

} // namespace engine
