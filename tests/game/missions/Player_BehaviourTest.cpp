// Trigger handling on the player's vehicle: cash, start triggers, finish points, the pickup chain, the
// restart checkpoints and the arrest zone.
#include "StoryScene.h"

#include "engine/physics/PhysicsWorld.h"

using namespace story_test;

namespace {

using Player_BehaviourTest = StoryScene;

// The pickups are met by real movement. At 20 units a second, 60 frames cover 24 units and pass
// the pickup at 20, and the next 60 reach 48 and pass the one at 40.
TEST_F(Player_BehaviourTest, DrivingThroughCashPaysFiveHundredEach) {
    begin();
    // Two real pickups on the vehicle's way, found by the physics step.
    GameObject& a = trigger("Cash_1", "cash");
    GameObject& b = trigger("Cash_2", "cash");
    a.transform().set_position(Vec3(0.0f, 0.0f, 20.0f));
    b.transform().set_position(Vec3(0.0f, 0.0f, 40.0f));
    body->set_velocity(Vec3(0.0f, 0.0f, 20.0f));
    // With no stored value the cash counts from 100, which is why the first pickup gives 600 and
    // the second 1100.
    EXPECT_FALSE(store->has_key("Cash"));
    frames(60);
    EXPECT_FALSE(a.active_self());
    EXPECT_EQ(store->get_int("Cash"), 600);
    frames(60);
    EXPECT_FALSE(b.active_self());
    EXPECT_EQ(store->get_int("Cash"), 1100);
    EXPECT_GE(logs.count("cash"), 2); // the tag of what was entered
}

// The triggers share one routine, and mission 1 adds two things to it: it sets the time limit and
// writes its own log line.
TEST_F(Player_BehaviourTest, StartTriggersOpenTheirIntroAndHoldTheVehicle) {
    begin();
    struct Case {
        int k;
        bool sets_timer;
    };
    for (Case c : {Case{3, false}, Case{1, true}, Case{6, false}}) {
        SCOPED_TRACE(c.k);
        const int i = c.k - 1;
        // 12.5 is a marker that no trigger sets. It must survive the triggers of missions 3 and 6,
        // while mission 1 replaces it with 40.
        mm->TimeLeft = 12.5f;
        // The trigger before has changed all of these, so they are put back to the free-driving
        // state before each pass.
        drive_ui->set_active(true);
        minimap->set_active(true);
        gm->IsMissionIsActive = false;
        body->set_drag(0.0f);
        // Otherwise the line logged by mission 1 would still be found in the pass for mission 6.
        logs.clear();
        enter("MissionTrigger_" + std::to_string(c.k));
        EXPECT_FALSE(drive_ui->active_self());
        EXPECT_TRUE(canvas->active_self());
        EXPECT_TRUE(intros[i]->active_self());
        EXPECT_FLOAT_EQ(body->drag(), 10.0f);
        EXPECT_EQ(mm->n, i);
        EXPECT_EQ(mps->PanelIndex, i);
        EXPECT_TRUE(mm->MissionTriggerBool[i]);
        EXPECT_TRUE(gm->IsMissionIsActive);
        EXPECT_FLOAT_EQ(mm->TimeLeft, c.sets_timer ? 40.0f : 12.5f);
        EXPECT_EQ(logs.contains("Misison 1 Enter"), c.k == 1);
        EXPECT_TRUE(mm->MissionText[i]->is_playing());
        // An elapsed time of zero shows that the text starts from its beginning when the intro
        // opens.
        EXPECT_EQ(mm->MissionText[i]->elapsed(), 0.0f);
        EXPECT_FALSE(minimap->active_self());
        intros[i]->set_active(false);
    }
}

// player->check is the index of the one pickup that counts next. Entering it hides it, shows its
// successor and moves the index on, and entering another one changes nothing.
TEST_F(Player_BehaviourTest, PickupChainWalksInOrderAndFinishesAtFinalCheckPoint) {
    begin();
    go(3);
    enter(*chain[2]); // out of order: nothing happens
    EXPECT_EQ(player->check, 0);
    EXPECT_TRUE(chain[0]->active_self());
    EXPECT_FALSE(chain[2]->active_self());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        enter(*chain[i]);
        EXPECT_FALSE(chain[i]->active_self());
        EXPECT_TRUE(chain[i + 1]->active_self());
        EXPECT_EQ(player->check, i + 1);
    }
    EXPECT_FALSE(complete->active_self());
    // The last pickup is recognised by its name. It wins the mission for 1000, sets the index back
    // to 0 and shows the first pickup again, so the chain is ready for another run.
    enter(*chain[7]);
    EXPECT_EQ(player->check, 0);
    EXPECT_TRUE(complete->active_self());
    EXPECT_EQ(store->get_int("GameScore"), 1000);
    EXPECT_TRUE(chain[0]->active_self());
    EXPECT_FALSE(chain[7]->active_self());
}

