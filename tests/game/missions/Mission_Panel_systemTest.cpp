// The mission panels: GO buttons, cancel, the three result buttons, the pause panel and the advert hook.
#include "StoryScene.h"

using namespace story_test;

namespace {

using Mission_Panel_systemTest = StoryScene;

// The first controller keeps the static instance and the newcomer destroys its own whole object,
// not just the component. Anything else placed on that object would go with it.
TEST_F(Mission_Panel_systemTest, SecondControllerRemovesItself) {
    begin();
    GameObject& other = obj("Mission_Panel_system_2");
    other.add_component<game::Mission_Panel_system>();
    engine::Ref<GameObject> second(&other);
    frames(1);
    EXPECT_FALSE(second); // the object went at the end of the frame
    EXPECT_EQ(game::Mission_Panel_system::instance.get(), mps);
}

// Runs all six missions in one scene, so panels opened by one round would still be open in the
// next. The flags, the time and chase panels and the group are therefore reset by hand, which lets
// each round see only its own mission's effect.
TEST_F(Mission_Panel_systemTest, EachGoButtonStartsItsMission) {
    begin();
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        mm->MissionActive.assign(6, false);
        go(k);
        const int i = k - 1;
        EXPECT_FALSE(canvas->active_self());
        EXPECT_TRUE(drive_ui->active_self());
        EXPECT_FALSE(intros[i]->active_self());
        EXPECT_FALSE(mm->MissionTriggerBool[i]);
        EXPECT_TRUE(mm->MissionActive[i]);
        EXPECT_FALSE(fuel->active_self());
        EXPECT_FALSE(points_parent->active_self());
        EXPECT_TRUE(objects_parent->active_self());
        EXPECT_TRUE(groups[i]->active_self());
        EXPECT_FLOAT_EQ(body->drag(), 0.0f);
        EXPECT_EQ(time_panel->active_self(), k == 1);
        if (k == 1) time_panel->set_active(false);
        EXPECT_EQ(chase_panel->active_self(), k == 2);
        if (k == 2) chase_panel->set_active(false);
        // This panel starts on and stays on through missions 1 and 2. Mission 3's button closes
        // it, and no later mission reopens it.
        EXPECT_EQ(m3_panel->active_self(), k < 3);
        EXPECT_EQ(m6_panel->active_self(), k == 6);
        groups[i]->set_active(false);
    }
    EXPECT_EQ(drum_text->text, "Total Drums Fall: 0");
    frames(50);
    EXPECT_EQ(drum_text->text, "Total Drums Fall: 0"); // nothing counts falls
}

// A GO button uses two indices. The trigger last entered, here 4, decides which intro closes and
// which active flag is set, while the button decides which mission is set up. Pressing mission 2's
// button on mission 4's panel therefore leaves two flags set but only group 1 switched on.
TEST_F(Mission_Panel_systemTest, GoFollowsPanelIndexForItsPanelAndFlagButRunsItsOwnMission) {
    begin();
    enter("MissionTrigger_4");
    mps->Misison2GO();
    EXPECT_FALSE(intros[3]->active_self());
    EXPECT_TRUE(mm->MissionActive[3]);
    EXPECT_TRUE(mm->MissionActive[1]); // Mission2 sets its own entry too
    EXPECT_TRUE(groups[1]->active_self());
    EXPECT_FALSE(groups[3]->active_self());
}

TEST_F(Mission_Panel_systemTest, CancelGivesTheControlsBackAndLeavesTheCanvasEmpty) {
    begin();
    enter("MissionTrigger_3");
    EXPECT_TRUE(gm->IsMissionIsActive);
    EXPECT_FALSE(drive_ui->active_self());
    EXPECT_FALSE(minimap->active_self());
    // Cleared first, so the check below proves that cancelling arms the trigger again and the
    // mission can be offered once more.
    mm->MissionTriggerBool[2] = false;
    mps->Mission_cancel();
    EXPECT_TRUE(drive_ui->active_self());
    EXPECT_FLOAT_EQ(body->drag(), 0.0f);
    EXPECT_TRUE(mm->MissionTriggerBool[2]);
    EXPECT_FALSE(gm->IsMissionIsActive);
    EXPECT_TRUE(minimap->active_self());
    EXPECT_FALSE(intros[2]->active_self());
    EXPECT_TRUE(canvas->active_self());
    EXPECT_FALSE(mm->MissionActive[2]);
}

