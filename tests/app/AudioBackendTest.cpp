// The sound back end rendering small scenes through the loopback device: placement in the stereo field, the
// listener's pause, frozen time, the voice pool under hundreds of sources, clips without sound and headroom.
#include "app/audio/AudioBackend.h"

#include "WavProbe.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "game/gameplay/SoundBank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace engine;

namespace {

// Plays sources in a small scene, records the mix to a WAV file and measures the recording. Each
// test sets up its sources through the fixture, steps the runtime and the back end together in
// frames of a sixtieth of a second, then closes the back end and probes stretches of the file by
// their time in seconds. Live values such as back end statistics and source times are checked
// before that close. The measured windows mostly start a little after a change, so the moment of
// switching is not judged.
constexpr float kDt = 1.0f / 60.0f;

struct Loopback : ::testing::Test {
    Runtime rt;
    app::audio::AudioBackend backend;
    // The process id and test name keep tests that run at the same time from writing to one file.
    std::string file = (std::filesystem::temp_directory_path() /
                        ("siren-sound-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                           .string();
    const game::SoundBank& bank = game::sound_bank();

    // The listener's pause is static state, so it is reset before and after each test; otherwise a
    // test that ended early while paused would silence the next. A failed ASSERT here makes gtest
    // skip the test body, though TearDown still runs.
    void SetUp() override {
        AudioListener::reset();
        GameObject& cam = rt.scene().create("Camera");
        cam.set_tag("MainCamera");
        cam.add_component<Camera>();
        ASSERT_TRUE(backend.open_loopback(file));
    }
    // Tests that called finish() have closed the back end already, so close() has to bear a second
    // call. It comes before the file is removed.
    void TearDown() override {
        backend.close();
        AudioListener::reset();
        std::filesystem::remove(file);
    }
    // Nothing sounds until the test calls play() or play_one_shot(), because play_on_awake is off.
    // Looping is the default so that a clip shorter than the run keeps sounding. The clip may be
    // null for a source that only plays one-shots.
    AudioSource& source(const std::shared_ptr<AudioClip>& clip, Vec3 at, bool loop = true) {
        GameObject& g = rt.scene().create("Source");
        g.transform().set_position(at);
        auto& s = g.add_component<AudioSource>(clip);
        s.play_on_awake = false;
        s.loop = loop;
        return s;
    }
    void run(float seconds) {
        // Rounds to whole frames, so 0.5 s is 30 frames even if the float division lands just
        // under 30, where truncation would lose one.
        int n = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < n; ++i) {
            rt.frame(kDt);
            // Runs after the frame so the back end sees that frame's state. The unscaled delta
            // keeps the recording advancing when the time scale is 0.
            backend.update(rt, rt.time().unscaled_delta_time);
        }
    }
    // Closes first so that the file is complete when it is read; no more sound can be recorded
    // after this.
    wavprobe::Wav finish() {
        backend.close();
        return wavprobe::read(file);
    }
};

TEST_F(Loopback, ASourceToTheRightIsLouderInTheRightChannel) {
    AudioSource& right = source(bank.hose, {6, 0, 0});
    right.play();
    run(1.0f);
    // Stopped at 1.0 s so the second half holds the left source alone; the windows 0.2 to 0.9 and
    // 1.2 to 1.9 then measure one source each.
    right.stop();
    AudioSource& left = source(bank.hose, {-6, 0, 2});
    left.play();
    run(1.0f);
    wavprobe::Wav w = finish();
    ASSERT_TRUE(w.ok());
    double rl = wavprobe::rms(w.left, w.at(0.2), w.at(0.9)),
           rr = wavprobe::rms(w.right, w.at(0.2), w.at(0.9));
    EXPECT_GT(rr, 0.01);
    EXPECT_GT(rr, 2.0 * rl);
    double ll = wavprobe::rms(w.left, w.at(1.2), w.at(1.9)),
           lr = wavprobe::rms(w.right, w.at(1.2), w.at(1.9));
    EXPECT_GT(ll, 2.0 * lr);
}

TEST_F(Loopback, PausingTheListenerSilencesWorldSoundsButNotInterfaceSounds) {
    AudioSource& world = source(bank.hose, {0, 0, 4});
    world.play();
    run(0.5f);
    AudioListener::set_pause(true);
    run(0.5f);
    // The recording runs in four half seconds: hose alone, paused, paused with the ring, then hose
    // alone again. The ring is started during the pause, so it also shows that such a sound can
    // begin while the listener is paused.
    AudioSource& ring = source(bank.ring, {0, 0, 0});
    ring.spatial = false;
    ring.ignore_listener_pause = true;
    ring.play();
    run(0.5f);
    AudioListener::set_pause(false);
    ring.stop();
    run(0.5f);
    wavprobe::Wav w = finish();
    ASSERT_TRUE(w.ok());
    auto m = wavprobe::mono(w);
    EXPECT_GT(wavprobe::rms(m, w.at(0.1), w.at(0.45)), 0.02);
    EXPECT_LT(wavprobe::rms(m, w.at(0.6), w.at(1.0)), 1e-4);                   // paused
    EXPECT_GT(wavprobe::tone(m, w.rate, 1020.0, w.at(1.05), w.at(1.4)), 0.02); // the ring goes on
    EXPECT_LT(wavprobe::tone(m, w.rate, 1020.0, w.at(1.65), w.at(2.0)), 0.002);
    EXPECT_GT(wavprobe::rms(m, w.at(1.6), w.at(2.0)), 0.02); // the world sound is back
}

TEST_F(Loopback, FrozenGameTimeHoldsWorldSoundsWhileMusicPlaysOn) {
    AudioSource& world = source(bank.hose, {0, 0, 4});
    world.play();
    AudioSource& music = source(bank.music, {0, 0, 0});
    // Apart from its clip and position, this is the one setting that differs from the world
    // source, and it decides which of them stops with game time.
    music.spatial = false;
    music.play();
    run(0.5f);
    rt.set_time_scale(0.0f);
    float held = world.time();
    run(0.5f);
    EXPECT_FLOAT_EQ(world.time(), held);
    // Two runs of 0.5 s should bring the music to about 1.0 s; had it stopped with game time it
    // would stand near 0.5.
    EXPECT_GT(music.time(), 0.9f);
    world.stop();
    wavprobe::Wav w = finish();
    auto m = wavprobe::mono(w);
    // The hiss lives above 2 kHz, the music below it.
    EXPECT_GT(wavprobe::tone(m, w.rate, 3000.0, w.at(0.1), w.at(0.45)),
              10 * wavprobe::tone(m, w.rate, 3000.0, w.at(0.6), w.at(1.0)));
    EXPECT_GT(wavprobe::rms(m, w.at(0.6), w.at(1.0)), 0.005);
}

TEST_F(Loopback, HundredsOfSourcesShareThePoolAndTheNearestIsHeard) {
    LogCapture logs;
    for (int i = 0; i < 300; ++i) {
        // 300 steps of 0.0209 rad make about 6.27, nearly a full turn, so the sources stand in a
        // circle 150 m from the origin.
        float a = static_cast<float>(i) * 0.0209f;
        source(bank.hose, {150.0f * std::sin(a), 0.0f, 150.0f * std::cos(a)}).play();
    }
    // Started last but only 2 m away, so it must win a voice by being near, not by having been
    // first.
    source(bank.ring, {0, 0, 2}).play();
    run(1.0f);
    EXPECT_EQ(backend.stats().voices, app::audio::AudioBackend::kVoices);
    // Counts the 300 hoses and the ring, including those without a voice, while the voice counts
    // stop at the pool's size.
    EXPECT_EQ(backend.stats().sounds, 301);
    EXPECT_EQ(backend.stats().voices_playing, app::audio::AudioBackend::kVoices);
    EXPECT_EQ(logs.count_containing("sound:"), 0);
    wavprobe::Wav w = finish();
    auto m = wavprobe::mono(w);
    EXPECT_GT(wavprobe::tone(m, w.rate, 1020.0, w.at(0.05), w.at(0.4)), 0.01);
}

TEST_F(Loopback, AClipWithoutSoundIsOneLogLineAndSilence) {
    LogCapture logs;
    AudioSource& ghost = source(AudioClip::make("ghost", 1.0f), {0, 0, 2});
    ghost.play();
    // Another clip object under the same name. The single log line expected for it below shows
    // that the report is made once per name, not once per clip or play.
    ghost.play_one_shot(AudioClip::make("ghost", 0.5f));
    ghost.play_one_shot(std::make_shared<AudioClip>());
    run(2.0f);
    EXPECT_EQ(logs.count("sound: clip ghost has no sound data"), 1);
    EXPECT_EQ(logs.count_containing("has no sound data"), 2); // the nameless one once too
    wavprobe::Wav w = finish();
    EXPECT_LT(wavprobe::rms(wavprobe::mono(w), 0, w.left.size()), 1e-6);
}

TEST_F(Loopback, ManyLoudSoundsAtTheEarsNeverClip) {
    for (int i = 0; i < 64; ++i) {
        // Sirens and engines alternate, 32 of each, at x from -1.0 to 1.1. The pitch climbs from
        // 0.8 to 2.06, so no two sources run at the same rate.
        AudioSource& s = source(i % 2 ? bank.engine : bank.siren, {0.3f * (i % 8) - 1.0f, 0, 0.5f});
        s.pitch = 0.8f + 0.02f * i;
        s.play();
    }
    AudioSource& splash = source(bank.splash, {0, 0, 0}, false);
    splash.play_one_shot(bank.splash, 1.0f);
    run(1.5f);
    // With this many sources the mix has to be turned down to less than half; the checks after it
    // show that this leaves no clipped sample and still an audible sound.
    EXPECT_LT(backend.stats().mix_gain, 0.5f);
    EXPECT_EQ(backend.stats().clipped_samples, 0u);
    wavprobe::Wav w = finish();
    float peak = 0.0f;
    for (std::size_t i = 0; i < w.left.size(); ++i)
        peak = std::max({peak, std::fabs(w.left[i]), std::fabs(w.right[i])});
    EXPECT_LT(peak, 0.95f);
    EXPECT_GT(wavprobe::rms(wavprobe::mono(w), w.at(0.2), w.at(1.4)), 0.01);
}

TEST_F(Loopback, AMovingSourceIsHigherComingAndLowerGoing) {
    // One second at 44100 Hz holds exactly 1000 cycles of the tone, so the loop joins without a
    // jump in phase.
    std::vector<float> tone_samples(44100);
    for (std::size_t i = 0; i < tone_samples.size(); ++i)
        tone_samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 44100.0f);
    AudioSource& car = source(AudioClip::from_samples("tone", tone_samples, 44100), {2, 0, 45});
    car.play();
    // 30 m/s along z, past the listener at 2 m.
    for (int i = 0; i < 180; ++i) {
        // The source is given no velocity, so the shift in pitch has to come from its change of
        // position between frames. It goes from z = 45 to -44.5 in 3 s and passes the listener at
        // 1.5 s.
        car.transform().set_position({2.0f, 0.0f, 45.0f - 30.0f * kDt * static_cast<float>(i)});
        rt.frame(kDt);
        backend.update(rt, kDt);
    }
    wavprobe::Wav w = finish();
    auto m = wavprobe::mono(w);
    // The Doppler formula with sound at 343.3 m/s gives about 1096 Hz coming and 920 Hz going. The
    // windows keep clear of the pass itself, where the speed towards the listener falls to zero
    // and the pitch slides between the two.
    const double coming = 1000.0 * 343.3 / (343.3 - 30.0), going = 1000.0 * 343.3 / (343.3 + 30.0);
    EXPECT_GT(wavprobe::tone(m, w.rate, coming, w.at(0.2), w.at(1.2)),
              5.0 * wavprobe::tone(m, w.rate, 1000.0, w.at(0.2), w.at(1.2)));
    EXPECT_GT(wavprobe::tone(m, w.rate, going, w.at(1.8), w.at(2.9)),
              5.0 * wavprobe::tone(m, w.rate, 1000.0, w.at(1.8), w.at(2.9)));
}

TEST_F(Loopback, AOneShotSoundsOnceAndEnds) {
    // Has no clip of its own, so what is heard comes from the one-shot alone.
    AudioSource& cam_source = source(nullptr, {0, 0, 0}, false);
    cam_source.play_one_shot(bank.splash, 0.7f);
    run(2.0f);
    wavprobe::Wav w = finish();
    auto m = wavprobe::mono(w);
    EXPECT_GT(wavprobe::rms(m, 0, w.at(0.5)), 0.02);
    // The splash must be over by 1.3 s; a one-shot that repeated would still sound in this window.
    EXPECT_LT(wavprobe::rms(m, w.at(1.3), w.at(2.0)), 1e-4);
}

} // namespace