TEST_F(Player_BehaviourTest, AChainWithoutItsFinalCheckPointStopsAtItsEnd) {
    begin();
    // With the name gone the last pickup is treated as an ordinary one. The index then moves to 8,
    // one past the last entry, where there is no successor to show.
    chain[7]->set_name("CheckPoint_8");
    for (int i = 0; i < 8; ++i)
        enter(*chain[i]);
    EXPECT_EQ(player->check, 8);
    EXPECT_EQ(logs.count_containing("without \"FinalCheckPoint\""), 1);
    for (GameObject* c : chain) // entering anything later reads nothing past the end
        enter(*c);
    EXPECT_EQ(player->check, 8);
    // Still 1 after all eight pickups were entered again, so the message belongs to reaching the
    // end and isn't repeated by later entries.
    EXPECT_EQ(logs.count_containing("without \"FinalCheckPoint\""), 1);
    EXPECT_FALSE(complete->active_self());
}

// The point is chosen by the checkpoint's name. Checkpoint 2 of mission 4 uses entry 2 of its
// list, not 1, and is also the only one of the four that stays on after being entered.
TEST_F(Player_BehaviourTest, CheckpointsSetTheRestartPoint) {
    begin();
    struct Case {
        const char* name;
        GameObject* point;
        bool stays;
    };
    for (Case c : {Case{"mission 4 check point 1", m4_resets[0], false},
                   Case{"mission 4 check point 2", m4_resets[2], true},
                   Case{"mission 5 check point 1", m5_resets[0], false},
                   Case{"mission 5 check point 2", m5_resets[1], false}}) {
        SCOPED_TRACE(c.name);
        GameObject& cp = trigger(c.name);
        enter(cp);
        EXPECT_EQ(mm->RestartPointInMission.get(), c.point);
        EXPECT_EQ(cp.active_self(), c.stays);
    }
}

// The bar grows with physics time at 50 a second, so 2 s inside the zone add 100.
TEST_F(Player_BehaviourTest, TwoSecondsInTheArrestZoneAddOneHundred) {
    begin();
    GameObject& zone = trigger("ArrestZone", "Mission4Gangstercollider");
    zone.get_component<engine::BoxCollider>()->set_size(Vec3(20.0f));
    zone.transform().set_position(Vec3(0.0f));
    // Waits until the bar has begun to fill, so that the steps needed to notice the entry aren't
    // counted. The limit of ten frames keeps the test from hanging if it never fills.
    for (int guard = 0; guard < 10 && mm->ArrestBar_Value == 0.0f; ++guard) // inside and filling
        frames(1);
    const float before = mm->ArrestBar_Value;
    const double t0 = rt.time().fixed_time;
    // Measured in fixed_time because the bar fills in the physics steps. The margin of 1e-4 keeps
    // rounding in the summed steps from adding one step too many.
    while (rt.time().fixed_time - t0 < 2.0 - 1e-4) // 2 s of physics steps
        frames(1);
    EXPECT_NEAR(mm->ArrestBar_Value - before, 100.0f, 1e-3f);
    GameObject& other = trigger("OtherZone");
    other.transform().set_position(Vec3(0.0f));
    // The untagged zone now covers the vehicle alone, so any further growth could only come from
    // it.
    zone.set_active(false);
    const float held = mm->ArrestBar_Value;
    frames(20);
    EXPECT_FLOAT_EQ(mm->ArrestBar_Value, held); // only the tagged zone fills the bar
}

