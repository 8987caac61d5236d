// The 3D renderer of the desktop player: each frame it reads the runtime's looks (shapes, materials, lights,
// lens flares, the main camera, particle systems) and draws the world with OpenGL 3.3 core. It never changes
// game state. The UI model is drawn over its picture by the UI drawer.
#pragma once

#include <memory>
#include <string>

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
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current OpenGL 3.3 core context. False, with a message naming what is missing, when the
    // context cannot serve.
    bool init(std::string& error);
    void set_quality(int level);
    int quality() const;

    // Draws the world as the main camera sees it into the bound framebuffer of width × height pixels.
    void draw_world(engine::Runtime& rt, int width, int height);
    const RenderStats& stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace app::render
