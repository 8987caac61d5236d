// The global listener's volume checks.
#include "engine/audio/AudioListener.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioListener::set_volume(float v) {
    // NaN fails every comparison, so std::clamp would hand it back unchanged and it would stay in
    // volume_.
    if (std::isnan(v)) {
        log("audio listener: volume is not a number, ignored");
        return;
    }
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioListener::set_master(float v) {
    if (std::isnan(v)) {
        log("audio listener: master volume is not a number, ignored");
        return;
    }
    // Infinities need no check: +inf is stored as 1, -inf as 0.
    master_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioListener::set_channel_volume(SoundChannel c, float v) {
    if (std::isnan(v)) {
        log("audio listener: a channel volume is not a number, ignored");
        return;
    }
    // Wraps as channel_volume() does, so Count (3) lands on slot 0, Effects, not past the array.
    channels_[static_cast<int>(c) % kChannels] = std::clamp(v, 0.0f, 1.0f);
}

} // namespace engine
