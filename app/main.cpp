// Entry point of the siren-city executable: the game in a desktop window, or headless for tests and bots.
#include "app/desktop/DesktopApp.h"
#include "app/render/Warmup.h"
#include "app/runner/App.h"
#include "app/runner/CommandLine.h"
#include "app/runner/Demo.h"
#include "app/runner/DriveHooks.h"
#include "app/runner/KitHooks.h"
#include "scenes/Content.h"
#include "scenes/Scenes.h"

#include <iostream>

int main(int argc, char** argv) {
    app::AppSetup setup;
    setup.register_scenes_for_run = [](engine::Runtime& rt, const app::CommandLine& cl) {
        scenes::register_all(rt, scenes::SceneOptions{cl.traffic, cl.promo});
    };
    setup.load_content = [] { scenes::content(); };
    setup.hooks = app::kit_game_hooks();
    app::add_drive_hooks(setup.hooks);
    setup.demo = app::run_demo;
    setup.window = [](app::HeadlessRunner& runner, const app::CommandLine& cl) {
        return app::desktop::run_window(runner, cl);
    };
    setup.offscreen = app::desktop::attach_offscreen;
    // The shader programs get ready while the content loads and the window opens.
    setup.before_drawing_run = [](const app::CommandLine&) { app::render::ProgramWarmup::start_early(); };
    setup.display_available = app::desktop::display_available;
    const int status = app::run_app(argc, argv, setup, std::cin, std::cout, std::cerr);
    app::render::ProgramWarmup::discard_early();
    return status;
}