// The stored vehicle number picks the rope car to hide: with 2 stored, entry 2 goes and entry 0
// stays.
TEST_F(Player_BehaviourTest, MissionFiveDeliveryUnhooksTheRopeCarAndPaysOnce) {
    begin();
    store->set_int("CurrentVehicle", 2);
    go(5);
    enter("Mission 5 Finish point");
    EXPECT_FALSE(ropes[2]->active_self());
    EXPECT_TRUE(ropes[0]->active_self());
    EXPECT_FALSE(car_first_child->active_self());
    EXPECT_TRUE(complete->active_self());
    EXPECT_EQ(store->get_int("GameScore"), 1000);
    // The second success trigger of the same run ends the run's flags but pays nothing more.
    enter("Mission_5_FinalPoint");
    EXPECT_FALSE(mm->MissionActive[4]);
    EXPECT_TRUE(mm->MissionComplete[4]);
    EXPECT_EQ(store->get_int("GameScore"), 1000);
}

// Nine is past the end of the rope cars. That skips only the unhooking, and the delivery still
// completes the mission and pays 1000.
TEST_F(Player_BehaviourTest, AStoredVehicleOutsideTheRopeCarsHidesNoneAndLogsOnce) {
    begin();
    store->set_int("CurrentVehicle", 9);
    go(5);
    enter("Mission 5 Finish point");
    for (GameObject* r : ropes)
        EXPECT_TRUE(r->active_self());
    EXPECT_EQ(logs.count("CurrentVehicle 9 has no rope car to unhook"), 1);
    EXPECT_TRUE(complete->active_self());
    EXPECT_EQ(store->get_int("GameScore"), 1000);
}

TEST_F(Player_BehaviourTest, FinishPointsEndTheirMission) {
    begin();
    struct Case {
        int mission;
        const char* name;
    };
    for (Case c : {Case{1, "Finsih_point_Mission_1"}, Case{4, "Mission_4_FinalPoint"},
                   Case{5, "Mission_5_FinalPoint"}}) {
        SCOPED_TRACE(c.name);
        const int i = c.mission - 1;
        go(c.mission);
        // The log is emptied for each case, so the line of mission 4 can't be found in the pass
        // for mission 5.
        logs.clear();
        enter(c.name);
        EXPECT_TRUE(mm->MissionComplete[i]);
        EXPECT_FALSE(mm->MissionActive[i]);
        EXPECT_FALSE(drive_ui->active_self());
        EXPECT_TRUE(complete->active_self());
        EXPECT_FLOAT_EQ(body->drag(), 10.0f); // slowed to 5, then held by the result
        EXPECT_EQ(logs.contains("testing mission 4 end"), c.mission == 4);
        // Closes the result before the next start. Each of the three runs pays 1000, which gives
        // the 3000 checked at the end.
        mps->MissionComplete();
    }
    EXPECT_EQ(store->get_int("GameScore"), 3000);
}

TEST_F(Player_BehaviourTest, MissionSixFinishTakesTheDrumsAndTheRainAway) {
    begin();
    go(6);
    // Proves that the drums were out during the run, so finding them off after the finish means
    // something.
    EXPECT_TRUE(drums[0]->active_self());
    enter("Finish_point_mission_6");
    EXPECT_FALSE(rain->active_self());
    EXPECT_FALSE(drive_ui->active_self());
    EXPECT_TRUE(complete->active_self());
    EXPECT_TRUE(canvas->active_self());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(drums[i]->active_self());
    EXPECT_FLOAT_EQ(body->drag(), 10.0f);
    EXPECT_EQ(store->get_int("GameScore"), 1000);
}

// Without the controllers a start trigger is logged and opens nothing, and a finish point has no
// run to end. Cash needs neither controller and still pays 500 on top of the 100 it counts from.
TEST_F(Player_BehaviourTest, WithoutMissionControllersOnlyCashCounts) {
    begin();
    game::Mission_Manager::instance = nullptr;
    game::Mission_Panel_system::instance = nullptr;
    enter("MissionTrigger_2");
    enter("Finsih_point_Mission_1");
    enter(trigger("Cash", "cash"));
    EXPECT_EQ(store->get_int("Cash"), 600);
    EXPECT_TRUE(logs.contains("MissionTrigger_2: no story missions in this scene"));
    EXPECT_FALSE(canvas->active_self());
}

} // namespace
