// Drives the demo pilot frame by frame through the runner, so the game's log lines still reach stdout.
#include "app/runner/Demo.h"

#include "app/runner/BotInput.h"

#include "app/runner/DemoPilot.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/MissionPilot.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"

#include <cstdio>
#include <functional>
#include <iostream>

namespace app {

namespace {
// Plays the game unattended: each loop asks the runner for one frame at a time while a pilot
// component in the city scene makes the decisions, and the code here only watches the pilot's
// state and the game clock. The city level has to be loaded and advanced one frame before the
// pilot is added. When advance() returns false the run is over, which is a failure except once
// loop mode is taking calls. The timeline goes to standard error, stamped with game time.
constexpr double kDemoGameSeconds = 300.0;

using bot::press;

// Walks through the menu as a player would: a look at every vehicle of the showroom, back to the one owned,
// then the first level from the level list. False when the menu is missing or the level never loads.
bool pass_menu(HeadlessRunner& runner, const std::function<void(const std::string&)>& line) {
    engine::Runtime& rt = runner.runtime();
    rt.load_scene(0);
    // Half a second at the default frame time of 1/60 s before the first button is pressed.
    for (int i = 0; i < 30; ++i)
        if (!runner.advance()) return false;
    line("menu: showroom");
    if (!press("GarageButton")) return false;
    for (int i = 0; i < 5; ++i) { // all five vehicles, ending on the first again
        for (int f = 0; f < 30; ++f)
            if (!runner.advance()) return false;
        // The result is ignored here and for ShowroomPlay; only GarageButton and StartGame must be
        // found for the walk to go on.
        press("NextVehicle");
    }
    press("ShowroomPlay");
    if (!runner.advance()) return false;
    line("menu: start the first level");
    if (!press("StartGame")) return false;
    // Allows 30 s of game time from this moment, not from the start of the run. The level is not
    // loaded from here: the StartGame press has to bring it up.
    const double limit = rt.time().time + 30.0;
    while (rt.scene_build_index() != 1) {
        if (rt.time().time > limit || !runner.advance()) return false;
    }
    return true;
}
} // namespace

int run_demo(HeadlessRunner& runner, const DemoMode& mode) {
    if (mode.kind == DemoMode::Kind::Mission) return run_mission_demo(runner, mode.mission);
    const bool loop = mode.kind == DemoMode::Kind::Loop;
    engine::Runtime& rt = runner.runtime();
    auto line = [&](const std::string& text) {
        // The fixed width keeps the timeline in columns: 12.5 becomes "  12.50 s  ".
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%7.2f s  ", rt.time().time);
        std::cerr << "demo " << stamp << text << "\n" << std::flush;
    };
    if (!rt.has_scene(1)) {
        std::cerr << "siren-city: no city level to play\n";
        return 1;
    }
    if (!rt.has_scene(0) || !pass_menu(runner, line)) {
        line("the menu did not start the first level");
        return 1;
    }
    if (!runner.advance()) return 1;
    auto& pilot = rt.scene().create("DemoPilot").add_component<app::DemoPilot>();
    pilot.on_event = line;
    pilot.keep_going = loop;
    line(loop ? "city level loaded; taking calls until the time limit" : "city level loaded");
    while (!pilot.finished()) {
        if (loop) {
            // With keep_going set the pilot goes from Relight back to Cruise rather than to Done,
            // so this branch is how the loop normally ends. One paid job is enough for status 0.
            if (!runner.advance()) {
                line(std::to_string(pilot.jobs_paid()) + " jobs paid");
                return pilot.jobs_paid() > 0 ? 0 : 1;
            }
            continue;
        }
        // Compared with the runtime's clock, so time spent in the menu counts against the five
        // minutes as well.
        if (rt.time().time > kDemoGameSeconds || !runner.advance()) {
            // A job counts as paid before its site is relit, so the count tells which stage was
            // missed; the status is 1 either way.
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

// Skips the menu and loads the city level directly, then leaves the play to a MissionPilot.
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
    auto& pilot = rt.scene().create("MissionPilot").add_component<app::MissionPilot>();
    pilot.mission = mission;
    pilot.on_event = line;
    line("city level loaded; playing story mission " + std::to_string(mission));
    while (!pilot.finished()) {
        if (rt.time().time > kDemoGameSeconds || !runner.advance()) {
            line("time ran out before the mission was won");
            return 1;
        }
    }
    // A finished pilot may also have lost the mission, so finishing alone does not give status 0.
    if (!pilot.succeeded()) return 1;
    // Reads the score from the store, not from a live game object.
    line("done: score " + std::to_string(rt.store().get_int("GameScore")));
    return 0;
}

} // namespace app
