// The window's frame loop: events to frame input, one runtime frame, the world, the UI, swap. Also the
// offscreen twin of that drawing for headless runs.
#include "app/desktop/DesktopApp.h"

#include "app/desktop/InputMapper.h"
#include "app/desktop/UiDrawer.h"
#include "app/desktop/UiView.h"
#include "app/render/OffscreenContext.h"
#include "app/render/Renderer.h"
#include "app/render/Warmup.h"
#include "app/runner/CommandLine.h"
#include "app/runner/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/AtomicFile.h"
#include "engine/ui/Navigator.h"
#include "game/core/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "game/menu/PlayerSettings.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app::desktop {

namespace {

// Runs the game in an SDL window with an OpenGL 3.3 core context, or attaches the same drawing to
// a headless runner's screenshots. In the window, each pass drains the events into the input
// mapper, steps the runner with one FrameInput, passes the game's wishes for rumble, wakefulness
// and quality to the system, then draws world and UI and swaps. Offscreen, nothing is drawn until
// a screenshot is asked for. In both cases the renderer and UI drawer must be destroyed while
// their GL context still exists, which the scopes and the member order ensure.
constexpr const char* kSoftwareHint =
    "for software rendering start it as LIBGL_ALWAYS_SOFTWARE=1 siren-city (Mesa's llvmpipe)";

// The stored quality setting holds level + 1; nothing stored means the default level.
int stored_quality(engine::Runtime& rt) {
    // A stored 1 is level 0. The clamp catches values outside the range, so a stored 0 gives level
    // 0 as well.
    const int stored = rt.store().get_int(game::Prefs::kQualitySettings, render::kDefaultQuality + 1);
    return std::clamp(stored - 1, 0, render::kQualityLevels - 1);
}

// The time scale is part of the test so that losing the focus while the game is already frozen
// does not send another pause key.
bool driving(engine::Runtime& rt) {
    game::GameManager* gm = game::GameManager::Instance.get();
    return gm && gm->PlayerIsInCar && gm->Current_Player.get() && rt.time().time_scale > 0.0f;
}

// Writes the player's input as a headless script: runs of empty frames as "frames N", others as "input".
class Recorder {
  public:
    bool open(const std::string& path, const CommandLine& cl, int scene) {
        if (!file_.open(path)) return false;
        char dt[32];
        std::snprintf(dt, sizeof dt, "%.9g", static_cast<double>(cl.dt));
        file_.write(std::string("# Siren City input recording. Replay it with a fresh data folder:\n") +
                    "#   siren-city --headless --seed " + std::to_string(cl.seed) + " --dt " + dt +
                    " --data-dir DIR --script FILE\n" + "scene " + std::to_string(scene) + "\n");
        return !file_.failed();
    }
    bool is_open() const { return file_.is_open(); }
    const std::string& error() const { return file_.error(); }
    void frame(const FrameInput& in) {
        if (!file_.is_open()) return;
        if (in.empty()) {
            ++idle_;
            return;
        }
        flush_idle();
        file_.write(to_script_line(in) + "\n");
    }
    // Finishes the recording under its real name; false when any of it could not be written.
    bool close() {
        if (!file_.is_open()) return true;
        flush_idle();
        return file_.commit();
    }

  private:
    void flush_idle() {
        if (idle_ > 0) file_.write("frames " + std::to_string(idle_) + "\n");
        idle_ = 0;
    }
    engine::AtomicFile file_;
    std::uint64_t idle_ = 0;
};

std::filesystem::path screenshot_path() {
    std::filesystem::path dir = engine::app_services().paths().data_dir / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "siren-city-%Y%m%d-%H%M%S", &tm);
    std::filesystem::path p = dir / (std::string(stamp) + ".png");
    // A second picture within the same second gets "-2", then "-3", so none overwrites another. An
    // error from exists reads as false and ends the search.
    for (int i = 2; std::filesystem::exists(p, ec); ++i)
        p = dir / (std::string(stamp) + "-" + std::to_string(i) + ".png");
    return p;
}

