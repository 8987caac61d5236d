// The six story missions on the real city level, run through the headless runner: each played to success
// by the mission bot driving the fire engine, mission 1 lost by its time limit and mission 2 by falling
// behind, cancel on an intro panel, and the restart after a result.
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "app/runner/LaneDriver.h"
#include "app/runner/MissionPilot.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/MissionArrowTarget.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/StoryBehaviours.h"
#include "kit/Minimap.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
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
    engine::Runtime rt{2};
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
    app::MissionPilot& pilot(int mission, bool idle_after_go = false) {
        auto& p = rt.scene().create("MissionPilot").add_component<app::MissionPilot>();
        p.mission = mission;
        p.idle_after_go = idle_after_go;
        p.on_event = [this](const std::string& e) {
            timeline += std::to_string(rt.time().time) + " " + e + "\n";
            if (std::getenv("SIREN_PILOT_TRACE")) std::cerr << rt.time().time << " " << e << "\n";
        };
        return p;
    }
    bool play(app::MissionPilot& p, double seconds) {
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
    auto* map = mm().miniMap->get_component<kit::Minimap>();
    ASSERT_NE(map, nullptr);
    auto& p = pilot(k);
    bool checked_map = false, checked_running = false;
    const double end = rt.time().time + 200.0;
    while (!p.finished() && rt.time().time < end && runner->advance()) {
        if (std::getenv("SIREN_PILOT_TRACE") && rt.time().frame_count % 60 == 0)
            std::cerr << "  t=" << rt.time().time << " " << engine::to_string(car().position()) << "\n";
        if (!checked_map && p.phase() == app::MissionPilot::Phase::Approach && rt.time().time > 3.0) {
            checked_map = true; // every start ring is on the minimap while driving freely
            for (auto& ring : mm().MissionPoints) {
                bool on_map = false;
                for (const Vec3& m : map->places)
                    on_map = on_map || glm::length(m - ring->transform().position()) < 0.01f;
                EXPECT_TRUE(on_map) << ring->name();
            }
        }
        if (checked_running || p.phase() != app::MissionPilot::Phase::Run) continue;
        run("wait 3");
        checked_running = true;
        SCOPED_TRACE("while mission " + std::to_string(k) + " runs");
        EXPECT_TRUE(shown(mm().MissionObjects[k - 1]));
        EXPECT_FALSE(shown(mm().MainParent_MissionPoints));
        // The HUD arrow guides to one of this mission's own goals.
        EXPECT_TRUE(shown(rt.find_any("Mission2DArrowPanel")));
        engine::Transform* goal = game::MissionArrowTarget::pick();
        ASSERT_NE(goal, nullptr);
        EXPECT_TRUE(goal->is_child_of(mm().MissionObjects[k - 1]->transform())) << goal->game_object().name();
        const Vec3 at = car().position();
        if (k == 2) {
            EXPECT_GT(mm().heliCopter->transform().position().y, 20.0f); // in the air, ahead
            EXPECT_TRUE(shown(mps().ChasePanel));
            EXPECT_GT(mm().HeliChase_SliderImage->fill_amount, 0.0f);
        }
        if (k == 5) { // the towed car and its rope ride behind the vehicle
            EXPECT_TRUE(car().child(0)->game_object().active_self());
            EXPECT_TRUE(shown(mm().Rope_Cars[0]));
            EXPECT_LT(glm::length(mm().Rope_Cars[0]->transform().position() - at), 12.0f);
        }
        if (k == 6) { // drums strapped on the vehicle, rain over it, the arrow above it
            EXPECT_TRUE(shown(mm().RainObject));
            EXPECT_TRUE(shown(mm().Directional_Arrow));
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(shown(mm().Mission6_drums[i])) << i;
                EXPECT_LT(glm::length(mm().Mission6_drums[i]->transform().position() - at), 6.0f) << i;
            }
            EXPECT_EQ(mps().Mission6DrumText->text, "Total Drums Fall: 0");
        }
    }
    ASSERT_TRUE(p.finished()) << timeline;
    EXPECT_TRUE(checked_map);
    EXPECT_TRUE(checked_running);
    EXPECT_TRUE(p.succeeded()) << timeline;
    EXPECT_EQ(store->get_int("GameScore"), 3500) << timeline;
    EXPECT_TRUE(shown(mps().Drovik_canVas)); // the continue button gave the controls back
    EXPECT_FALSE(shown(mps().Mission_completed_panel));
    EXPECT_TRUE(shown(mm().MainParent_MissionPoints));
    EXPECT_FALSE(game::GameManager::Instance->IsMissionIsActive);
    EXPECT_FALSE(shown(mm().MissionResetpointButton));    // hidden again by the result
    EXPECT_EQ(game::MissionArrowTarget::pick(), nullptr); // the mission is over: nowhere to guide to
    if (k == 5) {
        // The yard holds both of the tow job's finish triggers: one payment, and the run is over.
        EXPECT_FALSE(mm().MissionActive[4]);
        EXPECT_FALSE(car().child(0)->game_object().active_self());
        EXPECT_FALSE(shown(mm().Rope_Cars[0]));
    }
    if (k == 6) {
        EXPECT_FALSE(shown(mm().RainObject));
        EXPECT_FALSE(shown(mm().Mission6_drums[0]));
    }
    if (k == 4) {
        EXPECT_GE(mm().ArrestBar_Value, game::GetawayDriver::kArrestFull);
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, StoryMissionSuccess, ::testing::Range(1, 7));

