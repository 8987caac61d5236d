// Wiring one headless run: the order matters, because the log must reach its sinks before the store opens.
#include "app/runner/App.h"

#include "app/audio/AudioBackend.h"
#include "app/runner/CommandLine.h"
#include "app/runner/HeadlessRunner.h"
#include "engine/core/Runtime.h"
#include "engine/data/DataFile.h"
#include "engine/data/DataRoot.h"
#include "engine/net/Await.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/store/SqliteStore.h"
#include "kit/AdNetwork.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

namespace app {

namespace {

// Puts the process-wide services back when the run ends, so in-process runs leave nothing behind.
struct ServicesScope {
    std::shared_ptr<engine::AppServices> previous;
    // set_app_services returns the services it replaces, and they are kept for the destructor.
    explicit ServicesScope(std::shared_ptr<engine::AppServices> s)
        : previous(engine::set_app_services(std::move(s))) {}
    ~ServicesScope() { engine::set_app_services(previous); }
};

// Points the process at --data-root for the run and back at the default after it.
struct DataRootScope {
    bool set;
    explicit DataRootScope(const std::string& root) : set(!root.empty()) {
        if (set) engine::data::set_data_root(root);
    }
    ~DataRootScope() {
        if (set) engine::data::set_data_root({});
    }
};

int run(const CommandLine& cl, const AppSetup& setup, std::istream& in, std::ostream& out,
        std::ostream& err) {
    std::ifstream script_file;
    if (cl.mode == CommandLine::Mode::Script && cl.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(cl.script, ec)) {
            err << "siren-city: the script " << cl.script << " is a folder, not a file\n" << std::flush;
            return 2;
        }
        script_file.open(cl.script);
        if (!script_file) {
            err << "siren-city: cannot read the script " << cl.script << "\n" << std::flush;
            return 2;
        }
    }
    if (setup.before_drawing_run && (cl.window || cl.render)) setup.before_drawing_run(cl);
    // The content first: a broken data file stops the game here, before any scene starts.
    DataRootScope data_root(cl.data_root);
    if (setup.load_content) {
        try {
            setup.load_content();
        } catch (const engine::data::DataError& e) {
            err << "siren-city: broken data: " << e.what() << "\n" << std::flush;
            return 2;
        }
    }
    if (cl.mode == CommandLine::Mode::Demo && !setup.demo) {
        err << "siren-city: this build has no demo yet\n" << std::flush;
        return 1;
    }

    engine::StorePaths paths = engine::StorePaths::resolve(cl.data_dir);
    // Taken before the runtime, which owns the store, and so released after it. Two games writing one save
    // would overwrite each other's progress: the second one stops here.
    engine::DataFolderLock lock(paths.data_dir);
    if (lock.state() == engine::DataFolderLock::State::taken) {
        err << "siren-city: the save in " << paths.data_dir.string()
            << " is in use by another running game; close it or give this run its own --data-dir\n"
            << std::flush;
        return 2;
    }
    if (lock.state() == engine::DataFolderLock::State::blocked) {
        err << "siren-city: " << lock.why() << "\n" << std::flush;
        return 2;
    }
    if (lock.state() == engine::DataFolderLock::State::none)
        err << "siren-city: running without the data folder's lock (" << lock.why() << ")\n" << std::flush;
    engine::Runtime rt(cl.seed);
    // The window never waits for the network; headless frames keep pace with it (see take_up_downloads).
    engine::take_up_downloads(rt, engine::downloader(), cl.window ? 0.0 : static_cast<double>(cl.dt));
    kit::ads::configure(cl.ads);
    // Headless scripts and runs read the log from the terminal; the window and the demo keep it in
    // siren-city.log unless the player asks for it with --verbose.
    const bool echo = cl.verbose || (!cl.window && cl.mode != CommandLine::Mode::Demo);
    HeadlessRunner runner(rt, setup.hooks, out, err, RunnerOptions{cl.dt, cl.max_seconds, echo});