// Reads the framebuffer as it stands, so it must run after the UI is drawn and before the swap,
// which leaves the back buffer undefined.
void save_screenshot(int width, int height) {
    engine::Picture pic = render::read_framebuffer(width, height);
    const std::string path = screenshot_path().string();
    std::string error;
    if (render::write_png(path, pic, &error))
        engine::log("screenshot saved: " + path);
    else
        engine::log("screenshot not saved: " + error);
}

// Frame times over the last half second, for the F3 overlay.
class FrameMeter {
  public:
    // Thirty frames that add up to 0.5 s show as 60 fps and 16.67 ms. The figures change only when
    // a half second is full and are 0 before the first.
    void add(double seconds) {
        sum_ += seconds;
        ++count_;
        if (sum_ >= 0.5) {
            fps_ = static_cast<double>(count_) / sum_;
            ms_ = sum_ * 1000.0 / static_cast<double>(count_);
            sum_ = 0.0;
            count_ = 0;
        }
    }
    double fps() const { return fps_; }
    double ms() const { return ms_; }

  private:
    double sum_ = 0.0, fps_ = 0.0, ms_ = 0.0;
    int count_ = 0;
};

// fmt may use up to two floating-point values, which is why counts are printed with %.0f. An
// unused second value is ignored, and text beyond 127 characters is cut.
std::string format(const char* fmt, double a, double b = 0.0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// Cleans up on every way out of run_window, including early returns. Each part is tested because
// the start may fail in between, and the context goes before its window.
struct SdlSession {
    bool ok = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ~SdlSession() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        // Video stays up for the process, with the GL library loaded below: tearing the driver down before
        // exit leaves allocations nobody can name, and a later window needs it again.
        if (ok) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }
};

} // namespace

bool display_available() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // A video driver named outright (offscreen, kmsdrm) is the player's own choice of where to draw.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

