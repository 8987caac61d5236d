// The global listener's volume check.
#include "engine/audio/AudioListener.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioListener::set_volume(float v) {
    if (std::isnan(v)) {
        log("audio listener: volume is not a number, ignored");
        return;
    }
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

} // namespace engine
