// The demo bot completes a paid job on the real city level for several seeds, driving all the way.
#include "app/runner/DemoPilot.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "game/gameplay/GameManager.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace engine;

namespace {

struct PilotRun {
    bool finished = false;
    double seconds = 0.0;
    std::vector<std::string> events;
    int diamonds = 0;
};

PilotRun run_pilot(std::uint64_t seed, double limit_seconds) {
    Runtime rt(seed);
    rt.set_store(std::make_shared<MemoryStore>());
    scenes::register_all(rt);
    rt.load_scene(1);
    PilotRun run;
    auto& pilot = rt.scene().create("DemoPilot").add_component<app::DemoPilot>();
    pilot.on_event = [&](const std::string& e) {
        run.events.push_back(e);
        if (std::getenv("SIREN_PILOT_TRACE")) std::cerr << rt.time().time << " " << e << "\n";
    };
    const float dt = 1.0f / 60.0f;
    bool trace = std::getenv("SIREN_PILOT_TRACE") != nullptr;
    while (rt.time().realtime_since_startup < limit_seconds && !pilot.finished()) {
        rt.frame(dt);
        auto* gm = game::GameManager::Instance.get();
        if (trace && gm && gm->Current_Player && rt.time().frame_count % 120 == 0) {
            Transform& t = *gm->Current_Player;
            std::cerr << "  t=" << rt.time().time << " pos " << to_string(t.position()) << " yaw "
                      << t.euler_angles().y << "\n";
        }
    }
    run.finished = pilot.finished();
    run.seconds = rt.time().time;
    if (auto* gm = game::GameManager::Instance.get()) run.diamonds = gm->total_diamond_collected;
    return run;
}

class DemoPilotSeeds : public ::testing::TestWithParam<int> {};

TEST_P(DemoPilotSeeds, CompletesAPaidJobWithinFiveMinutes) {
    PilotRun run = run_pilot(GetParam(), 300.0);
    std::string timeline;
    for (auto& e : run.events)
        timeline += e + "\n";
    ASSERT_TRUE(run.finished) << timeline;
    EXPECT_GE(run.diamonds, 100);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoPilotSeeds, ::testing::Range(1, 13));

} // namespace
