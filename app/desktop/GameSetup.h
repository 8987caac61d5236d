// The game as siren-city starts it: its scenes and content, the kit's and the drive's hooks, the demo, the
// desktop window and offscreen drawing, and the shader programs' warm-up begun before the content loads.
// Whoever starts the game this way ends with ProgramWarmup::discard_early() once run_app returns.
#pragma once

#include "app/runner/App.h"

namespace app::desktop {

AppSetup game_setup();

} // namespace app::desktop
