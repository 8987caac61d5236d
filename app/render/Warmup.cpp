#include "app/render/Warmup.h"

#include "app/render/OffscreenContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace app::render {

namespace {

// Mesa reads its boolean switches as 1, true, yes or y, in any case.
bool switched_on(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return false;
    std::string s(v);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == "1" || s == "true" || s == "yes" || s == "y";
}

} // namespace

bool ProgramWarmup::shader_cache_on() {
    return !switched_on("MESA_SHADER_CACHE_DISABLE") && !switched_on("MESA_GLSL_CACHE_DISABLE");
}

std::unique_ptr<ProgramWarmup> ProgramWarmup::start(int level, int width, int height) {
    if (!shader_cache_on() || width <= 0 || height <= 0) return nullptr;
    return std::unique_ptr<ProgramWarmup>(new ProgramWarmup(level, width, height));
}

ProgramWarmup::ProgramWarmup(int level, int width, int height) : level_(level) {
    thread_ = std::thread([this, width, height] {
        std::string error;
        auto context = OffscreenContext::create(width, height, error, true);
        const char* name = context ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
        // Only the software rasteriser compiles slowly enough to be worth it, and only its cache is known
        // to serve a context of another kind (the window's).
        if (name && std::strstr(name, "llvmpipe")) {
            Renderer renderer;
            if (renderer.init(error, true)) {
                renderer.set_quality(level_);
                context->bind();
                renderer.warm_up(width, height, *progress_, stop_);
            }
        }
        progress_->finish();
    });
}

ProgramWarmup::~ProgramWarmup() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

} // namespace app::render
