// The renderer's programs readied ahead of the game: a thread of its own, with an offscreen context of its
// own, draws each program the quality level uses once while the game starts and shows its menu. On Mesa's
// software rasteriser a program's first draw in a context compiles its machine code (30 to 140 ms for a lit
// variant, some 3 s for all of them); Mesa keeps that code in its shader cache, where the game's renderer
// (told to follow the warm-up) then finds it in a few milliseconds.
#pragma once

#include "app/render/Renderer.h"

#include <atomic>
#include <memory>
#include <thread>

namespace app::render {

class ProgramWarmup {
  public:
    // Starts warming the programs of quality level `level` for a picture of width × height. Null when that
    // cannot help: Mesa's shader cache is switched off (MESA_SHADER_CACHE_DISABLE), so nothing compiled in
    // another context reaches the game's.
    static std::unique_ptr<ProgramWarmup> start(int level, int width, int height);
    // Stops after the program under way and waits for the thread.
    ~ProgramWarmup();
    ProgramWarmup(const ProgramWarmup&) = delete;
    ProgramWarmup& operator=(const ProgramWarmup&) = delete;

    std::shared_ptr<WarmupProgress> progress() const { return progress_; }
    int level() const { return level_; }

    // Whether Mesa's shader cache is on, by its environment switches.
    static bool shader_cache_on();

  private:
    ProgramWarmup(int level, int width, int height);
    int level_;
    std::shared_ptr<WarmupProgress> progress_ = std::make_shared<WarmupProgress>();
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace app::render
