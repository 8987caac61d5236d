// How each of the game's sounds is made. Loops are cross-faded into themselves so they never click; peaks
// are set per sound, so that many playing together leave the mixer headroom.
#include "game/gameplay/SoundBank.h"

#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

using namespace engine::synth;
using Buffer = std::vector<float>;

Buffer silence(float seconds) {
    return Buffer(static_cast<std::size_t>(samples_for(seconds)), 0.0f);
}

// A diesel engine: firing pulses that ring the block's resonances, uneven from cylinder to cylinder, over
// a rough bed. 36 pulses a second fit the loop exactly, so pitch 1 is a fast idle.
Buffer make_engine() {
    constexpr int kPulses = 36;
    const int period = kSampleRate / kPulses; // 1225 samples
    Buffer out = silence(1.1f);
    Noise noise(0x51ED1u);
    float strength[8];
    for (float& s : strength)
        s = 0.75f + 0.25f * noise.uniform();
    BandPass body(95.0f, 1.6f), knock(240.0f, 2.5f), rasp(900.0f, 1.2f);
    LowPass rough(500.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int cycle = static_cast<int>(i) / period;
        float t = static_cast<float>(static_cast<int>(i) % period) / kSampleRate;
        float amp = strength[cycle % 8] * ((cycle & 1) ? 0.8f : 1.0f);
        float pulse = amp * std::exp(-t / 0.004f);
        float n = noise.next();
        float excitation = pulse * (0.6f + 0.4f * n);
        float v = 1.4f * body(excitation * 8.0f) + 0.9f * knock(excitation * 6.0f) +
                  0.25f * rasp(excitation * 3.0f) + 0.25f * rough(n) * (0.4f + pulse);
        // The firing frequency itself and its half, the beat a listener feels.
        float ph = static_cast<float>(i) / kSampleRate;
        v += 0.35f * sine(kPulses * ph) + 0.15f * sine(kPulses * 0.5f * ph) +
             0.12f * sine(kPulses * 2.0f * ph);
        out[i] = v;
    }
    make_seamless(out, 0.1f);
    normalise(out, 0.8f);
    return out;
}

// Two tones a fourth apart, half a second each, with a short glide between: bright enough to cut through
// traffic, with its harmonics rolled off above a few kilohertz.
Buffer make_siren() {
    Buffer out = silence(2.05f);
    const float low = 440.0f, high = 587.0f;
    float phase = 0.0f, phase2 = 0.25f;
    LowPass soften(3500.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float in_tone = std::fmod(t, 1.0f);
        float f = in_tone < 0.5f ? high : low;
        // 30 ms glide into each tone.
        float since = std::fmod(t, 0.5f);
        if (since < 0.03f) {
            float from = in_tone < 0.5f ? low : high;
            f = from + (f - from) * (since / 0.03f);
        }
        f *= 1.0f + 0.004f * sine(5.5f * t); // a little vibrato, as from a real horn
        phase += f / kSampleRate;
        phase2 += f * 1.006f / kSampleRate; // a second horn slightly apart: the beat of a real pair
        float v = 0.0f;
        for (int h = 1; h <= 9; h += 2)
            v += (sine(phase * h) + 0.6f * sine(phase2 * h)) / static_cast<float>(h);
        v += 0.3f * sine(phase * 2.0f);
        // Driven a little into saturation, as a horn's diaphragm is: brassy rather than electronic.
        out[i] = soften(std::tanh(0.9f * v));
    }
    make_seamless(out, 0.05f);
    normalise(out, 0.7f);
    return out;
}

// A strong jet: broad hiss with a rushing middle and a slow swell.
Buffer make_hose() {
    Buffer out = silence(2.2f);
    Noise noise(0xA05Eu);
    HighPass hp(900.0f);
    BandPass rush(2600.0f, 0.7f);
    LowPass top(9000.0f), body(350.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float n = noise.next();
        float swell = 0.85f + 0.1f * sine(0.5f * t) + 0.05f * sine(1.7f * t);
        out[i] = swell * (0.5f * top(hp(n)) + 0.8f * rush(n) + 0.5f * body(n));
    }
    make_seamless(out, 0.2f);
    normalise(out, 0.6f);
    return out;
}

// Droplets landing: many short wet ticks over a soft bed.
Buffer make_spatter() {
    Buffer out = silence(1.7f);
    Noise noise(0x5A77u);
    HighPass bed_hp(1500.0f);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = 0.12f * bed_hp(noise.next());
    const int drops = 200;
    for (int d = 0; d < drops; ++d) {
        int at = static_cast<int>(noise.uniform() * static_cast<float>(out.size() - 600));
        float centre = 1500.0f + 4500.0f * noise.uniform();
        float gain = 0.2f + 0.8f * noise.uniform() * noise.uniform();
        float decay = 0.0015f + 0.004f * noise.uniform();
        BandPass tone(centre, 3.0f);
        for (int k = 0; k < 600; ++k) {
            float t = static_cast<float>(k) / kSampleRate;
            out[at + k] += gain * tone(noise.next()) * std::exp(-t / decay) * 3.0f;
        }
    }
    make_seamless(out, 0.2f);
    normalise(out, 0.55f);
    return out;
}

