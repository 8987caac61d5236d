// The 3D renderer of the desktop player: each frame it reads the runtime's looks (shapes, materials, lights,
// lens flares, the main camera, particle systems) and draws the world with OpenGL 3.3 core. It never changes
// game state. The UI model is drawn over its picture by the UI drawer.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace app::render {

// What a quality level changes. Levels count from 0; the stored "QualitySettings" value is level + 1.
struct QualityLevel {
    const char* name;     // the settings panel's name for it (AppServices::quality_names)
    float render_scale;   // the world is drawn at this share of the window's pixels, then scaled up
    int shadow_size;      // texels of the sun's shadow map side; 0: no shadows
    float particle_share; // share of each system's live particles drawn
    bool half_res_flames; // flames drawn at half the picture's resolution, then laid over it
};
constexpr int kQualityLevels = 6;
constexpr int kDefaultQuality = 3;
// Clamped to the levels that exist.
const QualityLevel& quality_level(int level);

struct RenderStats {
    int draw_calls = 0;
    int instances = 0;                       // shapes drawn
    int culled = 0;                          // shapes outside the view
    int particles = 0;                       // particle sprites drawn
    int shadow_size = 0;                     // side of the sun's shadow map used; 0: no shadow this frame
    int shadow_redrawn = 0;                  // texels of the sun's map drawn this frame (the rest was kept)
    int lamps = 0;                           // point and spot lights lighting the frame
    int scaled_width = 0, scaled_height = 0; // the size the world was drawn at before scaling up
    // Programs readied ahead of need this frame (drawn once in the state their batches use, so the driver
    // has their machine code), and those a batch drew unreadied: each can cost the frame tens of
    // milliseconds on the software rasteriser.
    int programs_readied = 0;
    int programs_first_used = 0;
    int programs_unready = 0; // of those this level's frames may draw here, not yet readied
};

// How far a warm-up of the programs in another thread has come, step by step through the warm-up order,
// and which steps the game's renderer took on itself. Shared by the thread that warms and the renderer that
// draws; safe from both.
class WarmupProgress {
  public:
    // The warm-up: starts step `step`, false when the game has taken it on (it is then passed over); a
    // step ends with advance(), and finish() ends the warm-up (all done, or given up).
    bool begin(int step);
    void advance();
    void finish();
    // The game, before drawing the program of `step` for the first time: waits (at most `limit`) when the
    // warm-up is at that step, else takes the step on unless the warm-up has passed it. True when the
    // warm-up readied it.
    bool wait_or_take(int step, std::chrono::milliseconds limit);
    int done() const; // steps passed
    bool finished() const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int done_ = 0;
    int current_ = -1;
    std::vector<char> taken_;
    bool finished_ = false;
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current OpenGL 3.3 core context. False, with a message naming what is missing, when the
    // context cannot serve. A renderer made only to warm up (see warm_up) logs nothing and leaves the
    // software rasteriser's threads where they are.
    bool init(std::string& error, bool for_warm_up = false);
    void set_quality(int level);
    int quality() const;

    // Draws the world as the main camera sees it into the bound framebuffer of width × height pixels.
    void draw_world(engine::Runtime& rt, int width, int height);
    const RenderStats& stats() const;

    // Draws once, into a picture of width × height, each program the current quality level's frames use, in
    // the state they draw it in and in the warm-up order (what the menu shows first), advancing `progress`
    // after each; `stop` ends it early. Mesa readies a program's machine code at its first draw in a state
    // and keeps it in its shader cache, where a renderer in another context (the game's) then finds it in
    // milliseconds instead of compiling it for tens. Needs a current context of its own.
    void warm_up(int width, int height, WarmupProgress& progress, const std::atomic<bool>& stop);
    // Follows a warm-up of quality level `level` running in another thread: before a program's first draw
    // here, waits for the warm-up when it is readying that program and else compiles it here (the warm-up
    // then passes it over), and readies the programs the warm-up has done one a frame ahead of need. Without
    // a warm-up every program is readied at its first use, and the ones not yet used one a frame.
    void follow(std::shared_ptr<WarmupProgress> progress, int level);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace app::render
