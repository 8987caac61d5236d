// Building blocks for making sounds in code: a seeded noise source, oscillators, filters, envelopes and
// the finishing steps (seamless loops, peak levels) that turn sample buffers into clips. Everything is
// deterministic: the same calls give the same samples on every run.
#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::synth {

constexpr int kSampleRate = 44100;
constexpr float kPi = 3.14159265358979f;

// Samples for `seconds` of sound at kSampleRate.
inline int samples_for(float seconds) {
    return static_cast<int>(seconds * kSampleRate + 0.5f);
}

// White noise from a fixed seed (xorshift), -1..1.
class Noise {
  public:
    explicit Noise(std::uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xFFFFFF) / 8388607.5f - 1.0f;
    }
    // 0..1
    float uniform() { return 0.5f * (next() + 1.0f); }

  private:
    std::uint32_t state_;
};

// A sine from a table: cheap enough for many voices over long clips.
float sine(float phase_cycles);

// One-pole filters; `cutoff` in Hz.
class LowPass {
  public:
    explicit LowPass(float cutoff = 1000.0f) { set_cutoff(cutoff); }
    void set_cutoff(float cutoff);
    float operator()(float x) { return y_ += a_ * (x - y_); }

  private:
    float a_ = 0.0f, y_ = 0.0f;
};

class HighPass {
  public:
    explicit HighPass(float cutoff = 100.0f) : lp_(cutoff) {}
    void set_cutoff(float cutoff) { lp_.set_cutoff(cutoff); }
    float operator()(float x) { return x - lp_(x); }

  private:
    LowPass lp_;
};

// A resonant band-pass (biquad, constant peak gain); `q` sets how narrow it rings.
class BandPass {
  public:
    BandPass(float centre = 1000.0f, float q = 1.0f) { set(centre, q); }
    void set(float centre, float q);
    float operator()(float x);

  private:
    float b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack-decay envelope value at time t (seconds) of a note: a linear rise over `attack`, then an
// exponential fall with the time constant `decay`.
float attack_decay(float t, float attack, float decay);

// Adds a sine note (with a few harmonics of given strengths) into `out` from `start` seconds.
void add_note(std::vector<float>& out, float start, float duration, float frequency, float gain, float attack,
              float decay, const std::vector<float>& harmonics = {1.0f});

// Blends the last `seconds` of the buffer into its head and drops them, so the clip loops without a click.
void make_seamless(std::vector<float>& samples, float seconds);
// Short fades at both ends, so a one-shot starts and ends without a click.
void fade_edges(std::vector<float>& samples, float seconds = 0.004f);
// Scales the buffer so its largest |sample| is `peak` (a silent buffer stays silent).
void normalise(std::vector<float>& samples, float peak);

// The finished clip at kSampleRate.
std::shared_ptr<AudioClip> clip(std::string name, std::vector<float> samples);

} // namespace engine::synth