// All three buttons undo the hold that the result put on the vehicle, with drag going from 10 back
// to 0. They differ in two panels: the complete buttons keep the canvas and close the speed panel,
// and the fail button does the reverse.
TEST_F(Mission_Panel_systemTest, ResultButtonsGiveTheControlsBack) {
    begin();
    struct Case {
        const char* button;
        bool win;
        bool canvas_after;
        bool speed_panel_after;
    };
    for (Case c :
         {Case{"MissionComplete", true, true, false}, Case{"MissionCompleteNOLOADINGAD", true, true, false},
          Case{"MissionFail_Mathod", false, false, true}}) {
        SCOPED_TRACE(c.button);
        // Switched on in each round, because the complete buttons turn it off and the fail case
        // has to find it still on.
        speed_panel->set_active(true);
        go(1);
        gm->IsMissionIsActive = true;
        mm->MissionResult(c.win);
        EXPECT_TRUE((c.win ? complete : fail)->active_self());
        EXPECT_FLOAT_EQ(body->drag(), 10.0f);
        // Copied into a std::string so that == compares the text; on two const char pointers it
        // would compare addresses.
        std::string b = c.button;
        if (b == "MissionComplete") mps->MissionComplete();
        if (b == "MissionCompleteNOLOADINGAD") mps->MissionCompleteNOLOADINGAD();
        if (b == "MissionFail_Mathod") mps->MissionFail_Mathod();
        EXPECT_FALSE(complete->active_self());
        EXPECT_FALSE(fail->active_self());
        EXPECT_EQ(canvas->active_self(), c.canvas_after);
        EXPECT_EQ(speed_panel->active_self(), c.speed_panel_after);
        EXPECT_TRUE(drive_ui->active_self());
        EXPECT_FLOAT_EQ(body->drag(), 0.0f);
        EXPECT_FALSE(time_panel->active_self());
        EXPECT_FALSE(chase_panel->active_self());
        EXPECT_TRUE(fuel->active_self());
        EXPECT_FALSE(gm->IsMissionIsActive);
        EXPECT_TRUE(points_parent->active_self());
        EXPECT_FALSE(objects_parent->active_self());
        EXPECT_FALSE(groups[0]->active_self());
    }
}

// Goes through three situations in order: no station, a station with the button that skips the
// advert, and a station with the normal button. The counter is read after the second and third, so
// it has to stay at 0 and then become 1.
TEST_F(Mission_Panel_systemTest, CompleteButtonRunsTheStationAdvertOnlyWhenThereIsOne) {
    begin();
    go(3);
    mm->MissionResult(true);
    mps->MissionComplete(); // no station yet: the controls come back directly
    EXPECT_TRUE(drive_ui->active_self());
    // The station's advert sequence opens by asking whether an advert is ready: each ask is one run.
    obj("Refuel_Script").add_component<game::Refuel_Script>();
    rt.scene().signal<game::AdvertLoaded>().connect([&](game::AdvertLoaded&) {
        ++advert_runs;
        EXPECT_TRUE(complete->active_self()); // the advert starts first, then the panel closes
    });
    go(3);
    mm->MissionResult(true);
    mps->MissionCompleteNOLOADINGAD();
    EXPECT_EQ(advert_runs, 0);
    go(3);
    mm->MissionResult(true);
    mps->MissionComplete();
    EXPECT_EQ(advert_runs, 1);
    EXPECT_TRUE(drive_ui->active_self());
}

// Opening the panel leaves the time scale at 1, so the pause panel by itself does not stop the
// game clock.
TEST_F(Mission_Panel_systemTest, PausePanelOpensAndCloses) {
    begin();
    mps->pausePanelCalled(true);
    EXPECT_TRUE(pause->active_self());
    EXPECT_EQ(rt.time().time_scale, 1.0f); // nothing else is paused here
    mps->pausePanelCalled(false);
    EXPECT_FALSE(pause->active_self());
}

TEST_F(Mission_Panel_systemTest, ButtonsWithoutAMissionControllerOnlyLog) {
    begin();
    // Only the static pointer is cleared; the controller component still exists in the scene. The
    // three calls below have to notice the null instance, and the controls must remain usable
    // afterwards.
    game::Mission_Manager::instance = nullptr;
    mps->Misison4GO();
    mps->Mission_cancel();
    mps->MissionFail_Mathod();
    EXPECT_TRUE(logs.contains("Mission_Panel_system: no Mission_Manager for a GO button"));
    EXPECT_TRUE(drive_ui->active_self());
}

} // namespace
