// How long a player waits for the menu: the time from starting the game to its first frame actually drawn
// (world and UI, GL work finished), in the window and offscreen, with Mesa's shader cache switched off (a new
// cache folder and MESA_SHADER_CACHE_DISABLE=true), with a new empty cache folder (a fresh machine) and with
// the cache a run before filled. Then the first minute of play from the menu with a new cache folder (or the
// cache off), every frame drawn offscreen: its worst frames, where they fell and whether they readied or
// first drew a shader program. Each run is a new process of this program, started with the cache settings
// of its case.
//
//   bench_first_frame [--runs N] [--size WxH] [--minute S] [--minute-cache-off]
//                     [--only window|offscreen|minute]
//
// The window cases need a display (for example Xvfb); without one they are left out with a line saying so.
// Software rendering (LIBGL_ALWAYS_SOFTWARE=1) with two rasteriser threads unless the environment says
// otherwise.
#include "app/desktop/DesktopApp.h"
#include "app/desktop/GameSetup.h"
#include "app/desktop/UiDrawer.h"
#include "app/render/OffscreenContext.h"
#include "app/render/Renderer.h"
#include "app/render/Warmup.h"
#include "app/runner/App.h"
#include "app/runner/CommandLine.h"
#include "app/runner/HeadlessRunner.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Navigator.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Offscreen drawing of every frame the runner runs, as the window draws them; the first frame's time since
// the process started, and each frame's time (game step and drawing) for the minute.
struct Drawn {
    std::unique_ptr<app::render::ProgramWarmup> warmup;
    std::unique_ptr<app::render::OffscreenContext> context;
    app::render::Renderer renderer;
    app::desktop::UiDrawer drawer;
    ~Drawn() {
        if (context) context->make_current();
    }
};

int child(const std::string& mode, long long t0, int width, int height, double minute, const fs::path& data) {
    // The game as siren-city starts it, with this program's own window and offscreen drawing.
    app::AppSetup setup = app::desktop::game_setup();
    std::vector<std::string> args = {"siren-city", "--promo", "off", "--data-dir", data.string()};
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    bool reported = false;
    if (mode == "window") {
        args.insert(args.end(), {"--window", size});
        setup.window = [&](app::HeadlessRunner& runner, const app::CommandLine& cl) {
            app::desktop::WindowHooks hooks;
            // Frame 2 begins once frame 1 is drawn and swapped.
            hooks.before_frame = [&](std::uint64_t frame) {
                if (frame != 2 || reported) return;
                glFinish();
                std::printf("ms %.1f\n", static_cast<double>(now_ns() - t0) * 1e-6);
                std::fflush(stdout);
                reported = true;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            };
            return app::desktop::run_window(runner, cl, hooks);
        };
    } else {
        args.insert(args.end(), {"--headless", "--render", "--size", size});
        if (mode == "minute") {
            char secs[32];
            std::snprintf(secs, sizeof secs, "%g", minute);
            args.insert(args.end(), {"--demo", "loop", "--max-seconds", secs});
        } else {
            args.insert(args.end(), {"--script", "-"});
        }
        std::shared_ptr<Drawn> keep;
        setup.offscreen = [&](app::HeadlessRunner& runner, const app::CommandLine& cl, std::string& error) {
            auto d = std::make_shared<Drawn>();
            // As the game's offscreen drawing does it (app::desktop::attach_offscreen).
            const int level = app::render::kDefaultQuality;
            d->warmup = app::render::ProgramWarmup::start(level, cl.width, cl.height);
            d->context = app::render::OffscreenContext::create(cl.width, cl.height, error);
            if (!d->context) return std::shared_ptr<void>();
            if (!d->renderer.init(error)) return std::shared_ptr<void>();
            if (!d->drawer.init(error)) return std::shared_ptr<void>();
            d->renderer.set_quality(level);
            if (d->warmup) d->renderer.follow(d->warmup->progress(), level);
            Drawn* o = d.get();
            engine::Runtime& rt = runner.runtime();
            auto last = std::make_shared<long long>(0);
            runner.set_frame_hook([o, &rt, &runner, &reported, t0, last, mode] {
                const long long drawing = now_ns();
                o->context->bind();
                const int w = o->context->width(), h = o->context->height();
                o->renderer.draw_world(rt, w, h);
                o->context->bind();
                app::desktop::PointerLook look;
                look.focused = engine::ui::navigator().focused();
                o->drawer.draw(rt, w, h, look);
                glFinish();
                const long long t = now_ns();
                if (!reported) {
                    std::printf("ms %.1f\n", static_cast<double>(t - t0) * 1e-6);
                    std::fflush(stdout);
                    reported = true;
                }
                if (mode == "minute" && *last) {
                    const app::render::RenderStats& s = o->renderer.stats();
                    std::printf("frame %.3f %.2f %.2f %d %d\n", runner.elapsed_seconds(),
                                static_cast<double>(t - *last) * 1e-6,
                                static_cast<double>(t - drawing) * 1e-6, s.programs_readied,
                                s.programs_first_used);
                }
                *last = t;
            });
            keep = d;
            return std::shared_ptr<void>(d);
        };
        std::istringstream script("scene 0\nframes 1\n");
        std::vector<const char*> argv;
        for (const auto& a : args)
            argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int rc = app::run_app(static_cast<int>(argv.size()), argv.data(), setup, script, out, err);
        app::render::ProgramWarmup::discard_early();
        if (rc != 0 && !(mode == "minute" && reported))
            std::fprintf(stderr, "exit %d: %s", rc, err.str().c_str());
        return reported ? 0 : 1;
    }
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::istringstream none;
    std::ostringstream out, err;
    app::run_app(static_cast<int>(argv.size()), argv.data(), setup, none, out, err);
    app::render::ProgramWarmup::discard_early();
    if (!reported) std::fprintf(stderr, "%s", err.str().c_str());
    return reported ? 0 : 1;
}