int run_window(HeadlessRunner& runner, const CommandLine& cl, const WindowHooks& hooks) {
    engine::Runtime& rt = runner.runtime();
    std::ostream& err = std::cerr;
    SdlSession sdl;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        err << "siren-city: cannot open a window: " << SDL_GetError() << "\n" << std::flush;
        return 2;
    }
    sdl.ok = true;
    // The GL library stays loaded for the rest of the process (SDL would unload it with the window).
    static const bool gl_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)gl_loaded;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The window the settings stored, unless the command line names one.
    engine::AppServices::DisplayMode display = game::PlayerSettings::stored_display(rt.store());
    if (cl.window) {
        display.width = cl.width;
        display.height = cl.height;
    }
    if (cl.fullscreen) display.fullscreen = true;
    if (cl.window && !cl.fullscreen) display.fullscreen = false;
    // The programs get ready in another thread while the window opens and the menu loads.
    int quality = stored_quality(rt);
    std::unique_ptr<render::ProgramWarmup> warmup;
    if (!display.fullscreen) warmup = render::ProgramWarmup::start(quality, display.width, display.height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (display.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window = SDL_CreateWindow("Siren City", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, display.width,
                                  display.height, flags);
    if (!sdl.window) {
        err << "siren-city: cannot open a window: " << SDL_GetError() << "\n" << std::flush;
        return 2;
    }
    sdl.gl = SDL_GL_CreateContext(sdl.window);
    if (!sdl.gl || epoxy_gl_version() < 33) {
        err << "siren-city: OpenGL 3.3 core is not available here ("
            << (sdl.gl ? "the driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                             std::to_string(epoxy_gl_version() % 10)
                       : std::string(SDL_GetError()))
            << "); " << kSoftwareHint << "\n"
            << std::flush;
        return 2;
    }
    SDL_GL_MakeCurrent(sdl.window, sdl.gl);
    SDL_GL_SetSwapInterval(display.vsync ? 1 : 0);
    if (!warmup) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl.window, &w, &h);
        warmup = render::ProgramWarmup::start(quality, w, h);
    }

    std::string error;
    {
        render::Renderer renderer;
        UiDrawer drawer;
        if (!renderer.init(error) || !drawer.init(error)) {
            err << "siren-city: " << error << "; " << kSoftwareHint << "\n" << std::flush;
            return 2;
        }

        Recorder recorder;
        const bool recording = !cl.record.empty();
        if (recording && !recorder.open(cl.record, cl, hooks.start_scene)) {
            err << "siren-city: cannot write the recording " << recorder.error() << "\n" << std::flush;
            return 2;
        }

        engine::AppServices& services = engine::app_services();
        services.set_headless(false);
        // The display's density, for the game's installed-apps bridge; some displays report none.
        float dpi = 0.0f;
        const int display_index = SDL_GetWindowDisplayIndex(sdl.window);
        if (display_index >= 0 && SDL_GetDisplayDPI(display_index, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f)
            services.set_screen_dpi(dpi);
        services.set_quality_level(quality);
        renderer.set_quality(quality);
        if (warmup) renderer.follow(warmup->progress(), warmup->level());
        int services_quality = services.quality_level();

        InputMapper input;
        input.open_controllers();
        bool overlay = false;
        bool fullscreen = display.fullscreen;
        FrameMeter meter;

        rt.load_scene(hooks.start_scene);
        // The first frame sees no input, in a replay too: it is the recording's "scene 0" line.
        bool running = runner.step_input({}, cl.dt);
        auto last = std::chrono::steady_clock::now();
        std::uint64_t frame = 1;

        while (running) {
            if (hooks.before_frame) hooks.before_frame(frame);
            int win_w = 0, win_h = 0;
            SDL_GetWindowSize(sdl.window, &win_w, &win_h);
            const UiView view = UiView::fit(win_w, win_h);
            engine::ui::set_screen(view.screen); // taps this frame land on the UI as this window shows it
            bool shot = false;
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) running = false;
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    input.handle(e, view);
                    // Leaving the window while driving pauses the game as the pause key does.
                    if (driving(rt)) {
                        const engine::Bindings& b = rt.bindings();
                        for (int slot = 0; slot <= engine::Bindings::kPadSlot; ++slot)
                            if (engine::Key k = b.key(engine::Action::Pause, slot);
                                k != engine::Key::Unknown) {
                                input.tap_key(k);
                                break;
                            }
                    }
                    continue;
                }
                input.handle(e, view);
            }
            if (!running) break;
            const engine::Bindings& keys = rt.bindings();
            for (engine::Key k : input.keys_pressed()) {
                if (keys.is_bound(engine::Action::FrameRate, k)) overlay = !overlay;
                if (keys.is_bound(engine::Action::Quality, k)) {
                    // For this run only: the settings panel is where the level is stored.
                    quality = (renderer.quality() + 1) % render::kQualityLevels;
                    renderer.set_quality(quality);
                    services.set_quality_level(quality);
                    services_quality = quality;
                    engine::log("quality: " + engine::AppServices::quality_names()[quality]);
                }
                if (keys.is_bound(engine::Action::Fullscreen, k)) {
                    fullscreen = !fullscreen;
                    SDL_SetWindowFullscreen(sdl.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                }
                if (keys.is_bound(engine::Action::Screenshot, k)) shot = true;
            }

            const auto now = std::chrono::steady_clock::now();
            const double real = std::chrono::duration<double>(now - last).count();
            last = now;
            meter.add(real);
            // A stall (a dragged window, a breakpoint) must not throw the vehicle across the city.
            const float dt = recording ? cl.dt : static_cast<float>(std::clamp(real, 0.0005, 0.1));

            FrameInput in = input.take_frame();
            rt.input().set_screen(win_w, win_h); // touches in the window's pixels
            const std::uint64_t before = runner.frames();
            running = runner.step_input(in, dt);
            if (runner.frames() > before) recorder.frame(in); // a frame the time limit refused never ran
            ++frame;

            if (auto shake = services.take_rumble(); shake.strength > 0.0f)
                input.rumble(shake.strength, shake.seconds);
            // The screen saver stays off while the game asks for the screen to stay awake.
            const bool awake = services.screen_kept_awake();
            const bool saver_on = SDL_IsScreenSaverEnabled() == SDL_TRUE;
            if (awake && saver_on) SDL_DisableScreenSaver();
            if (!awake && !saver_on) SDL_EnableScreenSaver();
            // The settings may ask for another window: size, fullscreen, vertical sync.
            if (auto mode = services.take_display_request()) {
                if (mode->fullscreen != fullscreen) {
                    fullscreen = mode->fullscreen;
                    SDL_SetWindowFullscreen(sdl.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                }
                if (!fullscreen) SDL_SetWindowSize(sdl.window, mode->width, mode->height);
                SDL_GL_SetSwapInterval(mode->vsync ? 1 : 0);
            }
            // The game may change the level through its settings panel.
            if (services.quality_level() != services_quality) {
                services_quality = services.quality_level();
                renderer.set_quality(services_quality);
            }

            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(sdl.window, &w, &h);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w, h);
            renderer.draw_world(rt, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w, h);
            PointerLook look;
            look.present = input.pointer_inside();
            look.point = input.pointer();
            look.pressed = input.pressed();
            look.focused = engine::ui::navigator().focused();
            std::vector<std::string> lines;
            if (overlay) {
                const render::RenderStats& st = renderer.stats();
                lines.push_back(format("%.0f fps  %.2f ms", meter.fps(), meter.ms()));
                lines.push_back("quality " + engine::AppServices::quality_names()[renderer.quality()]);
                lines.push_back(format("%.0f draws  %.0f shapes", st.draw_calls, st.instances));
                lines.push_back(format("%.0f particles  %.0f culled", st.particles, st.culled));
            }
            drawer.draw(rt, w, h, look, lines);
            if (shot) save_screenshot(w, h);
            SDL_GL_SwapWindow(sdl.window);
        }
        const bool recorded = recorder.close();
        input.close_controllers();
        if (hooks.at_end) hooks.at_end(rt);
        if (!recorded) {
            err << "siren-city: the recording could not be written: " << recorder.error() << "\n"
                << std::flush;
            return 2;
        }
    }
    return 0;
}

