// Drives the demo pilot frame by frame through the runner, so the game's log lines still reach stdout.
#include "app/runner/Demo.h"

#include "app/runner/HeadlessRunner.h"
#include "engine/core/Runtime.h"
#include "game/gameplay/GameManager.h"
#include "scenes/DemoPilot.h"

#include <cstdio>
#include <iostream>

namespace app {

namespace {
constexpr double kDemoGameSeconds = 300.0;
}

int run_demo(HeadlessRunner& runner, const DemoMode& mode) {
    const bool loop = mode.kind == DemoMode::Kind::Loop;
    engine::Runtime& rt = runner.runtime();
    auto line = [&](const std::string& text) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%7.2f s  ", rt.time().time);
        std::cerr << "demo " << stamp << text << "\n" << std::flush;
    };
    if (!rt.has_scene(1)) {
        std::cerr << "siren-city: no city level to play\n";
        return 1;
    }
    rt.load_scene(1);
    if (!runner.advance()) return 1;
    auto& pilot = rt.scene().create("DemoPilot").add_component<scenes::DemoPilot>();
    pilot.on_event = line;
    pilot.keep_going = loop;
    line(loop ? "city level loaded; taking calls until the time limit" : "city level loaded");
    while (!pilot.finished()) {
        if (loop) {
            if (!runner.advance()) {
                line(std::to_string(pilot.jobs_paid()) + " jobs paid");
                return pilot.jobs_paid() > 0 ? 0 : 1;
            }
            continue;
        }
        if (rt.time().time > kDemoGameSeconds || !runner.advance()) {
            line(pilot.jobs_paid() > 0 ? "time ran out before the site was relit"
                                       : "time ran out before a job was paid");
            return 1;
        }
    }
    int total = 0;
    if (auto* gm = game::GameManager::Instance.get()) total = gm->total_diamond_collected;
    line("done: " + std::to_string(total) + " diamonds in total");
    return 0;
}

} // namespace app