// The shader cache a run starts with: a new folder with Mesa's cache switched off, a new folder with the
// cache on (a fresh machine), or the folder a run before this one filled.
enum class Cache { Off, Fresh, Warm };
const char* name_of(Cache c) {
    return c == Cache::Off ? "cold (cache off)" : c == Cache::Fresh ? "cold (new cache)" : "warm";
}

struct Case {
    std::string mode;
    Cache cache;
};

// Runs one case in a new process; its output lines, empty when it failed.
std::vector<std::string> spawn(const Case& c, const fs::path& cache, const fs::path& work, int width,
                               int height, double minute) {
    static int n = 0;
    const fs::path data = work / ("data" + std::to_string(++n));
    fs::create_directories(data);
    int pipefd[2];
    if (pipe(pipefd) != 0) return {};
    const long long t0 = now_ns();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        unsetenv("MESA_SHADER_CACHE_DIR");
        unsetenv("MESA_GLSL_CACHE_DIR");
        if (c.cache == Cache::Off) {
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        } else {
            unsetenv("MESA_SHADER_CACHE_DISABLE");
            unsetenv("MESA_GLSL_CACHE_DISABLE");
        }
        const std::string t = std::to_string(t0), w = std::to_string(width), h = std::to_string(height),
                          m = std::to_string(minute);
        execl("/proc/self/exe", "bench_first_frame", "--child", c.mode.c_str(), t.c_str(), w.c_str(),
              h.c_str(), m.c_str(), data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipefd[1]);
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = read(pipefd[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(got));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

double first_ms(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (l.rfind("ms ", 0) == 0) return std::atof(l.c_str() + 3);
    return -1.0;
}

std::size_t files_in(const fs::path& dir) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], std::atoll(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atof(argv[6]),
                     argv[7]);
    int runs = 3, width = 1280, height = 720;
    double minute = 60.0;
    std::string only;
    Cache minute_cache = Cache::Fresh;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
        } else if (a == "--minute" && i + 1 < argc) {
            minute = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--minute-cache-off") {
            minute_cache = Cache::Off;
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_first_frame [--runs N] [--size WxH] [--minute S] [--minute-cache-off] "
                         "[--only window|offscreen|minute]\n");
            return 2;
        }
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    std::error_code ec;
    const fs::path work = fs::temp_directory_path() / ("siren-first-frame-" + std::to_string(getpid()));
    fs::create_directories(work, ec);
    std::printf("%dx%d, LIBGL_ALWAYS_SOFTWARE=%s, LP_NUM_THREADS=%s, median of %d\n", width, height,
                std::getenv("LIBGL_ALWAYS_SOFTWARE"), std::getenv("LP_NUM_THREADS"), runs);
    const bool display = app::desktop::display_available();
    for (const std::string mode : {"offscreen", "window"}) {
        if (!only.empty() && only != mode) continue;
        if (mode == "window" && !display) {
            std::printf("window: no display here (set DISPLAY, for example under Xvfb); left out\n");
            continue;
        }
        for (const Cache kind : {Cache::Off, Cache::Fresh, Cache::Warm}) {
            const fs::path cache = work / (mode + "-warm");
            fs::create_directories(cache, ec);
            // A warm cache is filled by one run nobody counts.
            if (kind == Cache::Warm) spawn({mode, kind}, cache, work, width, height, minute);
            std::vector<double> ms;
            for (int r = 0; r < runs; ++r) {
                const fs::path dir = kind == Cache::Warm
                                         ? cache
                                         : work / (mode + "-new-" + std::to_string(static_cast<int>(kind)) +
                                                   "-" + std::to_string(r));
                const double v = first_ms(spawn({mode, kind}, dir, work, width, height, minute));
                if (v >= 0.0) ms.push_back(v);
            }
            if (ms.empty()) {
                std::printf("first frame %s %s: failed\n", mode.c_str(), name_of(kind));
                continue;
            }
            std::vector<double> sorted = ms;
            std::sort(sorted.begin(), sorted.end());
            std::printf("first frame %s %s: %.0f ms (runs:", mode.c_str(), name_of(kind),
                        sorted[sorted.size() / 2]);
            for (double v : ms)
                std::printf(" %.0f", v);
            std::printf(")");
            if (kind == Cache::Warm) std::printf(", %zu files in the cache", files_in(cache));
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    if (only.empty() || only == "minute") {
        const auto lines = spawn({"minute", minute_cache}, work / "minute-new", work, width, height, minute);
        struct Frame {
            double ms, seconds;
            double drawing;          // of the ms, the drawing (the rest is the game's step)
            int readied, first_used; // programs readied ahead, and drawn unreadied
            bool operator<(const Frame& o) const { return ms < o.ms; }
        };
        std::vector<Frame> frames;
        for (const auto& l : lines) {
            Frame f{};
            if (std::sscanf(l.c_str(), "frame %lf %lf %lf %d %d", &f.seconds, &f.ms, &f.drawing, &f.readied,
                            &f.first_used) == 5)
                frames.push_back(f);
        }
        if (frames.empty()) {
            std::printf("first minute: failed\n");
        } else {
            std::sort(frames.rbegin(), frames.rend());
            std::vector<double> all;
            for (const auto& f : frames)
                all.push_back(f.ms);
            std::sort(all.begin(), all.end());
            const auto slow =
                std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.ms > 50.0; });
            const auto slow_programs = std::count_if(frames.begin(), frames.end(), [](const Frame& f) {
                return f.ms > 50.0 && (f.readied > 0 || f.first_used > 0);
            });
            std::printf(
                "first minute %s (demo, offscreen, %zu frames): p50 %.1f ms; over 50 ms: %zu (%zu of them "
                "readied or first drew a program); worst:",
                name_of(minute_cache), frames.size(), all[all.size() / 2], static_cast<std::size_t>(slow),
                static_cast<std::size_t>(slow_programs));
            // Each with when it fell, its drawing's share and the programs it readied ahead (r) and drew
            // unreadied (f).
            for (std::size_t i = 0; i < std::min<std::size_t>(frames.size(), 6); ++i) {
                const Frame& f = frames[i];
                std::printf(" %.0f (%.1f s, drawing %.0f", f.ms, f.seconds, f.drawing);
                if (f.readied > 0) std::printf(", %dr", f.readied);
                if (f.first_used > 0) std::printf(", %df", f.first_used);
                std::printf(")");
            }
            std::printf("\n");
        }
    }
    fs::remove_all(work, ec);
    return 0;
}
