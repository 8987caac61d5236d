// Sound costs: mirroring 64 playing sources into OpenAL once a frame (with and without mixing the frame's
// samples), and making every clip of the game at start-up.
#include "app/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "game/gameplay/SoundBank.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

struct SoundScene {
    engine::Runtime rt;
    app::audio::AudioBackend backend;
    std::vector<engine::AudioSource*> sources;
    explicit SoundScene(int n) {
        engine::GameObject& cam = rt.scene().create("Camera");
        cam.set_tag("MainCamera");
        cam.add_component<engine::Camera>();
        const game::SoundBank& bank = game::sound_bank();
        for (int i = 0; i < n; ++i) {
            engine::GameObject& g = rt.scene().create("Car");
            auto& s = g.add_component<engine::AudioSource>(i % 4 ? bank.engine : bank.crackle);
            s.loop = true;
            s.play_on_awake = false;
            s.play();
            sources.push_back(&s);
        }
        backend.open_loopback("/dev/null");
    }
    // The sources drive round the listener, so positions, velocities and the ranking change every frame.
    void move(int frame) {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            float a = 0.01f * static_cast<float>(frame) + 0.1f * static_cast<float>(i);
            float r = 5.0f + static_cast<float>(i);
            sources[i]->transform().set_position({r * std::sin(a), 0.0f, r * std::cos(a)});
            sources[i]->pitch = 0.8f + 0.01f * static_cast<float>(i % 50);
        }
    }
};

void BM_MirrorSixtyFourSources(benchmark::State& state) {
    SoundScene scene(64);
    scene.rt.frame(1.0f / 60.0f);
    int frame = 0;
    for (auto _ : state) {
        scene.move(++frame);
        scene.backend.update(scene.rt, 0.0f); // mirroring only, no samples mixed
    }
    state.counters["voices"] = scene.backend.stats().voices_playing;
}
BENCHMARK(BM_MirrorSixtyFourSources)->Unit(benchmark::kMicrosecond);

void BM_MirrorAndMixSixtyFourSources(benchmark::State& state) {
    SoundScene scene(64);
    scene.rt.frame(1.0f / 60.0f);
    int frame = 0;
    for (auto _ : state) {
        scene.move(++frame);
        scene.backend.update(scene.rt, 1.0f / 60.0f); // plus one frame of the stereo mix
    }
    state.counters["voices"] = scene.backend.stats().voices_playing;
}
BENCHMARK(BM_MirrorAndMixSixtyFourSources)->Unit(benchmark::kMicrosecond);

void BM_SynthesiseAllClips(benchmark::State& state) {
    for (auto _ : state) {
        game::SoundBank bank = game::SoundBank::make();
        benchmark::DoNotOptimize(bank.music->samples.data());
    }
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