namespace {

struct Offscreen {
    std::unique_ptr<render::ProgramWarmup> warmup;
    std::unique_ptr<render::OffscreenContext> context;
    render::Renderer renderer;
    UiDrawer drawer;
    ~Offscreen() {
        if (context) context->make_current(); // GL objects go while their context is current
    }
};

} // namespace

std::shared_ptr<void> attach_offscreen(HeadlessRunner& runner, const CommandLine& cl, std::string& error) {
    auto off = std::make_shared<Offscreen>();
    engine::Runtime& rt = runner.runtime();
    off->warmup = render::ProgramWarmup::start(stored_quality(rt), cl.width, cl.height);
    off->context = render::OffscreenContext::create(cl.width, cl.height, error);
    if (!off->context) {
        error = "no offscreen OpenGL 3.3 core context (" + error + "); " + kSoftwareHint;
        return nullptr;
    }
    if (!off->renderer.init(error) || !off->drawer.init(error)) return nullptr;
    off->renderer.set_quality(stored_quality(rt));
    if (off->warmup) off->renderer.follow(off->warmup->progress(), off->warmup->level());
    // The renderer only reads the game, so drawing the current frame when a screenshot asks for it gives the
    // picture every-frame drawing would, without the cost of frames nobody looks at.
    Offscreen* o = off.get();
    runner.set_screenshot_hook([o, &rt](const std::string& path) -> std::string {
        o->context->make_current();
        o->context->bind();
        const int w = o->context->width(), h = o->context->height();
        o->renderer.draw_world(rt, w, h);
        o->context->bind();
        PointerLook look;
        look.focused = engine::ui::navigator().focused();
        o->drawer.draw(rt, w, h, look);
        std::string error;
        if (!render::write_png(path, o->context->read_pixels(), &error)) return "screenshot failed: " + error;
        engine::log("screenshot saved: " + path);
        return {};
    });
    return off;
}

} // namespace app::desktop