// A fire: a low roar that breathes, with crackles and the odd loud snap.
Buffer make_crackle() {
    Buffer out = silence(3.2f);
    Noise noise(0xF12Eu);
    LowPass roar(260.0f), roar2(260.0f), flutter(4.0f);
    float brown = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        brown = 0.995f * brown + 0.05f * noise.next();
        float breath = 0.6f + 0.4f * std::fabs(flutter(noise.next() * 6.0f)) * 4.0f;
        out[i] = 0.5f * breath * roar2(roar(brown * 4.0f)) * 3.0f;
    }
    const int pops = 60;
    for (int p = 0; p < pops; ++p) {
        int at = static_cast<int>(noise.uniform() * static_cast<float>(out.size() - 2000));
        bool snap = noise.uniform() < 0.15f;
        float gain = snap ? 0.9f : 0.25f + 0.35f * noise.uniform();
        float decay = snap ? 0.006f : 0.0012f + 0.002f * noise.uniform();
        BandPass tone(snap ? 2200.0f : 1200.0f + 3000.0f * noise.uniform(), snap ? 1.0f : 2.0f);
        int len = snap ? 2000 : 400;
        for (int k = 0; k < len; ++k) {
            float t = static_cast<float>(k) / kSampleRate;
            out[at + k] += gain * 2.5f * tone(noise.next()) * std::exp(-t / decay);
        }
    }
    make_seamless(out, 0.2f);
    normalise(out, 0.7f);
    return out;
}

// Something heavy into deep water: a thump, a burst of water whose brightness falls away, then bubbles.
Buffer make_splash() {
    Buffer out = silence(1.2f);
    Noise noise(0x5B1Au);
    LowPass wash(6000.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        wash.set_cutoff(6000.0f * std::exp(-t / 0.25f) + 300.0f);
        float burst = attack_decay(t, 0.006f, 0.28f);
        float thump = attack_decay(t, 0.003f, 0.12f) * sine(70.0f * t - 25.0f * t * t);
        out[i] = 0.9f * burst * wash(noise.next()) * 1.6f + 0.8f * thump;
    }
    for (int b = 0; b < 26; ++b) {
        float start = 0.12f + 0.95f * noise.uniform();
        float f0 = 350.0f + 900.0f * noise.uniform();
        float len = 0.03f + 0.04f * noise.uniform();
        float gain = 0.15f + 0.2f * noise.uniform() * (1.2f - start);
        int first = samples_for(start),
            last = std::min(static_cast<int>(out.size()), samples_for(start + len));
        for (int i = first; i < last; ++i) {
            float t = static_cast<float>(i - first) / kSampleRate;
            out[i] += gain * attack_decay(t, 0.002f, len * 0.4f) * sine(f0 * t * (1.0f + 6.0f * t));
        }
    }
    fade_edges(out, 0.003f);
    normalise(out, 0.8f);
    return out;
}

// Bell partials, a rising pair of notes.
Buffer make_chime() {
    Buffer out = silence(0.9f);
    for (auto [start, f] : {std::pair{0.0f, 1318.5f}, std::pair{0.09f, 1975.5f}}) {
        add_note(out, start, 0.8f, f, 0.5f, 0.003f, 0.25f);
        add_note(out, start, 0.5f, f * 2.76f, 0.18f, 0.002f, 0.09f);
        add_note(out, start, 0.3f, f * 5.4f, 0.08f, 0.001f, 0.04f);
    }
    fade_edges(out);
    normalise(out, 0.6f);
    return out;
}

// An old-style telephone bell: two bursts, then a pause; the clapper rattles at 20 per second.
Buffer make_ring() {
    Buffer out = silence(3.0f);
    for (float burst : {0.0f, 0.6f}) {
        int first = samples_for(burst), last = samples_for(burst + 0.4f);
        for (int i = first; i < last; ++i) {
            float t = static_cast<float>(i - first) / kSampleRate;
            float clapper = 0.55f + 0.45f * sine(20.0f * t);
            float edge = std::min({1.0f, t / 0.01f, (0.4f - t) / 0.02f});
            float v = sine(1020.0f * t) + 0.7f * sine(1290.0f * t) + 0.25f * sine(2040.0f * t);
            out[i] = edge * clapper * v;
        }
    }
    normalise(out, 0.55f);
    return out;
}

Buffer make_countdown() {
    Buffer out = silence(0.3f);
    add_note(out, 0.0f, 0.3f, 880.0f, 0.6f, 0.004f, 0.1f, {1.0f, 0.3f, 0.12f});
    fade_edges(out);
    normalise(out, 0.6f);
    return out;
}

