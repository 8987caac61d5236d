// An OpenGL 3.3 core context that needs no display (headless rendering, golden-image tests, the render
// benchmark), with a framebuffer of a given size, plus reading frames back and PNG files in and out.
#pragma once

#include "engine/image/Image.h"

#include <memory>
#include <string>

namespace app::render {

class OffscreenContext {
  public:
    // Tries EGL without a surface, then (unless surfaceless_only, as a helper thread asks: it needs no
    // display, and SDL's video belongs to the main thread) an EGL pbuffer, then SDL's offscreen video
    // driver. Null, with the reasons in `error`, when none gives a 3.3 core context. The context is current
    // on return and its framebuffer bound.
    static std::unique_ptr<OffscreenContext> create(int width, int height, std::string& error,
                                                    bool surfaceless_only = false);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool make_current();
    // Binds the framebuffer for drawing and reading, with the viewport over all of it.
    void bind();
    // New framebuffer size (contents undefined until drawn).
    void resize(int width, int height);
    int width() const;
    int height() const;
    unsigned framebuffer() const; // the GL name of the colour + depth framebuffer
    // "EGL surfaceless", "EGL pbuffer" or "SDL offscreen".
    const std::string& backend() const;
    // The framebuffer's pixels as RGBA, top row first.
    engine::Picture read_pixels();

  private:
    struct Impl;
    explicit OffscreenContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Reads w × h pixels at (0, 0) of the bound read framebuffer as RGBA, top row first.
engine::Picture read_framebuffer(int width, int height);

// PNG files: false (and a reason in `error`) when the image is invalid or the file cannot be written/read.
bool write_png(const std::string& path, const engine::Picture& image, std::string* error = nullptr);
bool read_png(const std::string& path, engine::Picture& image, std::string* error = nullptr);

} // namespace app::render
