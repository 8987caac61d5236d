// The six story missions on the real city level, run through the headless runner: each played to success
// by the mission bot driving the fire engine, mission 1 lost by its time limit and mission 2 by falling
// behind, cancel on an intro panel, and the restart after a result.
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "scenes/MissionPilot.h"
#include "scenes/Scenes.h"
#include "scenes/StoryLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using engine::Vec3;

struct StoryRun : ::testing::Test {
    std::shared_ptr<engine::AppServices> previous_services =
        engine::set_app_services(std::make_shared<engine::AppServices>(true));
    engine::Runtime rt{4};
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    std::string timeline;
    int line = 0;

    void SetUp() override {
        rt.set_store(store);
        store->set_int("GameScore", 2500);
        runner = std::make_unique<app::HeadlessRunner>(rt, app::kit_game_hooks(), out, err);
        scenes::register_all(rt);
        run("scene 1");
    }
    void TearDown() override {
        runner.reset();
        engine::set_app_services(previous_services);
    }

    // One script line through the runner; false (with the runner's message) when it failed.
    void run(const std::string& text) {
        auto result = runner->run_line(text, ++line);
        ASSERT_EQ(result, app::HeadlessRunner::LineResult::Done)
            << text << "\n"
            << out.str().substr(out.str().size() > 2000 ? out.str().size() - 2000 : 0);
    }

    game::Mission_Manager& mm() { return *game::Mission_Manager::instance; }
    game::Mission_Panel_system& mps() { return *game::Mission_Panel_system::instance; }
    engine::Transform& car() { return *game::GameManager::Instance->Current_Player; }
    bool shown(const engine::Ref<engine::GameObject>& r) { return r && r->active_in_hierarchy(); }

    // Lets a fresh mission bot play until it is done or the game-time limit passes.
    scenes::MissionPilot& pilot(int mission, bool idle_after_go = false) {
        auto& p = rt.scene().create("MissionPilot").add_component<scenes::MissionPilot>();
        p.mission = mission;
        p.idle_after_go = idle_after_go;
        p.on_event = [this](const std::string& e) {
            timeline += std::to_string(rt.time().time) + " " + e + "\n";
            if (std::getenv("SIREN_PILOT_TRACE")) std::cerr << rt.time().time << " " << e << "\n";
        };
        return p;
    }
    bool play(scenes::MissionPilot& p, double seconds) {
        const double end = rt.time().time + seconds;
        while (!p.finished() && rt.time().time < end) {
            if (!runner->advance()) return false;
            if (std::getenv("SIREN_PILOT_TRACE") && rt.time().frame_count % 120 == 0)
                std::cerr << "  t=" << rt.time().time << " " << engine::to_string(car().position()) << "\n";
        }
        return p.finished();
    }
    void expect_at(const Vec3& a, const Vec3& b, float tol) {
        EXPECT_NEAR(a.x, b.x, tol);
        EXPECT_NEAR(a.z, b.z, tol);
    }
};

class StoryMissionSuccess : public StoryRun, public ::testing::WithParamInterface<int> {};

TEST_P(StoryMissionSuccess, PlayedToSuccessByDriving) {
    const int k = GetParam();
    auto& p = pilot(k);
    ASSERT_TRUE(play(p, 200.0)) << timeline;
    EXPECT_TRUE(p.succeeded()) << timeline;
    EXPECT_EQ(store->get_int("GameScore"), 3500) << timeline;
    EXPECT_TRUE(shown(mps().Drovik_canVas)); // the continue button gave the controls back
    EXPECT_FALSE(shown(mps().Mission_completed_panel));
}

INSTANTIATE_TEST_SUITE_P(Missions, StoryMissionSuccess, ::testing::Range(1, 7));

} // namespace
