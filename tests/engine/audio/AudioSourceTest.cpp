// Audio sources: how long a clip counts as playing, pausing, and the record of sound starts.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr float kDt = 0.125f; // exact in binary, so frame counts come out exact

struct AudioFixture : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        AudioListener::reset();
        AudioSource::clear_recent_sounds();
    }
    void TearDown() override { AudioListener::reset(); }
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
    const Case cases[] = {{1.0f, 1.0f, 8}, {1.0f, 2.0f, 4}, {0.5f, -1.0f, 4}, {0.0f, 1.0f, 8}};
    for (const Case& c : cases) {
        AudioSource& s = source("s");
        s.clip = AudioClip::make("siren", c.length);
        s.pitch = c.pitch;
        s.play();
        rt.run_frames(c.frames - 1, kDt);
        EXPECT_TRUE(s.is_playing()) << c.length << " s at pitch " << c.pitch;
        rt.frame(kDt);
        EXPECT_FALSE(s.is_playing()) << c.length << " s at pitch " << c.pitch;
        rt.scene().destroy(s.game_object());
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
    EXPECT_FLOAT_EQ(s.time(), 0.5f);

    s.pause();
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
    EXPECT_DOUBLE_EQ(shots[0].time, 0.5);
    EXPECT_FALSE(shots[0].muted);
    EXPECT_TRUE(shots[1].muted);

    LogCapture logs;
    cam.play_one_shot(nullptr);
    cam.clip.reset();
    cam.play();
    EXPECT_EQ(logs.count_containing("without a clip"), 2);
    EXPECT_EQ(AudioSource::recent_sounds().size(), 2u);

    for (std::size_t i = 0; i < AudioSource::kRecentLimit + 10; ++i)
        cam.play_one_shot(splash);
    EXPECT_EQ(AudioSource::recent_sounds().size(), AudioSource::kRecentLimit);
}

TEST_F(AudioFixture, ListenerVolumeStaysWithinZeroToOne) {
    AudioListener::set_volume(3.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::set_volume(-1.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    LogCapture logs;
    AudioListener::set_volume(std::nanf(""));
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(logs.count_containing("not a number"), 1);
}

} // namespace
