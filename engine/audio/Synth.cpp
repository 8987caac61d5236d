// The sound-making building blocks.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::synth {

namespace {

constexpr int kTableSize = 4096;

// Built on the first call and kept for the whole run. The extra entry closes the cycle, so
// interpolation can read t[i + 1] even from the last step.
const std::array<float, kTableSize + 1>& sine_table() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i)
            t[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kTableSize));
        return t;
    }();
    return table;
}

} // namespace

float sine(float phase_cycles) {
    const auto& t = sine_table();
    // Wraps any phase into one cycle, negative ones included: -0.25 becomes 0.75.
    float p = phase_cycles - std::floor(phase_cycles);
    float x = p * kTableSize;
    // A tiny negative phase can round p up to exactly 1, giving x = 4096; the cap then reads entry
    // 4095 with f = 1, which lands on the closing entry.
    int i = std::min(static_cast<int>(x), kTableSize - 1);
    float f = x - static_cast<float>(i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

void LowPass::set_cutoff(float cutoff) {
    float c = std::clamp(cutoff, 1.0f, 0.45f * kSampleRate);
    a_ = 1.0f - std::exp(-2.0f * kPi * c / kSampleRate);
}

// The middle feed-forward coefficient of this biquad is zero, so operator() has no x1_ term. Only
// coefficients change here; the sample history stays, so a filter can be retuned while it runs.
void BandPass::set(float centre, float q) {
    float w = 2.0f * kPi * std::clamp(centre, 10.0f, 0.45f * kSampleRate) / kSampleRate;
    float alpha = std::sin(w) / (2.0f * std::max(q, 0.05f));
    float a0 = 1.0f + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0f * std::cos(w) / a0;
    a2_ = (1.0f - alpha) / a0;
}

float BandPass::operator()(float x) {
    float y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

float attack_decay(float t, float attack, float decay) {
    if (t < 0.0f) return 0.0f;
    // With a zero attack this line is never reached, so it cannot divide by zero.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / std::max(decay, 1e-4f));
}

// Mixes into what `out` already holds and never grows it: parts past the end are cut. A negative
// start begins the envelope at sample 0. Harmonic h sounds at (h + 1) times the frequency, and
// strengths after the eighth are ignored.
void add_note(std::vector<float>& out, float start, float duration, float frequency, float gain, float attack,
              float decay, const std::vector<float>& harmonics) {
    int first = std::max(0, samples_for(start));
    int last = std::min(static_cast<int>(out.size()), samples_for(start + duration));
    int release = std::max(1, samples_for(0.01f));
    int rise = std::max(1, samples_for(attack));
    // The envelope steps by a constant factor and each harmonic turns a unit phasor, so the loop needs
    // no exp or sine; the phasors are put back on the unit circle now and then against rounding.
    const float fall = std::exp(-1.0f / (std::max(decay, 1e-4f) * kSampleRate));
    constexpr std::size_t kMaxHarmonics = 8;
    const std::size_t nh = std::min(harmonics.size(), kMaxHarmonics);
    float re[kMaxHarmonics], im[kMaxHarmonics], cr[kMaxHarmonics], ci[kMaxHarmonics];
    for (std::size_t h = 0; h < nh; ++h) {
        double w = 2.0 * 3.14159265358979323846 * frequency * static_cast<double>(h + 1) / kSampleRate;
        cr[h] = static_cast<float>(std::cos(w));
        ci[h] = static_cast<float>(std::sin(w));
        re[h] = 1.0f;
        im[h] = 0.0f;
    }
    float env = 1.0f;
    for (int i = first; i < last; ++i) {
        int k = i - first;
        float e = k < rise ? static_cast<float>(k) / rise : (env *= fall);
        e *= gain;
        // The last 441 samples (10 ms) ramp down to 1/441, also when the buffer's end cuts the
        // note short.
        if (last - i < release) e *= static_cast<float>(last - i) / release;
        float v = 0.0f;
        for (std::size_t h = 0; h < nh; ++h) {
            // The imaginary part is the sine, read before the phasor turns, so each harmonic
            // starts from zero.
            v += harmonics[h] * im[h];
            float r = re[h] * cr[h] - im[h] * ci[h];
            im[h] = re[h] * ci[h] + im[h] * cr[h];
            re[h] = r;
        }
        if ((k & 1023) == 1023)
            for (std::size_t h = 0; h < nh; ++h) {
                float m = 1.0f / std::sqrt(re[h] * re[h] + im[h] * im[h]);
                re[h] *= m;
                im[h] *= m;
            }
        out[i] += e * v;
    }
}

void make_seamless(std::vector<float>& samples, float seconds) {
    // At most half the buffer, so that head and tail never overlap.
    int n = std::min(samples_for(seconds), static_cast<int>(samples.size()) / 2);
    if (n <= 0) return;
    int tail = static_cast<int>(samples.size()) - n;
    for (int i = 0; i < n; ++i) {
        float w = static_cast<float>(i) / n; // the head fades in as the tail fades out
        // The squares of the two weights add up to 1, which keeps the loudness of unrelated
        // signals, such as noise, even across the blend. At i = 0 the head is purely
        // samples[tail], the sample that followed the new last one, so the loop point is
        // continuous.
        float a = std::sqrt(w), b = std::sqrt(1.0f - w);
        samples[i] = samples[i] * a + samples[tail + i] * b;
    }
    samples.resize(tail);
}

void fade_edges(std::vector<float>& samples, float seconds) {
    // The half-length limit keeps the two fades apart; the outermost sample at each end becomes
    // zero.
    int n = std::min(samples_for(seconds), static_cast<int>(samples.size()) / 2);
    for (int i = 0; i < n; ++i) {
        float w = static_cast<float>(i) / n;
        samples[i] *= w;
        samples[samples.size() - 1 - i] *= w;
    }
}

void normalise(std::vector<float>& samples, float peak) {
    float m = 0.0f;
    for (float s : samples)
        m = std::max(m, std::fabs(s));
    if (m <= 0.0f) return;
    float k = peak / m;
    for (float& s : samples)
        s *= k;
}

std::shared_ptr<AudioClip> clip(std::string name, std::vector<float> samples) {
    return AudioClip::from_samples(std::move(name), std::move(samples), kSampleRate);
}

} // namespace engine::synth
