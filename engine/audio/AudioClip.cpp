// Clips made from sound data.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Builds a clip from raw samples: one pass cleans them and finds the peak, then they move into the
// clip and give its length.
std::shared_ptr<AudioClip> AudioClip::from_samples(std::string name, std::vector<float> samples,
                                                   int sample_rate) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sample_rate = sample_rate > 0 ? sample_rate : 0;
    float peak = 0.0f;
    for (float& s : samples) {
        // Comes before the clamp, which would pass NaN through and turn infinity into full scale.
        if (!std::isfinite(s)) s = 0.0f;
        s = std::clamp(s, -1.0f, 1.0f);
        peak = std::max(peak, std::fabs(s));
    }
    c->peak = peak;
    c->samples = std::move(samples);
    // 22050 samples at 44100 give 0.5 s; a zero rate gives 0 instead of a division by zero.
    c->length = c->sample_rate > 0 ? static_cast<float>(c->samples.size()) / c->sample_rate : 0.0f;
    return c;
}

} // namespace engine
