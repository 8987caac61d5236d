// A sound the game can play: its name, its length and, when it has been made, its sound data (mono samples
// from -1 to 1) that the audio back end hands to the sound card. A clip without data still times its play.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0.0f; // seconds; 0 counts as 1 s of playing time
    int sample_rate = 0; // samples per second of `samples`; 0 when the clip has no sound data
    std::vector<float> samples;
    float peak = 0.0f; // the largest |sample|, kept so the mixer can keep the sum of voices below full scale

    bool has_sound() const { return sample_rate > 0 && !samples.empty(); }

    static std::shared_ptr<AudioClip> make(std::string name, float length_seconds) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = length_seconds;
        return c;
    }
    // A clip of sound data; its length follows from the samples. Samples are clamped to -1..1.
    static std::shared_ptr<AudioClip> from_samples(std::string name, std::vector<float> samples,
                                                   int sample_rate);
};

} // namespace engine
