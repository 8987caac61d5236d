// The renderer's programs readied ahead of the game: a thread of its own, with an offscreen context of its
// own, draws each program the quality level uses once while the game starts and shows its menu. On Mesa's
// software rasteriser a program's first draw in a context compiles its machine code (30 to 140 ms for a lit
// variant, some 3 s for all of them); Mesa keeps that code in its shader cache, where the game's renderer
// (told to follow the warm-up) then finds it in a few milliseconds.
#pragma once

#include "app/render/Renderer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace app::render {

class ProgramWarmup {
  public:
    // Starts warming the programs of quality level `level` for a picture of width × height; or, when the
    // process began one with start_early, hands that one over with this level and size. Null when that
    // cannot help: Mesa's shader cache is switched off (MESA_SHADER_CACHE_DISABLE), so nothing compiled in
    // another context reaches the game's.
    static std::unique_ptr<ProgramWarmup> start(int level, int width, int height);
    // Begins a warm-up before the game knows the level and the picture (its store and window come later):
    // its thread readies its own context and renderer, then waits for start() to hand it over. One per
    // process; one not handed over stops when the process ends.
    static void start_early();
    // Stops an early warm-up nobody took over; for the end of main, before the driver goes away.
    static void discard_early();
    // Stops after the program under way and waits for the thread.
    ~ProgramWarmup();
    ProgramWarmup(const ProgramWarmup&) = delete;
    ProgramWarmup& operator=(const ProgramWarmup&) = delete;

    std::shared_ptr<WarmupProgress> progress() const { return progress_; }
    int level() const { return level_; }

    // Whether Mesa's shader cache is on, by its environment switches.
    static bool shader_cache_on();

  private:
    ProgramWarmup();
    // Sets what to warm; the thread starts on it once its renderer is ready.
    void configure(int level, int width, int height);
    std::mutex mutex_;
    std::condition_variable configured_;
    bool have_setting_ = false;
    int level_ = 0, width_ = 0, height_ = 0;
    std::shared_ptr<WarmupProgress> progress_ = std::make_shared<WarmupProgress>();
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace app::render
