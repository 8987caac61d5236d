// The built game renders the city's sound into a file: the siren switch, the engine under the throttle and
// the stored sound switch, heard through --audio-out, the same bytes on every run.
#include "ChildProcess.h"
#include "WavProbe.h"

#include "engine/store/SqliteStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct CitySound : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("siren-citysound-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void store_int(const std::string& key, int v) {
        auto store = engine::SqliteStore::open(dir / "data" / "progress.sqlite");
        ASSERT_TRUE(store);
        store->set_int(key, v);
    }
    void store_float(const std::string& key, float v) {
        auto store = engine::SqliteStore::open(dir / "data" / "progress.sqlite");
        ASSERT_TRUE(store);
        store->set_float(key, v);
    }
    // Plays the script in the city and returns the rendered sound.
    wavprobe::Wav render(const std::string& script, const std::string& name) {
        std::ofstream(dir / "script.txt") << script;
        std::string wav = (dir / name).string();
        testproc::Child child({"--headless", "--data-dir", (dir / "data").string(), "--script",
                               (dir / "script.txt").string(), "--audio-out", wav});
        EXPECT_TRUE(child.started());
        EXPECT_EQ(child.finish(), 0) << child.err << child.out;
        return wavprobe::read(wav);
    }
};

// The garage closes at once; the siren goes on at about 2 s and off at about 5 s.
const char* kSirenScript = "scene 1\nframes 2\npress Car1\nwait 2\nkey H\nwait 3\nkey H\nwait 3\n";

double siren_strength(const wavprobe::Wav& w, const std::vector<float>& m, double from, double to) {
    return wavprobe::tone(m, w.rate, 440.0, w.at(from), w.at(to)) +
           wavprobe::tone(m, w.rate, 587.0, w.at(from), w.at(to));
}

TEST_F(CitySound, TheSirenSwitchFillsItsBandAndEmptiesItAgainTheSameWayEveryRun) {
    wavprobe::Wav w = render(kSirenScript, "a.wav");
    ASSERT_TRUE(w.ok());
    ASSERT_GT(w.seconds(), 7.5);
    auto m = wavprobe::mono(w);
    double before = siren_strength(w, m, 1.0, 2.0);
    double on = siren_strength(w, m, 3.0, 5.0);
    double after = siren_strength(w, m, 6.0, 7.8);
    EXPECT_GT(on, 5.0 * before) << before << " " << on;
    EXPECT_GT(on, 5.0 * after) << after << " " << on;
    EXPECT_LT(after, 3.0 * before + 1e-4) << before << " " << after; // back to the street's own sound
    wavprobe::Wav again = render(kSirenScript, "b.wav");
    EXPECT_TRUE(w.raw == again.raw);
}

TEST_F(CitySound, TheEngineNoteRisesWithSpeed) {
    store_int("MusicActive", 1); // keep the music out of the engine's band
    wavprobe::Wav w = render("scene 1\nframes 2\npress Car1\nwait 2\ndrive 1 0 0\nwait 6\n", "e.wav");
    ASSERT_TRUE(w.ok());
    auto m = wavprobe::mono(w);
    double idle = wavprobe::centroid(m, w.rate, 20.0, 400.0, 4.0, w.at(1.0), w.at(2.0));
    double fast = wavprobe::centroid(m, w.rate, 20.0, 400.0, 4.0, w.at(7.0), w.at(8.0));
    EXPECT_GT(fast, 1.3 * idle) << idle << " " << fast;
}

TEST_F(CitySound, TheVolumeSlidersScaleTheMixInProportion) {
    wavprobe::Wav full = render(kSirenScript, "full.wav");
    ASSERT_TRUE(full.ok());
    auto mf = wavprobe::mono(full);
    // The master slider at a half: the whole file at half the level.
    store_float("VolumeMaster", 0.5f);
    wavprobe::Wav half = render(kSirenScript, "half.wav");
    auto mh = wavprobe::mono(half);
    const double ratio =
        wavprobe::rms(mh, half.at(1.0), half.at(7.8)) / wavprobe::rms(mf, full.at(1.0), full.at(7.8));
    EXPECT_NEAR(ratio, 0.5, 0.03);
    // The siren slider at a quarter: the siren's band at a quarter, the street before it as loud as ever.
    store_float("VolumeMaster", 1.0f);
    store_float("VolumeSiren", 0.25f);
    wavprobe::Wav quiet = render(kSirenScript, "siren.wav");
    auto mq = wavprobe::mono(quiet);
    const double siren = siren_strength(quiet, mq, 3.0, 5.0) / siren_strength(full, mf, 3.0, 5.0);
    EXPECT_NEAR(siren, 0.25, 0.05);
    const double street =
        wavprobe::rms(mq, quiet.at(1.0), quiet.at(2.0)) / wavprobe::rms(mf, full.at(1.0), full.at(2.0));
    EXPECT_NEAR(street, 1.0, 0.03);
}

TEST_F(CitySound, StoredSoundOffGivesASilentFile) {
    store_int("AudioActive", 1);
    wavprobe::Wav w = render(kSirenScript, "s.wav");
    ASSERT_TRUE(w.ok());
    ASSERT_GT(w.seconds(), 7.5);
    int loudest = 0;
    for (std::int16_t s : w.raw)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_EQ(loudest, 0);
}

} // namespace