// One run: mission 1 won, restarted from its complete panel (back at its restart point behind the ring, with
// its intro open again), then lost by standing still until the countdown runs out.
TEST_F(StoryRun, MissionOneWonRestartedThenLostByTime) {
    auto& first = pilot(1);
    first.finish_on_result = true;
    ASSERT_TRUE(play(first, 120.0)) << timeline;
    ASSERT_TRUE(first.succeeded()) << timeline;
    EXPECT_EQ(store->get_int("GameScore"), 3500);
    EXPECT_TRUE(shown(mps().Mission_completed_panel));
    const Vec3 restart = mm().RestartPoints[0]->transform().position();
    EXPECT_GT(glm::length(car().position() - restart), 50.0f);

    run("press Restart_Mission");
    expect_at(car().position(), restart, 0.3f);
    EXPECT_FALSE(shown(mps().Mission_completed_panel));
    EXPECT_TRUE(shown(mps().MisisonPanels[0])); // "Play again" opens the mission's intro at once
    // The restart pose lies behind the ring, clear of it.
    EXPECT_GT(glm::length(restart - mm().MissionPoints[0]->transform().position()), 10.0f);
    run("wait 0.5");
    EXPECT_TRUE(shown(mps().MisisonPanels[0]));
    expect_at(car().position(), restart, 5.0f);

    auto& second = pilot(1, true);
    ASSERT_TRUE(play(second, 60.0)) << timeline;
    EXPECT_EQ(second.phase(), app::MissionPilot::Phase::Failed) << timeline;
    EXPECT_EQ(mm().TimeTrailMission1Text->text, "Time Left:0");
    EXPECT_EQ(store->get_int("GameScore"), 3500);
    run("press MissionFail_Mathod");
    EXPECT_FALSE(shown(mps().MissionPanel_canVas));
    EXPECT_TRUE(shown(mps().Drovik_canVas));
}

// One run: mission 2 lost by falling behind the helicopter, restarted from the fail panel back at its start
// pose, then chased to the landing and won.
TEST_F(StoryRun, MissionTwoLostByFallingBehindThenRestartedAndWon) {
    auto& idle = pilot(2, true);
    ASSERT_TRUE(play(idle, 120.0)) << timeline;
    EXPECT_EQ(idle.phase(), app::MissionPilot::Phase::Failed) << timeline;
    EXPECT_NE(out.str().find("Mission Fail 1"), std::string::npos);
    EXPECT_GT(mm().distance_Cal, 250.0f);
    EXPECT_TRUE(shown(mm().start_Heli));
    EXPECT_EQ(store->get_int("GameScore"), 2500);

    run("press Restart_Mission");
    expect_at(car().position(), mm().RestartPoints[1]->transform().position(), 0.3f);
    EXPECT_FALSE(shown(mps().Mission_Fail_Panel));
    EXPECT_TRUE(shown(mps().MisisonPanels[1])); // "Try again" opens the intro at once
    run("wait 0.5");
    EXPECT_TRUE(shown(mps().MisisonPanels[1]));

    auto& chase = pilot(2);
    ASSERT_TRUE(play(chase, 150.0)) << timeline;
    EXPECT_TRUE(chase.succeeded()) << timeline;
    EXPECT_FALSE(shown(mm().start_Heli));
    EXPECT_EQ(store->get_int("GameScore"), 3500);
}

