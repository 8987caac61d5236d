// Audio sources: how long a clip counts as playing, pausing, and the record of sound starts.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

// Plays clips on sources in a Runtime, steps time in fixed frames and checks positions, start
// records and log messages. The listener's volume and pause and the list of recent sounds are
// static, shared by all sources, so the fixture resets them before each test. A clip's position
// moves with rt.frame, and pausing, the listener and the time scale each hold it in their own way.
// Starts are recorded when a sound is played, whether or not it is muted.
constexpr float kDt = 0.125f; // exact in binary, so frame counts come out exact

struct AudioFixture : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        AudioListener::reset();
        AudioSource::clear_recent_sounds();
    }
    // The listener's state outlives the fixture, so a volume or pause left behind would reach
    // tests that run later in the same program.
    void TearDown() override { AudioListener::reset(); }
    // Switches play_on_awake off so that starts come from the test's own calls and the counts stay
    // predictable.
    AudioSource& source(const std::string& name) {
        auto& s = rt.scene().create(name).add_component<AudioSource>();
        s.play_on_awake = false;
        return s;
    }
};

TEST_F(AudioFixture, AClipPlaysForItsLengthOverPitchInGameTime) {
    struct Case {
        float length, pitch;
        int frames; // of kDt until it ends
    };
    // Frames are length / |pitch| / 0.125: 1 s at pitch 2 gives 4, and 0.5 s at pitch -1 also
    // gives 4, since the sign does not matter. A clip of length 0 is treated as lasting one
    // second, hence 8.
    const Case cases[] = {{1.0f, 1.0f, 8}, {1.0f, 2.0f, 4}, {0.5f, -1.0f, 4}, {0.0f, 1.0f, 8}};
    for (const Case& c : cases) {
        AudioSource& s = source("s");
        s.clip = AudioClip::make("siren", c.length);
        s.pitch = c.pitch;
        s.play();
        // Stops one frame short, so the two checks pin the end to an exact frame.
        rt.run_frames(c.frames - 1, kDt);
        EXPECT_TRUE(s.is_playing()) << c.length << " s at pitch " << c.pitch;
        rt.frame(kDt);
        EXPECT_FALSE(s.is_playing()) << c.length << " s at pitch " << c.pitch;
        rt.scene().destroy(s.game_object());
        // A frame of zero length follows the destroy, letting the runtime go through a frame
        // without moving game time on.
        rt.frame(0.0f);
    }
}

TEST_F(AudioFixture, LoopsPausesAndFrozenTimeHoldTheClip) {
    AudioSource& s = source("music");
    s.clip = AudioClip::make("theme", 1.0f);
    s.loop = true;
    s.play();
    rt.run_frames(20, kDt);
    EXPECT_TRUE(s.is_playing());
    // Twenty frames make 2.5 s, which wraps round the 1 s loop twice and leaves 0.5.
    EXPECT_FLOAT_EQ(s.time(), 0.5f);

    s.pause();
    // Had the clip kept running, these 0.5 s would have wrapped the position to 0.
    rt.run_frames(4, kDt);
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(s.is_paused());
    s.unpause();
    EXPECT_FLOAT_EQ(s.time(), 0.5f);

    AudioListener::set_pause(true);
    rt.run_frames(4, kDt);
    EXPECT_FLOAT_EQ(s.time(), 0.5f);
    s.ignore_listener_pause = true;
    rt.run_frames(2, kDt);
    // Two frames add 0.25 s although the listener is still paused, because this source now ignores
    // that pause.
    EXPECT_FLOAT_EQ(s.time(), 0.75f);
    AudioListener::set_pause(false);

    rt.set_time_scale(0.0f);
    rt.run_frames(4, kDt);
    EXPECT_FLOAT_EQ(s.time(), 0.75f);
    rt.set_time_scale(1.0f);

    s.game_object().set_active(false); // a source that goes away falls silent
    EXPECT_FALSE(s.is_playing());
    LogCapture logs;
    s.play();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(logs.count_containing("cannot play while disabled"), 1);
}

TEST_F(AudioFixture, PlayOnAwakeStartsASourceBuiltWithItsClip) {
    rt.register_scene(0, "menu", [](Scene& scene) {
        // The clip goes in through the constructor, so it is there when the source wakes. Volume
        // is set afterwards and the record still shows 0.5, so the start is recorded after the
        // scene function has set it.
        auto& s = scene.create("menuMusic").add_component<AudioSource>(AudioClip::make("menu_theme", 30.0f));
        s.loop = true;
        s.volume = 0.5f;
    });
    rt.load_scene(0);
    auto* music = rt.find("menuMusic")->get_component<AudioSource>();
    EXPECT_TRUE(music->is_playing());
    ASSERT_EQ(AudioSource::recent_sounds().size(), 1u);
    EXPECT_EQ(AudioSource::recent_sounds()[0].clip, "menu_theme");
    EXPECT_FLOAT_EQ(AudioSource::recent_sounds()[0].volume, 0.5f);
    EXPECT_FALSE(AudioSource::recent_sounds()[0].one_shot);
}

