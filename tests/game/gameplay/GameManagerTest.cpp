// The gameplay scene controller: start-up counters, traffic for the selected map, the back key, the panels,
// respawn and the store links.
#include "LevelFixture.h"

#include "game/core/StorePages.h"
#include "game/gameplay/GameplaySignals.h"

#include <tuple>

using namespace test_level;
using engine::Vec3;

namespace {

using GameManagerTest = LevelFixture;

// Compares component by component with an absolute tolerance. The checks are EXPECT, so a mismatch
// in x still lets y and z report theirs.
void expect_near(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The store belongs to the fixture and outlives a scene load, so the second load() finds the count
// of 1 left by the first and raises it to 2. The tutorial panel is built inactive, which means the
// controller itself must have switched it on.
TEST_F(GameManagerTest, TutorialShowsOnlyOnTheFirstGameplayStart) {
    load();
    EXPECT_EQ(store->get_int("gamePlayCounts"), 1);
    EXPECT_EQ(L.gm->Game_play_count, 1);
    EXPECT_TRUE(L.tutorial->active_self());
    EXPECT_TRUE(store->has_key("Mission_Completed_Counter"));
    // The default of -1 tells a counter stored as 0 from one that was never written.
    EXPECT_EQ(store->get_int("Mission_Completed_Counter", -1), 0);
    EXPECT_TRUE(engine::app_services().screen_kept_awake());

    load();
    EXPECT_EQ(store->get_int("gamePlayCounts"), 2);
    EXPECT_EQ(L.gm->Game_play_count, 2);
    EXPECT_FALSE(L.tutorial->active_self());
}

// Both values go into the store before load(), because the single frame that load() runs is all
// the controller gets to pick them up and fill the counter text.
TEST_F(GameManagerTest, FirstFrameLoadsDiamondsAndFailedJobCounter) {
    store->set_int("total_diamond_collected", 340);
    store->set_int("Mission_Completed_Counter", 3);
    load();
    EXPECT_EQ(L.gm->total_diamond_collected, 340);
    EXPECT_EQ(L.cash->text, "340");
    EXPECT_EQ(L.gm->Mission_Completed_Counter, 3);
}

TEST_F(GameManagerTest, InstanceKeepsTheFirstControllerUntilItsSceneGoes) {
    load();
    game::GameManager* first = L.gm;
    EXPECT_EQ(game::GameManager::Instance.get(), first);
    load(); // the old scene is gone, so the new controller takes over
    // The new controller is not compared with `first`: that pointer dangles after the reload, and
    // the new object could even sit at the same address. build() refills L, so L.gm is the one to
    // match.
    EXPECT_NE(L.gm, nullptr);
    EXPECT_EQ(game::GameManager::Instance.get(), L.gm);
}

TEST_F(GameManagerTest, InvalidMapOrInactiveTrafficLogsAndSpawnsNothing) {
    struct Case {
        int id;
        bool traffic_active;
    };
    // With the default two maps the valid ids are 0 and 1. So 2 is just past the end, -1 is below
    // the range, and 0 is a valid id that fails only because the traffic object is inactive, with
    // the same message.
    for (Case c : {Case{2, true}, Case{-1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.id);
        options.selected_map = c.id;
        options.traffic_active = c.traffic_active;
        // One log capture serves all three loads, so it is emptied before each. A count of exactly
        // 1 after load() and three more frames also shows that the message is not repeated every
        // frame.
        log.clear();
        load();
        frames(3);
        EXPECT_EQ(log.count("Invalid selected map id! " + std::to_string(c.id) +
                            " is out of the range of total maps!"),
                  1);
        for (auto* m : L.maps)
            EXPECT_FALSE(m->active_self());
        EXPECT_EQ(L.prefab_calls, 0);
        EXPECT_EQ(L.traffic->ai_vehicle_count(), 0);
        EXPECT_EQ(L.traffic->monitored_transform(), nullptr);
    }
}

// load() has already run one frame, so the first sample holds 1 + 20 = 21 vehicles. The next frame
// adds 20 for 41, the third only the 9 missing from the target of 50, and the fourth none.
TEST_F(GameManagerTest, TrafficSpawnsTwentyOneRequestsThenTwentyAFrame) {
    options.selected_map = 1;
    load();
    EXPECT_TRUE(L.maps[1]->active_self());
    EXPECT_FALSE(L.maps[0]->active_self());
    EXPECT_EQ(L.traffic->active_map(), 1);
    EXPECT_EQ(L.traffic->monitored_transform(), &L.cars[0]->transform());
    EXPECT_EQ(rt.time().time_scale, 0.0f); // the garage froze time: the sequence goes on regardless
    std::vector<int> counts{L.traffic->ai_vehicle_count()};
    for (int i = 0; i < 3; ++i) {
        frames(1);
        counts.push_back(L.traffic->ai_vehicle_count());
    }
    EXPECT_EQ(counts, (std::vector<int>{21, 41, 50, 50}));
    // The prefab is called once per vehicle made, so 50 calls for 50 vehicles means that no spawn
    // went beyond the target.
    EXPECT_EQ(L.prefab_calls, 50);
}

// Each vehicle is destroyed as it is made, so the count never reaches the target of 50 and the
// requests go on past it: 21, then 20 more a frame up to 81. The prefab calls are counted because
// the vehicles leave nothing to count.
TEST_F(GameManagerTest, RequestsThatPlaceNothingKeepComingTwentyAFrame) {
    options.spawns_vanish = true;
    load();
    std::vector<int> calls{L.prefab_calls};
    for (int i = 0; i < 3; ++i) {
        frames(1);
        calls.push_back(L.prefab_calls);
    }
    EXPECT_EQ(calls, (std::vector<int>{21, 41, 61, 81}));
}

TEST_F(GameManagerTest, TargetAlreadyMetIssuesNoRequest) {
    struct Case {
        int target, prespawned;
    };
    // The cases are a target of zero, a target met exactly, and one exceeded with 6 vehicles
    // against 3. The fixture resets prefab_calls after placing its own vehicles, so any call
    // counted here comes from the controller.
    for (Case c : {Case{0, 0}, Case{5, 5}, Case{3, 6}}) {
        options.traffic_target = c.target;
        options.prespawned = c.prespawned;
        load();
        frames(2);
        EXPECT_EQ(L.prefab_calls, 0) << c.target;
        EXPECT_EQ(L.traffic->ai_vehicle_count(), c.prespawned);
    }
}

// Traffic lives around the vehicle the player drives, not around one left parked after a switch.
TEST_F(GameManagerTest, MonitoredTransformFollowsTheCurrentVehicleAfterEverySwitchAndRespawn) {
    // This is more than the dearest default price in the fixture's options, 900.
    store->set_int("total_diamond_collected", 1000);
    load();
    EXPECT_EQ(L.traffic->monitored_transform(), &L.cars[0]->transform());
    L.vm->Car2();
    frames(2);
    EXPECT_EQ(L.current_index(), 1);
    EXPECT_EQ(L.gm->PlayerTransform.get(), &L.cars[1]->transform());
    EXPECT_EQ(L.traffic->monitored_transform(), &L.cars[1]->transform());
    L.vm->Car1();
    // No frame runs between these calls and the check, so the traffic must already follow the
    // first vehicle when Respwan returns.
    L.gm->Respwan();
    EXPECT_EQ(L.traffic->monitored_transform(), &L.cars[0]->transform());

    // Without running traffic there is nothing to hand over.
    options.traffic_active = false;
    // Options are read only while the scene is built, so the change needs a new load to take
    // effect.
    load();
    L.vm->Car2();
    EXPECT_EQ(L.traffic->monitored_transform(), nullptr);
}

TEST_F(GameManagerTest, GarageOpensFrozenAndClosesRunning) {
    // The garage canvas is built inactive and the minimap and driving controls active, so each
    // state checked below is the opposite of what the fixture set up.
    load();
    EXPECT_TRUE(L.garage->active_self());
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    EXPECT_EQ(L.body(0)->drag(), 250.0f);
    EXPECT_FALSE(L.minimap->active_self());
    EXPECT_FALSE(L.drive_ui->active_self());
    EXPECT_EQ(banner_hides, 1);

    L.gm->GarageClose();
    EXPECT_FALSE(L.garage->active_self());
    EXPECT_FALSE(L.exit->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_EQ(L.body(0)->drag(), 0.0f);
    EXPECT_TRUE(L.minimap->active_self());
    EXPECT_TRUE(L.drive_ui->active_self());
    EXPECT_TRUE(L.walker->get_component<kit::Walker>()->enabled());
    EXPECT_EQ(banner_shows, 1);
}

TEST_F(GameManagerTest, BackKeyTwiceWhileDriving) {
    load();
    L.gm->GarageClose();
    frames(1);
    // press_back queues the tap and runs one frame, so the panel has to open within that same
    // frame.
    press_back();
    EXPECT_TRUE(L.exit->active_self());
    EXPECT_FALSE(L.minimap->active_self());
    EXPECT_FALSE(L.drive_ui->active_self());
    EXPECT_FALSE(L.garage->active_self());
    EXPECT_FALSE(L.walker->get_component<kit::Walker>()->enabled());
    EXPECT_EQ(rt.time().time_scale, 0.0f);

    // Camera and drag are put into the wrong state on purpose. Closing the panel must actively
    // restore them, as they would otherwise pass by never having changed.
    L.camera->set_active(false);
    L.body(0)->set_drag(250.0f);
    frames(1); // the tap's key-up frame
    press_back();
    EXPECT_FALSE(L.exit->active_self());
    EXPECT_TRUE(L.minimap->active_self());
    EXPECT_TRUE(L.drive_ui->active_self());
    EXPECT_TRUE(L.camera->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_EQ(L.body(0)->drag(), 0.0f);
    EXPECT_TRUE(L.walker->get_component<kit::Walker>()->enabled());
}

TEST_F(GameManagerTest, BackKeyTwiceWhileWalkingLeavesTheVehicleCameraOff) {
    load();
    L.gm->GarageClose();
    L.vm->GetInCAR(); // step out
    frames(1);
    ASSERT_TRUE(L.walker->active_in_hierarchy());
    // The camera is forced on so that finding it off at the end proves that closing the panel on
    // foot switches it off, the reverse of what happens while driving.
    L.camera->set_active(true);
    press_back();
    frames(1);
    press_back();
    EXPECT_FALSE(L.exit->active_self());
    EXPECT_FALSE(L.camera->active_self());
    EXPECT_FALSE(L.drive_ui->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
}

TEST_F(GameManagerTest, PausePanelFreezesAndResumes) {
    load();
    L.gm->GarageClose();
    L.gm->PauseActive();
    EXPECT_TRUE(L.pause->active_self());
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    L.gm->ResumeActive();
    EXPECT_FALSE(L.pause->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f);

    // Pausing again brings the time scale back to 0, so the 1 seen after the restart was set by
    // the restart.
    L.gm->PauseActive();
    L.gm->ReStartActive(); // the level and its panels are gone with it
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_EQ(rt.scene_build_index(), 0); // outside a frame the menu loads at once
}

TEST_F(GameManagerTest, RestartGarageShowsLoadingAndLoadsTheFirstLevel) {
    load();
    // The level is already scene 1, so the index alone would not reveal a reload. The start count
    // going from 1 to 2 does.
    L.gm->Restart_garage();
    EXPECT_EQ(rt.scene_build_index(), 1);
    EXPECT_EQ(store->get_int("gamePlayCounts"), 2); // a fresh gameplay start
}

TEST_F(GameManagerTest, ExitPanelKeepsTimeRunningAndNoGivesControlsBack) {
    load();
    L.gm->GarageClose();
    // Opening and closing the garage has already hidden and shown the banner, so the checks below
    // compare against these counts and not against zero.
    int hides = banner_hides, shows = banner_shows;
    L.gm->ClickExitButton();
    EXPECT_TRUE(L.exit->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_EQ(banner_hides, hides + 1);

    // Drag, controls and minimap are disturbed by hand because NO_Button has to set all three
    // right. Unlike the back key, the exit button leaves time running.
    L.body(0)->set_drag(250.0f);
    L.drive_ui->set_active(false);
    L.minimap->set_active(false);
    L.gm->NO_Button();
    EXPECT_FALSE(L.exit->active_self());
    EXPECT_TRUE(L.minimap->active_self());
    EXPECT_TRUE(L.drive_ui->active_self());
    EXPECT_EQ(L.body(0)->drag(), 0.0f);
    EXPECT_EQ(banner_shows, shows + 1);

    L.gm->Quit_Button();
    EXPECT_TRUE(engine::app_services().quit_requested());
}

TEST_F(GameManagerTest, RespawnPutsTheVehicleAtTheRespawnPointWithItsMotorRunning) {
    load();
    L.gm->GarageClose();
    auto* controller = L.cars[0]->get_component<kit::VehicleController>();
    // The motor is stopped and drag added first, so that the respawn has something to undo. The
    // position is checked without running a frame, before physics can move the vehicle.
    controller->kill_motor();
    L.body(0)->set_drag(10.0f);
    L.gm->Respwan();
    expect_near(L.cars[0]->transform().position(), L.respawn->position());
    EXPECT_NEAR(L.cars[0]->transform().euler_angles().y, 180.0f, 1e-2f);
    EXPECT_EQ(L.body(0)->drag(), 0.0f);
    EXPECT_TRUE(controller->motor_running());
}

TEST_F(GameManagerTest, SirenSoundButtonToggles) {
    load();
    // The same method starts and stops the sound. The clip loops and does not play on awake, so it
    // is silent before the first press and does not end by itself.
    L.gm->Start_police_sound();
    EXPECT_TRUE(L.siren->is_playing());
    L.gm->Start_police_sound();
    EXPECT_FALSE(L.siren->is_playing());
}

TEST_F(GameManagerTest, DirectionArrowFollowsTheSecondDispatcher) {
    load();
    frames(1);
    EXPECT_FALSE(L.arrow->active_self()); // no dispatcher: no arrow
    bool accepted = true;
    // The handler captures the local flag by reference and writes it into the signal's answer.
    // Changing the flag therefore changes the reply at the next frame, when the controller asks
    // again and the arrow follows.
    rt.scene().signal<game::SecondCallAccepted>().connect(
        [&](game::SecondCallAccepted& q) { q.accepted = accepted; });
    frames(1);
    EXPECT_TRUE(L.arrow->active_self());
    accepted = false;
    frames(1);
    EXPECT_FALSE(L.arrow->active_self());

    engine::GameObject& target = rt.scene().create("JobSite");
    // The target lies 10 units along +x from the arrow at the same height. Yaw 0 faces +z, so
    // pointing at it takes a yaw of 90 degrees.
    target.transform().set_position(L.arrow->transform().position() + Vec3(10.0f, 0.0f, 0.0f));
    L.gm->Direction_arrow_method(&target);
    EXPECT_NEAR(L.arrow->transform().euler_angles().y, 90.0f, 1e-2f);
    L.gm->Direction_arrow_method(nullptr); // nothing to point at: unchanged
    EXPECT_NEAR(L.arrow->transform().euler_angles().y, 90.0f, 1e-2f);
}

TEST_F(GameManagerTest, MiniMapPointsDisableChangesNothing) {
    load();
    L.gm->GarageClose();
    frames(1);
    // Gathers the panels, map target, time scale, drag and mission flag into one tuple, so a
    // single comparison covers them all. A new piece of state the call must leave alone belongs in
    // here.
    auto snapshot = [&] {
        std::vector<bool> on;
        for (auto* g : {L.minimap, &L.map_view->game_object(), L.drive_ui, L.garage, L.exit, L.arrow})
            on.push_back(g->active_self());
        return std::make_tuple(on, L.map_view->get_target(), rt.time().time_scale, L.body(0)->drag(),
                               L.gm->IsMissionIsActive);
    };
    // Taken once, before the loop, so the calls with true and with false are both held against the
    // untouched state and a change made by the first cannot hide in a new baseline.
    const auto before = snapshot();
    for (bool check : {true, false}) {
        L.gm->MiniMap_PointsDisable(check);
        frames(1);
        EXPECT_EQ(snapshot(), before) << check;
    }
}

TEST_F(GameManagerTest, StoreButtonsOpenTheStorePages) {
    load();
    // The opened addresses are compared as an ordered list, so these four calls must stay in the
    // order of the expected entries.
    L.gm->RateUs();
    L.gm->MoreGames();
    L.gm->Flying_Game_Ad();
    L.gm->Drift_Game_Ad();
    // The host comes from the game's own constant, so the test pins down only the path and query
    // of each page.
    const std::string host(game::StorePages::kStoreHost);
    EXPECT_EQ(engine::app_services().opened_urls(),
              (std::vector<std::string>{host + "/store/apps/details?id=com.Velbrook.SirenCity",
                                        host + "/store/apps/developer?id=Velbrook",
                                        host + "/store/apps/details?id=com.Velbrook.Aerowhim",
                                        host + "/store/apps/details?id=com.Velbrook.Tessaloop"}));
}

} // namespace
