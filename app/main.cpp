// Entry point of the siren-city executable: the game in a desktop window, or headless for tests and bots.
#include "app/desktop/GameSetup.h"
#include "app/render/Warmup.h"
#include "app/runner/App.h"

#include <iostream>

int main(int argc, char** argv) {
    const int status = app::run_app(argc, argv, app::desktop::game_setup(), std::cin, std::cout, std::cerr);
    app::render::ProgramWarmup::discard_early();
    return status;
}
