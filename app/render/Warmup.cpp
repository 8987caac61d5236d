/*
 * Runs a renderer on a background thread so that its programs are compiled before they are needed.
 * The thread prepares context and renderer, then sleeps until configure() supplies level and size
 * or the destructor asks it to stop. An early instance waits in g_early, and start() either takes
 * it or creates a new one, so both routes end in the same configure() call.
 */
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

// The one begun at the program's start, until the game takes it over.
std::mutex g_early_mutex;
std::unique_ptr<ProgramWarmup> g_early;

} // namespace

bool ProgramWarmup::shader_cache_on() {
    // Either switch alone turns the cache off; an unset variable counts as not switched on.
    return !switched_on("MESA_SHADER_CACHE_DISABLE") && !switched_on("MESA_GLSL_CACHE_DISABLE");
}

void ProgramWarmup::start_early() {
    if (!shader_cache_on()) return;
    std::lock_guard lock(g_early_mutex);
    if (!g_early) g_early.reset(new ProgramWarmup());
}

void ProgramWarmup::discard_early() {
    std::unique_ptr<ProgramWarmup> w;
    // Locked after w is declared, so the mutex is released before w's destructor joins the thread.
    std::lock_guard lock(g_early_mutex);
    w = std::move(g_early);
}

std::unique_ptr<ProgramWarmup> ProgramWarmup::start(int level, int width, int height) {
    if (!shader_cache_on() || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<ProgramWarmup> w;
    {
        std::lock_guard lock(g_early_mutex);
        w = std::move(g_early);
    }
    if (!w) w.reset(new ProgramWarmup());
    w->configure(level, width, height);
    return w;
}

ProgramWarmup::ProgramWarmup() {
    // Started in the constructor's body, when all members the thread uses already exist.
    thread_ = std::thread([this] {
        std::string error;
        auto context = OffscreenContext::create(16, 16, error, true);
        const char* name = context ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
        // Only the software rasteriser compiles slowly enough to be worth it, and only its cache is known
        // to serve a context of another kind (the window's).
        if (name && std::strstr(name, "llvmpipe")) {
            // Declared after the context, so it is destroyed while the context still exists.
            Renderer renderer;
            if (renderer.init(error, true)) {
                int level = 0, width = 0, height = 0;
                {
                    std::unique_lock lock(mutex_);
                    // The condition also covers a configure() that came before this wait, and
                    // spurious wake-ups.
                    configured_.wait(lock, [&] { return have_setting_ || stop_.load(); });
                    level = level_;
                    width = width_;
                    height = height_;
                }
                // A stop can end the wait with level and size still unset.
                if (!stop_.load()) {
                    renderer.set_quality(level);
                    context->resize(width, height);
                    context->bind();
                    renderer.warm_up(width, height, *progress_, stop_);
                }
            }
        }
        // Also reached when the context, the driver check or init fails, so progress does not stay
        // open.
        progress_->finish();
    });
}

void ProgramWarmup::configure(int level, int width, int height) {
    {
        std::lock_guard lock(mutex_);
        level_ = level;
        width_ = width;
        height_ = height;
        have_setting_ = true;
    }
    configured_.notify_all();
}

ProgramWarmup::~ProgramWarmup() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex although atomic: otherwise it could fall between the thread's check
        // and its sleep, the notification would be lost and join() would hang.
        stop_ = true;
    }
    configured_.notify_all();
    if (thread_.joinable()) thread_.join();
}

} // namespace app::render