// Cancel on an intro panel gives the controls back: driving into the ring by script, then pressing cancel.
TEST_F(StoryRun, CancelOnAnIntroPanelGivesTheControlsBack) {
    run("press Car1");
    run("goto MissionTrigger_3 14");
    run("drive 0.6 0 0");
    run("wait 4");
    ASSERT_TRUE(shown(mps().MisisonPanels[2]));
    EXPECT_FALSE(shown(mps().Drovik_canVas));
    auto* body = car().game_object().get_component<engine::Rigidbody>();
    EXPECT_FLOAT_EQ(body->drag(), 10.0f);
    EXPECT_TRUE(game::GameManager::Instance->IsMissionIsActive);
    run("press Mission_cancel");
    EXPECT_FALSE(shown(mps().MisisonPanels[2]));
    EXPECT_TRUE(shown(mps().Drovik_canVas));
    EXPECT_FLOAT_EQ(body->drag(), 0.0f);
    EXPECT_FALSE(game::GameManager::Instance->IsMissionIsActive);
    EXPECT_TRUE(shown(mm().miniMap));
    run("drive 1 0 0");
    run("wait 0.5");
    EXPECT_GT(car().game_object().get_component<kit::VehicleController>()->speed_kmh(), 3.0f);
    EXPECT_FALSE(mm().MissionActive[2]);
}

// A van left standing in the lane of the checkpoint run: the bot waits behind it a moment, then drives round
// it and wins.
TEST_F(StoryRun, TheBotDrivesRoundAVanStandingOnTheRoute) {
    const auto& route = scenes::story_layout().mission(3).route;
    Vec3 along;
    const Vec3 at = scenes::point_along(route, 25.0f, &along); // on the first straight
    engine::GameObject& van = rt.scene().create("ParkedVan");
    van.transform().set_position(at + Vec3(0.0f, 1.4f, 0.0f));
    van.transform().set_euler_angles(Vec3(0.0f, engine::yaw_of(along), 0.0f));
    van.add_component<engine::Rigidbody>().set_kinematic(true);
    van.add_component<engine::BoxCollider>(Vec3(2.0f, 2.8f, 4.8f));
    auto& p = pilot(3);
    bool waited = false;
    const double end = rt.time().time + 200.0;
    while (!p.finished() && rt.time().time < end && runner->advance())
        if (p.phase() == app::MissionPilot::Phase::Run && glm::length(car().position() - at) < 14.0f &&
            car().game_object().get_component<kit::VehicleController>()->speed_kmh() < 1.0f)
            waited = true;
    EXPECT_TRUE(p.succeeded()) << timeline;
    EXPECT_TRUE(waited) << "the bot should stop behind the van first\n" << timeline;
}

// Traffic that queued behind the vehicle while the intro was read stands on the start pose, where GO puts the
// vehicle: it is taken away, and the vehicle stands on its wheels on the road, not on a car's roof.
TEST_F(StoryRun, GoPutsTheVehicleDownOnAStartPoseClearedOfTraffic) {
    run("press Car1");
    run("goto MissionTrigger_1 14");
    run("drive 0.6 0 0");
    run("wait 4");
    ASSERT_TRUE(shown(mps().MisisonPanels[0]));
    kit::RoadTraffic* traffic = game::GameManager::Instance->traffic_system.get();
    ASSERT_NE(traffic, nullptr);
    ASSERT_FALSE(traffic->vehicles().empty());
    const engine::Transform& pose = mm().RestartPoints[0]->transform();
    const Vec3 at = pose.position();
    const Vec3 along = pose.forward();
    // A car and a van in the lane at the pose and a few metres behind it; one farther back stays.
    const Vec3 spots[] = {at, at - along * 6.0f, at - along * 14.0f};
    std::vector<engine::Ref<kit::TrafficVehicle>> parked;
    for (const Vec3& spot : spots) {
        kit::TrafficVehicle& v = *traffic->vehicles()[parked.size()];
        const Vec3 heading = glm::normalize(Vec3(along.x, 0, along.z));
        const auto lane = app::LaneDriver::nearest_spot(traffic->graph, spot, &heading);
        ASSERT_GE(lane.lane, 0);
        v.place(lane.lane, lane.segment + 1, Vec3(spot.x, 0.0f, spot.z));
        parked.emplace_back(&v);
    }
    run("wait 0.2");
    run("press Misison1GO");
    run("wait 0.1");
    EXPECT_FALSE(parked[0]) << "a car left on the start pose";
    EXPECT_FALSE(parked[1]) << "a car left just behind the start pose";
    EXPECT_TRUE(parked[2]) << "traffic farther off is left alone";
    traffic->for_each_near(at, 10.0f, [&](kit::TrafficVehicle& v) {
        EXPECT_GT(glm::length(Vec3(v.position().x - at.x, 0, v.position().z - at.z)), 10.0f);
    });
    expect_at(car().position(), at, 1.0f);
    // The throttle the script still holds drives it off along the street, on its wheels on the road (the
    // body's centre 2 m up), not stuck on a roof.
    run("wait 2");
    EXPECT_GT(glm::dot(car().position() - at, along), 3.0f);
    EXPECT_GT(car().up().y, 0.99f);
    EXPECT_LT(car().position().y, 2.3f);
}

} // namespace
