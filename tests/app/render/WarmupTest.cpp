// The programs' warm-up: the shared progress between the thread that warms and the renderer that draws (a
// step is waited for only while it is under way, else taken over and passed by), a renderer warming every
// step of a level offscreen, and the warm-up left out when Mesa's shader cache is off.
#include "app/render/Warmup.h"
#include "app/render/OffscreenContext.h"
#include "app/render/Renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace app::render;
using namespace std::chrono_literals;

namespace {

// Sets an environment variable for a test's length and puts the old value back.
struct EnvScope {
    std::string name;
    std::optional<std::string> old;
    EnvScope(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvScope() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

} // namespace

TEST(WarmupProgress, AStepNotYetReachedIsTakenByTheGameAndPassedOver) {
    WarmupProgress p;
    EXPECT_FALSE(p.wait_or_take(2, 10s)); // not reached: no wait, the game compiles it
    EXPECT_TRUE(p.begin(0));
    p.advance();
    EXPECT_TRUE(p.begin(1));
    p.advance();
    EXPECT_FALSE(p.begin(2)); // the game has it
    p.advance();
    EXPECT_EQ(p.done(), 3); // passing over a step counts it
    EXPECT_TRUE(p.begin(3));
}

TEST(WarmupProgress, TheStepUnderWayIsWaitedForAndAPassedOneIsReady) {
    WarmupProgress p;
    ASSERT_TRUE(p.begin(0));
    std::thread warm([&] {
        std::this_thread::sleep_for(30ms);
        p.advance();
    });
    EXPECT_TRUE(p.wait_or_take(0, 60s));
    warm.join();
    EXPECT_EQ(p.done(), 1);
    EXPECT_TRUE(p.wait_or_take(0, 0ms));
}

TEST(WarmupProgress, AStalledOrFinishedWarmUpIsNotWaitedForBeyondItsLimit) {
    WarmupProgress stalled;
    ASSERT_TRUE(stalled.begin(0));
    EXPECT_FALSE(stalled.wait_or_take(0, 5ms));

    WarmupProgress over;
    ASSERT_TRUE(over.begin(0));
    over.finish();
    EXPECT_TRUE(over.finished());
    EXPECT_FALSE(over.wait_or_take(0, 60s));
    EXPECT_FALSE(over.wait_or_take(7, 60s));
}

// Every level (with and without the sun's shadow, scaled or not) warms all its steps without a GL error;
// a step the game took is passed over and still counted, and a stop ends the warm-up before any step.
TEST(RendererWarmUp, WarmsEveryStepOfALevelOffscreen) {
    std::string error;
    auto ctx = OffscreenContext::create(64, 36, error);
    ASSERT_TRUE(ctx) << error;
    int steps = -1;
    for (int level : {0, kDefaultQuality, kQualityLevels - 1}) {
        SCOPED_TRACE(level);
        Renderer r;
        ASSERT_TRUE(r.init(error, true)) << error;
        r.set_quality(level);
        ctx->bind();
        WarmupProgress progress;
        const std::atomic<bool> go = false;
        if (level == kDefaultQuality) {
            EXPECT_FALSE(progress.wait_or_take(0, 0ms));
        }
        r.warm_up(64, 36, progress, go);
        EXPECT_TRUE(progress.finished());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        if (steps < 0) steps = progress.done();
        EXPECT_EQ(progress.done(), steps);
        EXPECT_GT(steps, 20);
    }
    Renderer r;
    ASSERT_TRUE(r.init(error, true)) << error;
    WarmupProgress progress;
    const std::atomic<bool> stop = true;
    r.warm_up(64, 36, progress, stop);
    EXPECT_TRUE(progress.finished());
    EXPECT_EQ(progress.done(), 0);
}

TEST(ProgramWarmup, IsLeftOutWhenMesasShaderCacheIsOff) {
    for (const char* off : {"true", "1", "YES"}) {
        EnvScope scope("MESA_SHADER_CACHE_DISABLE", off);
        EXPECT_FALSE(ProgramWarmup::shader_cache_on()) << off;
        EXPECT_EQ(ProgramWarmup::start(kDefaultQuality, 64, 36), nullptr) << off;
    }
    EnvScope cache("MESA_SHADER_CACHE_DISABLE", "false");
    EnvScope glsl("MESA_GLSL_CACHE_DISABLE", nullptr);
    EXPECT_TRUE(ProgramWarmup::shader_cache_on());
    EXPECT_EQ(ProgramWarmup::start(kDefaultQuality, 0, 36), nullptr); // no picture to warm for
}

// One begun early is handed over with the level the game read; stopping it mid-way does not hang.
TEST(ProgramWarmup, AnEarlyWarmUpIsHandedOverWithTheGamesLevel) {
    EnvScope cache("MESA_SHADER_CACHE_DISABLE", nullptr);
    EnvScope glsl("MESA_GLSL_CACHE_DISABLE", nullptr);
    ProgramWarmup::start_early();
    auto w = ProgramWarmup::start(kQualityLevels - 1, 64, 36);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->level(), kQualityLevels - 1);
    EXPECT_TRUE(w->progress());
    w.reset();
    ProgramWarmup::start_early();
    ProgramWarmup::discard_early();
    ProgramWarmup::discard_early(); // none left: nothing happens
}
