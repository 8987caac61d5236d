// The game's sounds made in code: each is there, never silent, never at full scale, the same on every run,
// and the engine note climbs with speed and throttle.
#include "game/gameplay/SoundBank.h"
#include "game/effects/CitySound.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SoundBank, EveryClipIsSoundBelowFullScaleAndTheSameEachTime) {
    const game::SoundBank& bank = game::sound_bank();
    game::SoundBank again = game::SoundBank::make();
    auto clips = bank.all(), twins = again.all();
    ASSERT_EQ(clips.size(), 14u);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto& c = *clips[i];
        ASSERT_TRUE(c.has_sound()) << c.name;
        double sum = 0.0;
        float peak = 0.0f;
        for (float s : c.samples) {
            sum += double(s) * s;
            peak = std::max(peak, std::fabs(s));
        }
        double rms = std::sqrt(sum / c.samples.size());
        EXPECT_GT(rms, 0.02) << c.name;
        EXPECT_LE(peak, 0.9f) << c.name;
        EXPECT_FLOAT_EQ(c.peak, peak) << c.name;
        EXPECT_GT(c.length, 0.04f) << c.name;
        EXPECT_TRUE(c.samples == twins[i]->samples) << c.name;
    }
}

TEST(SoundBank, LoopsJoinWithoutAJump) {
    const game::SoundBank& bank = game::sound_bank();
    for (const auto& c :
         {bank.engine, bank.siren, bank.hose, bank.spatter, bank.crackle, bank.ring, bank.music}) {
        // The step from the last sample back to the first is no bigger than the clip's own steps.
        float jump = std::fabs(c->samples.front() - c->samples.back()), largest = 0.0f;
        for (std::size_t i = 1; i < c->samples.size(); ++i)
            largest = std::max(largest, std::fabs(c->samples[i] - c->samples[i - 1]));
        EXPECT_LE(jump, largest) << c->name;
    }
}

TEST(EngineSound, PitchClimbsWithSpeedAndThrottle) {
    float last = 0.0f;
    for (float kmh : {0.0f, 10.0f, 30.0f, 60.0f, 90.0f, 130.0f}) {
        float p = game::EngineSound::pitch_for(kmh, 0.0f);
        EXPECT_GT(p, last) << kmh;
        last = p;
    }
    EXPECT_NEAR(game::EngineSound::pitch_for(0.0f, 0.0f), 0.7f, 1e-6f); // idles standing
    EXPECT_GT(game::EngineSound::pitch_for(50.0f, 1.0f), game::EngineSound::pitch_for(50.0f, 0.0f));
}
