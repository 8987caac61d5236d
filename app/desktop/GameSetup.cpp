/*
 * Fills an AppSetup with callbacks, so that scenes, content, warm-up and window start when the
 * holder of the setup calls them.
 */
#include "app/desktop/GameSetup.h"

#include "app/desktop/DesktopApp.h"
#include "app/render/Warmup.h"
#include "app/runner/CommandLine.h"
#include "app/runner/Demo.h"
#include "app/runner/DriveHooks.h"
#include "app/runner/KitHooks.h"
#include "scenes/Content.h"
#include "scenes/Scenes.h"

namespace app::desktop {

AppSetup game_setup() {
    AppSetup setup;
    setup.register_scenes_for_run = [](engine::Runtime& rt, const CommandLine& cl) {
        scenes::register_all(rt, scenes::SceneOptions{cl.traffic, cl.promo});
    };
    setup.load_content = [] { scenes::content(); };
    setup.hooks = kit_game_hooks();
    // Adds to the hooks assigned just above, so it has to follow that assignment.
    add_drive_hooks(setup.hooks);
    setup.demo = run_demo;
    // A function pointer would lose the default argument; the lambda keeps it, so play starts in
    // scene 0.
    setup.window = [](HeadlessRunner& runner, const CommandLine& cl) { return run_window(runner, cl); };
    setup.offscreen = attach_offscreen;
    // The shader programs get ready while the content loads and the window opens.
    setup.before_drawing_run = [](const CommandLine&) { render::ProgramWarmup::start_early(); };
    setup.display_available = display_available;
    return setup;
}

} // namespace app::desktop