    ServicesScope services(std::make_shared<engine::AppServices>(true, paths));
    runner.set_log_file(paths.data_dir / "siren-city.log");
    rt.set_store(engine::SqliteStore::open(paths.store_file()));
    if (setup.register_scenes_for_run)
        setup.register_scenes_for_run(rt, cl);
    else if (setup.register_scenes)
        setup.register_scenes(rt);

    // The window plays to the sound device (silent, with one log line, when there is none); headless runs are
    // silent, or rendered into the file asked for.
    audio::AudioBackend sound;
    if (cl.window && cl.audio_out.empty()) {
        if (!sound.open_device() && !echo)
            err << "siren-city: no sound device; the game runs silent\n" << std::flush;
    } else if (cl.audio_out.empty())
        sound.open_silent();
    else if (!sound.open_loopback(cl.audio_out)) {
        err << "siren-city: cannot render the sound into "
            << (sound.file_error().empty() ? cl.audio_out : sound.file_error()) << "\n"
            << std::flush;
        return 2;
    }
    runner.set_after_frame([&](float unscaled_dt) { sound.update(rt, unscaled_dt); });

    if (cl.window) {
        const int status = setup.window(runner, cl);
        if (!sound.close()) {
            err << "siren-city: cannot write the sound render " << sound.file_error() << "\n" << std::flush;
            return 2;
        }
        return status;
    }
    std::shared_ptr<void> offscreen;
    if (cl.render) {
        std::string error;
        if (setup.offscreen) offscreen = setup.offscreen(runner, cl, error);
        if (!offscreen) {
            err << "siren-city: " << (setup.offscreen ? error : "this build has no renderer") << "\n"
                << std::flush;
            return 2;
        }
    }

    int status = 1;
    switch (cl.mode) {
    case CommandLine::Mode::Script:
        status = runner.run_script(cl.script == "-" ? in : script_file);
        break;
    case CommandLine::Mode::Demo:
        status = setup.demo(runner, cl.demo);
        break;
    case CommandLine::Mode::Play:
        status = runner.run_scene(0);
        break;
    }
    // The sound render is finished only now; a file that could not be written fails the run.
    if (!sound.close()) {
        err << "siren-city: cannot write the sound render " << sound.file_error() << "\n" << std::flush;
        return 2;
    }
    return status;
}

} // namespace

int run_app(int argc, const char* const* argv, const AppSetup& setup, std::istream& in, std::ostream& out,
            std::ostream& err) {
    ParsedCommandLine parsed = parse_command_line(argc, argv);
    if (!parsed.ok()) {
        err << "siren-city: " << parsed.error << "\n" << usage() << std::flush;
        return 2;
    }
    if (parsed.line.help) {
        out << usage() << std::flush;
        return 0;
    }
    CommandLine cl = parsed.line;
    const bool asked_for_window = cl.window || cl.fullscreen || !cl.record.empty();
    if (!cl.headless && cl.mode == CommandLine::Mode::Play) {
        if (!setup.window) {
            err << "siren-city: this build has no desktop window yet; running headless\n" << std::flush;
            cl.window = false;
        } else if (asked_for_window && setup.display_available && !setup.display_available()) {
            // A window asked for by name with nowhere to show it would run unseen for ever.
            err << "siren-city: no display found (DISPLAY and WAYLAND_DISPLAY are unset); --window, "
                   "--fullscreen and --record need one\n"
                << std::flush;
            return 2;
        } else if (asked_for_window || (setup.display_available && setup.display_available())) {
            cl.window = true;
        } else {
            err << "siren-city: no display (DISPLAY and WAYLAND_DISPLAY are unset); running the headless "
                   "demo\n"
                << std::flush;
            if (setup.demo) cl.mode = CommandLine::Mode::Demo;
        }
    } else if (!cl.headless) {
        err << "siren-city: scripts and the demo run headless\n" << std::flush;
    }
    if (!cl.window) cl.record.clear();
    try {
        return run(cl, setup, in, out, err);
    } catch (const std::exception& e) {
        err << "siren-city: " << e.what() << "\n" << std::flush;
    } catch (...) {
        err << "siren-city: unexpected failure\n" << std::flush;
    }
    return 1;
}

} // namespace app