TEST_F(AudioFixture, OneShotsAreRecordedWithVolumeAndTime) {
    AudioSource& cam = source("camera");
    auto splash = AudioClip::make("water_sound", 2.0f);
    rt.run_frames(4, kDt);
    cam.play_one_shot(splash, 0.7f);
    cam.mute = true;
    cam.play_one_shot(splash);
    EXPECT_FALSE(cam.is_playing()); // one-shots play beside the clip, not as it

    auto shots = AudioSource::recent_one_shots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].clip, "water_sound");
    EXPECT_EQ(shots[0].object, "camera");
    EXPECT_FLOAT_EQ(shots[0].volume, 0.7f);
    // Four frames of 0.125 s had passed since the runtime was made.
    EXPECT_DOUBLE_EQ(shots[0].time, 0.5);
    EXPECT_FALSE(shots[0].muted);
    EXPECT_TRUE(shots[1].muted);

    LogCapture logs;
    cam.play_one_shot(nullptr);
    cam.clip.reset();
    cam.play();
    EXPECT_EQ(logs.count_containing("without a clip"), 2);
    // The two refused calls were logged but left no record.
    EXPECT_EQ(AudioSource::recent_sounds().size(), 2u);

    for (std::size_t i = 0; i < AudioSource::kRecentLimit + 10; ++i)
        cam.play_one_shot(splash);
    // Old entries give way: the list stays at its limit however many sounds are started.
    EXPECT_EQ(AudioSource::recent_sounds().size(), AudioSource::kRecentLimit);
}

TEST_F(AudioFixture, ListenerVolumeStaysWithinZeroToOne) {
    AudioListener::set_volume(3.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::set_volume(-1.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    LogCapture logs;
    AudioListener::set_volume(std::nanf(""));
    // The volume was already 0, so this shows that a NaN is not stored, and the log tells that it
    // was refused.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(logs.count_containing("not a number"), 1);
}

} // namespace

TEST_F(AudioFixture, TheBackEndSeesLiveSourcesRestartsAndOneShotsInOrder) {
    AudioSource& a = source("a");
    AudioSource& b = source("b");
    auto clip = AudioClip::make("hose", 1.0f);
    // Held by reference, so the later search sees the list change when b is deactivated; a copy
    // would still contain b.
    const auto& live = AudioSource::live_sources();
    EXPECT_NE(std::find(live.begin(), live.end(), &a), live.end());
    b.game_object().set_active(false);
    EXPECT_EQ(std::find(live.begin(), live.end(), &b), live.end());
    EXPECT_NE(a.id(), b.id());

    a.clip = clip;
    a.play();
    a.play(); // a restart, which the back end tells from carrying on
    // Counts starts rather than clips playing, which is how a second play during the first can be
    // noticed.
    EXPECT_EQ(a.play_count(), 2u);

    for (std::size_t i = 0; i < AudioSource::kOneShotLimit + 3; ++i)
        a.play_one_shot(clip, 0.5f);
    ASSERT_EQ(a.one_shots().size(), AudioSource::kOneShotLimit);
    // Starts at 1 to compare neighbours. Serials must rise strictly even after the list has
    // overflowed by three.
    for (std::size_t i = 1; i < a.one_shots().size(); ++i)
        EXPECT_GT(a.one_shots()[i].serial, a.one_shots()[i - 1].serial);
    EXPECT_FLOAT_EQ(a.one_shots().back().volume, 0.5f);

    rt.scene().destroy(a.game_object());
    rt.frame(kDt);
    for (AudioSource* s : AudioSource::live_sources())
        EXPECT_NE(s->name(), "a");
}

TEST_F(AudioFixture, InterfaceSoundsPlayOnWhileTheGameIsFrozen) {
    AudioSource& world = source("engine");
    AudioSource& music = source("music");
    // A source that is not spatial runs on real time, while the default spatial one follows the
    // time scale.
    music.spatial = false;
    for (AudioSource* s : {&world, &music}) {
        s->clip = AudioClip::make("loop", 4.0f);
        s->play();
    }
    rt.frame(kDt);
    const float world_at = world.time(), music_at = music.time();
    rt.set_time_scale(0.0f);
    rt.run_frames(8, kDt);
    EXPECT_FLOAT_EQ(world.time(), world_at);
    // Eight frames add 1.0 s. The clip is 4 s long, so the position does not reach its end.
    EXPECT_FLOAT_EQ(music.time(), music_at + 1.0f);
}

TEST(AudioClip, SoundDataIsClampedAndGivesTheLengthAndPeak) {
    // Five samples at a rate of 5 a second give a length of 1 s. The -2.0 is clamped to -1.0,
    // which makes the peak 1.0, and the NaN becomes silence.
    auto c = AudioClip::from_samples("x", {0.0f, 0.5f, -2.0f, std::nanf(""), 0.25f}, 5);
    EXPECT_TRUE(c->has_sound());
    EXPECT_FLOAT_EQ(c->length, 1.0f);
    EXPECT_FLOAT_EQ(c->peak, 1.0f);
    EXPECT_FLOAT_EQ(c->samples[2], -1.0f);
    EXPECT_FLOAT_EQ(c->samples[3], 0.0f);
    EXPECT_FALSE(AudioClip::from_samples("empty", {}, 44100)->has_sound());
    // A clip made from a name and a length can be timed but holds no samples.
    EXPECT_FALSE(AudioClip::make("named only", 2.0f)->has_sound());
}
