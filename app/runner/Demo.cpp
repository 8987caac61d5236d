// Drives the demo pilot frame by frame through the runner, so the game's log lines still reach stdout.
#include "app/runner/Demo.h"

#include "app/runner/HeadlessRunner.h"
#include "engine/core/Runtime.h"
#include "game/gameplay/GameManager.h"
#include "scenes/DemoPilot.h"
#include "scenes/MissionPilot.h"

#include <cstdio>
#include <iostream>

namespace app {

namespace {
constexpr double kDemoGameSeconds = 300.0;
}

int run_demo(HeadlessRunner& runner) {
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
    line("city level loaded");
    while (!pilot.finished()) {
        if (rt.time().time > kDemoGameSeconds || !runner.advance()) {
            line("time ran out before a job was paid");
            return 1;
        }
    }
    int total = 0;
    if (auto* gm = game::GameManager::Instance.get()) total = gm->total_diamond_collected;
    line("done: " + std::to_string(total) + " diamonds in total");
    return 0;
}

int run_mission_demo(HeadlessRunner& runner, int mission) {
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
    auto& pilot = rt.scene().create("MissionPilot").add_component<scenes::MissionPilot>();
    pilot.mission = mission;
    pilot.on_event = line;
    line("city level loaded; playing story mission " + std::to_string(mission));
    while (!pilot.finished()) {
        if (rt.time().time > kDemoGameSeconds || !runner.advance()) {
            line("time ran out before the mission was won");
            return 1;
        }
    }
    if (!pilot.succeeded()) return 1;
    line("done: score " + std::to_string(rt.store().get_int("GameScore")));
    return 0;
}

} // namespace app