Buffer make_start() {
    Buffer out = silence(0.7f);
    for (float f : {880.0f, 1108.7f, 1318.5f})
        add_note(out, 0.0f, 0.7f, f, 0.35f, 0.005f, 0.25f, {1.0f, 0.3f, 0.1f});
    fade_edges(out);
    normalise(out, 0.65f);
    return out;
}

Buffer make_click() {
    Buffer out = silence(0.05f);
    Noise noise(0xC11Cu);
    HighPass hp(2000.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        out[i] = 0.6f * hp(noise.next()) * std::exp(-t / 0.002f) +
                 0.5f * sine(1800.0f * t) * std::exp(-t / 0.008f);
    }
    fade_edges(out, 0.001f);
    normalise(out, 0.5f);
    return out;
}

Buffer make_success() {
    Buffer out = silence(1.1f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i)
        add_note(out, 0.12f * i, i == 3 ? 0.95f : 0.4f, notes[i], 0.45f, 0.005f, i == 3 ? 0.35f : 0.15f,
                 {1.0f, 0.4f, 0.2f, 0.08f});
    fade_edges(out);
    normalise(out, 0.6f);
    return out;
}

Buffer make_failure() {
    Buffer out = silence(1.3f);
    const float notes[] = {392.0f, 370.0f, 349.2f};
    for (int i = 0; i < 3; ++i)
        add_note(out, 0.25f * i, 0.3f, notes[i], 0.4f, 0.01f, 0.15f, {1.0f, 0.5f, 0.25f, 0.12f});
    // The last note sags and wobbles.
    int first = samples_for(0.75f);
    float phase = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(first); i < out.size(); ++i) {
        float t = static_cast<float>(static_cast<int>(i) - first) / kSampleRate;
        float f = 330.0f * (1.0f - 0.04f * t) * (1.0f + 0.02f * sine(6.0f * t));
        phase += f / kSampleRate;
        float env = attack_decay(t, 0.01f, 0.25f) * 0.45f;
        out[i] += env * (sine(phase) + 0.5f * sine(2 * phase) + 0.25f * sine(3 * phase));
    }
    fade_edges(out);
    normalise(out, 0.6f);
    return out;
}

// Sixteen calm seconds: a soft pad through A minor, F, C and G, a plucked arpeggio over it and a bass
// note on each chord. The first chord is played again past the end so the loop can fold into itself.
Buffer make_music() {
    Buffer out = silence(16.5f);
    const float chords[5][3] = {{220.0f, 261.63f, 329.63f},
                                {174.61f, 220.0f, 261.63f},
                                {196.0f, 261.63f, 329.63f},
                                {196.0f, 246.94f, 293.66f},
                                {220.0f, 261.63f, 329.63f}};
    const float bass[5] = {110.0f, 87.31f, 130.81f, 98.0f, 110.0f};
    for (int c = 0; c < 5; ++c) {
        float at = 4.0f * c;
        for (float f : chords[c]) {
            add_note(out, at, 4.4f, f, 0.10f, 0.9f, 5.0f, {1.0f, 0.2f});
            add_note(out, at, 4.4f, f * 1.003f, 0.08f, 1.1f, 5.0f, {1.0f});
        }
        add_note(out, at, 2.5f, bass[c], 0.22f, 0.02f, 1.2f, {1.0f, 0.3f});
        const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int k = 0; k < 8; ++k)
            add_note(out, at + 0.5f * k, 0.6f, chords[c][order[k]] * 2.0f, 0.12f, 0.004f, 0.28f,
                     {1.0f, 0.25f});
    }
    make_seamless(out, 0.5f);
    normalise(out, 0.45f);
    return out;
}

} // namespace

std::vector<SoundBank::Clip> SoundBank::all() const {
    return {engine, siren,     hose,  spatter, crackle, splash,  chime,
            ring,   countdown, start, click,   success, failure, music};
}

SoundBank SoundBank::make() {
    SoundBank b;
    b.engine = clip("engine", make_engine());
    b.siren = clip("siren", make_siren());
    b.hose = clip("hose", make_hose());
    b.spatter = clip("spatter", make_spatter());
    b.crackle = clip("fire_crackle", make_crackle());
    b.splash = clip("water_splash", make_splash());
    b.chime = clip("diamond_chime", make_chime());
    b.ring = clip("phone_ring", make_ring());
    b.countdown = clip("countDown", make_countdown());
    b.start = clip("countStart", make_start());
    b.click = clip("click", make_click());
    b.success = clip("success", make_success());
    b.failure = clip("failure", make_failure());
    b.music = clip("music", make_music());
    return b;
}

const SoundBank& sound_bank() {
    static const SoundBank bank = SoundBank::make();
    return bank;
}

} // namespace game
