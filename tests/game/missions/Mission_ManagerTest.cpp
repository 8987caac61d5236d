// The story missions: mission 1's limit, mission 2's chase, results and score, the reset point, restart,
// the drums of mission 6, the object switches and the promotion refresh.
#include "StoryScene.h"
#include "game/promo/IAS_Manager.h"

#include <algorithm>

using namespace story_test;

namespace {

using Mission_ManagerTest = StoryScene;

// Compares the three components separately, so a failure names the axis that is off. The
// comparison is plain arithmetic: angles of 359.99 and 0 count as far apart, so callers that pass
// Euler angles need values away from the wrap. Failures are reported at the lines in here, which
// is why the looping tests add SCOPED_TRACE to name the case.
void expect_near(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(Mission_ManagerTest, SecondControllerRemovesItself) {
    begin();
    GameObject& other = obj("Mission_Manager_2");
    other.add_component<game::Mission_Manager>();
    // A Ref rather than the plain reference, because the object is destroyed during the next
    // frame. The Ref then tests false, while using `other` after that point would touch a dead
    // object.
    engine::Ref<GameObject> second(&other);
    frames(1);
    EXPECT_FALSE(second); // the object went at the end of the frame
    EXPECT_EQ(game::Mission_Manager::instance.get(), mm);
}

// At 50 frames a second the limit of 40 s is 2000 frames. The test spends them as 1 + 500 + 1498 +
// 1, so the failure has to arrive on exactly the last one. A change to the frame step or to when
// the countdown first ticks will move that edge.
TEST_F(Mission_ManagerTest, MissionOneCountsDownFromFortyAndFailsAtZero) {
    store->set_int("GameScore", 700);
    begin();
    go(1);
    EXPECT_TRUE(mm->MissionActive[0]);
    expect_near(car_position(), poses[0]->transform().position());
    EXPECT_NEAR(car->transform().euler_angles().y, 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body->drag(), 0.0f); // released
    EXPECT_TRUE(groups[0]->active_self());
    EXPECT_FALSE(cash_panel->active_self());
    frames(1);
    EXPECT_EQ(countdown->text, "Time Left:40");
    frames(50 * 10); // 10 s
    EXPECT_EQ(countdown->text, "Time Left:30");
    frames(50 * 30 - 2);
    EXPECT_FALSE(fail->active_self());
    frames(1);
    EXPECT_TRUE(fail->active_self());
    EXPECT_TRUE(canvas->active_self());
    EXPECT_FALSE(complete->active_self());
    EXPECT_EQ(countdown->text, "Time Left:0");
    // A loss leaves the stored score alone, yet the score text is still refreshed to show it.
    EXPECT_EQ(store->get_int("GameScore"), 700);
    EXPECT_FLOAT_EQ(body->drag(), 10.0f);
    EXPECT_FALSE(drive_ui->active_self());
    EXPECT_TRUE(cash_panel->active_self());
    EXPECT_EQ(score->text, "700");
    EXPECT_TRUE(logs.contains("Test Y dir is not off"));
    // The lost run keeps its flag, but the countdown has stopped and the text keeps its last value.
    EXPECT_TRUE(mm->MissionActive[0]);
    frames(100);
    EXPECT_EQ(countdown->text, "Time Left:0");
}

// Wins at 20 s through the finish trigger, which adds 1000 to the stored 700. The score text is
// only checked a frame later because it follows the result by one frame.
TEST_F(Mission_ManagerTest, MissionOneFinishBeforeTheLimitPays) {
    store->set_int("GameScore", 700);
    begin();
    go(1);
    frames(50 * 20);
    enter("Finsih_point_Mission_1");
    EXPECT_TRUE(complete->active_self());
    EXPECT_TRUE(mm->MissionComplete[0]);
    EXPECT_FALSE(mm->MissionActive[0]);
    EXPECT_EQ(store->get_int("GameScore"), 1700);
    frames(1);
    EXPECT_EQ(score->text, "1700"); // shown from the frame after the result
    // 20 s plus these 25 s goes past the 40 s limit, so a countdown left running after the win
    // would open the fail panel here.
    frames(50 * 25);
    EXPECT_FALSE(fail->active_self()); // the limit no longer runs
}

TEST_F(Mission_ManagerTest, ChaseAtExactlyTheLimitHoldsWithAFullRedBar) {
    begin();
    go(2);
    EXPECT_TRUE(chase_panel->active_self());
    // Half the limit: half a bar, halfway from green to red.
    heli->transform().set_position(car_position() + Vec3(125.0f, 0.0f, 0.0f));
    frames(1);
    EXPECT_FLOAT_EQ(chase_bar->fill_amount, 0.5f);
    EXPECT_EQ(chase_bar->color, engine::Color(0.5f, 0.5f, 0.0f, 1.0f));
    heli->transform().set_position(car_position() + Vec3(250.0f, 0.0f, 0.0f));
    frames(5);
    EXPECT_FLOAT_EQ(mm->distance_Cal, 250.0f);
    EXPECT_FLOAT_EQ(chase_bar->fill_amount, 1.0f);
    EXPECT_EQ(chase_bar->color, engine::Color::red());
    EXPECT_TRUE(mm->MissionActive[1]);
    EXPECT_FALSE(fail->active_self());

    heli->transform().set_position(car_position() + Vec3(250.01f, 0.0f, 0.0f));
    frames(5);
    // Five frames pass beyond the limit but the failure is logged once, since the first of them
    // clears the mission's active flag.
    EXPECT_EQ(logs.count("Mission Fail 1"), 1);
    EXPECT_FALSE(mm->MissionActive[1]);
    // Losing the chase sets this entry as well, so it can't be read as "mission 2 was won".
    // Restart_Mission clears it again.
    EXPECT_TRUE(mm->MissionComplete[1]);
    EXPECT_TRUE(fail->active_self());
    EXPECT_TRUE(start_heli->active_self());
    EXPECT_FLOAT_EQ(body->drag(), 10.0f);
}

// The score is loaded on the first frame and kept in Total_Coins from then on. The 99 written
// afterwards is ignored and overwritten: 500 + 1000 + 1000 = 2500. Code that changes GameScore in
// the store while the controller lives will lose its change at the next win.
TEST_F(Mission_ManagerTest, TwoSuccessesAddTwoThousandToTheScoreReadAtTheStart) {
    store->set_int("GameScore", 500);
    begin();
    store->set_int("GameScore", 99); // read once, on the first frame
    go(3);
    mm->MissionResult(true);
    mps->MissionComplete();
    go(4);
    mm->MissionResult(true);
    EXPECT_EQ(store->get_int("GameScore"), 2500);
    EXPECT_EQ(mm->Total_Coins, 2500);
}

// 2147483000 + 1000 would pass the largest 32-bit int by 353, so the sum has to be capped instead
// of wrapping to a negative score.
TEST_F(Mission_ManagerTest, AScoreNearTheLimitStopsAtTheLimit) {
    store->set_int("GameScore", 2147483000);
    begin();
    go(3);
    mm->MissionResult(true);
    EXPECT_EQ(store->get_int("GameScore"), 2147483647);
}

// A run accepts one result. The first win pays 1000, and the later win and loss are only logged as
// ignored, so a finish trigger and a timeout that both fire can't pay twice or open both panels.
TEST_F(Mission_ManagerTest, AnEndedRunIgnoresFurtherResultsUntilTheNextStart) {
    begin();
    go(5);
    mm->MissionResult(true);
    mm->MissionResult(true);
    mm->MissionResult(false);
    EXPECT_EQ(store->get_int("GameScore"), 1000);
    EXPECT_FALSE(fail->active_self());
    EXPECT_EQ(logs.count_containing("Mission result ignored"), 2);
    mps->MissionComplete();
    // Starting the mission again opens a new run, so this loss is accepted where the one above was
    // ignored. It takes nothing from the 1000 already earned.
    go(5);
    mm->MissionResult(false);
    EXPECT_TRUE(fail->active_self());
    EXPECT_EQ(store->get_int("GameScore"), 1000);
}

// The two reset buttons are opposites: the point button replaces the bike button during missions 4
// and 5. Mission 3 runs first to show that a running mission alone is not enough.
TEST_F(Mission_ManagerTest, ResetPointButtonShowsOnlyWhileMissionFourOrFiveRuns) {
    begin();
    go(3);
    frames(2);
    EXPECT_FALSE(reset_point_button->active_self());
    EXPECT_TRUE(reset_bike_button->active_self());
    mm->MissionResult(true);
    mps->MissionComplete();
    for (int k : {4, 5}) {
        frames(1); // the rings open again once a frame has seen the vehicle outside them
        go(k);
        frames(1);
        EXPECT_TRUE(reset_point_button->active_self()) << k;
        EXPECT_FALSE(reset_bike_button->active_self()) << k;
        // The button puts the vehicle back at the run's restart point.
        car->transform().set_position(Vec3(1, 2, 3));
        mm->ResetPointButton();
        expect_near(car_position(), poses[k - 1]->transform().position());
        enter("Mission_" + std::to_string(k) + "_FinalPoint");
        EXPECT_FALSE(reset_point_button->active_self()) << k;
        EXPECT_TRUE(reset_bike_button->active_self()) << k;
        // Reaching the final point swaps the buttons at once. The extra frame checks that the
        // per-frame update does not bring the point button back while the result panel is open.
        frames(1);
        EXPECT_FALSE(reset_point_button->active_self()) << k;
        mps->MissionComplete();
    }
}

// The two cases that move the vehicle are those that set a MissionComplete entry: winning mission
// 1 sets entry 0 and losing mission 2 sets entry 1. In the other two the vehicle stays where it
// was, but the panels, controls and drag are reset all the same.
TEST_F(Mission_ManagerTest, RestartMovesBackOnlyAfterAWonMissionOneOrALostMissionTwo) {
    begin();
    struct Case {
        int mission;
        bool win;
        bool moves;
    };
    for (Case c : {Case{1, true, true}, Case{2, false, true}, Case{3, true, false}, Case{1, false, false}}) {
        go(c.mission);
        Vec3 away(7.0f, 1.0f, 9.0f);
        car->transform().set_position(away);
        if (c.mission == 1 && c.win) enter("Finsih_point_Mission_1");
        if (c.mission == 1 && !c.win) mm->MissionResult(false);
        // Mission 2 is lost through its own distance check, since 300 units is beyond the 250
        // limit, and that check needs a frame to run.
        if (c.mission == 2) {
            heli->transform().set_position(away + Vec3(300.0f, 0, 0));
            frames(1);
        }
        if (c.mission == 3) mm->MissionResult(true);
        mm->Restart_Mission();
        SCOPED_TRACE(c.mission);
        if (c.moves) {
            expect_near(car_position(), poses[c.mission - 1]->transform().position());
        } else {
            expect_near(car_position(), away);
        }
        EXPECT_FALSE(mm->MissionComplete[0]);
        EXPECT_FALSE(mm->MissionComplete[1]);
        EXPECT_FALSE(complete->active_self());
        EXPECT_TRUE(drive_ui->active_self());
        EXPECT_TRUE(points_parent->active_self());
        EXPECT_FALSE(objects_parent->active_self());
        EXPECT_FLOAT_EQ(body->drag(), 0.0f);
        if (c.mission == 2) mps->MissionFail_Mathod();
        // A lost mission 1 keeps its active flag, so the flags are cleared by hand to keep one
        // case from leaking into the next.
        mm->MissionActive.assign(6, false);
    }
}

// The stored vehicle index picks the row of drum placements, and a row may fill fewer than the
// four drums: index 2 has two. Indices without a row, 7 and -1, must leave every drum off, yet the
// mission still releases the vehicle and shows the arrow.
TEST_F(Mission_ManagerTest, MissionSixPlacesTheDrumsOfTheStoredVehicle) {
    begin();
    struct Case {
        int vehicle;
        int placed; // drums switched on
    };
    for (Case c : {Case{0, 3}, Case{2, 2}, Case{4, 3}, Case{7, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.vehicle);
        // Clears what the previous case left, so a drum found on was switched on by this call.
        for (GameObject* d : drums)
            d->set_active(false);
        store->set_int("CurrentVehicle", c.vehicle);
        Vec3 before = car_position();
        body->set_drag(10.0f);
        mm->Mission6(true);
        EXPECT_FLOAT_EQ(body->drag(), 0.0f);
        EXPECT_TRUE(arrow->active_self());
        expect_near(car_position(), before); // mission 6 starts where the vehicle stands
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(drums[i]->active_self(), i < c.placed) << i;
            // The guard also protects the test itself: for vehicles 7 and -1 nothing is placed, so
            // `placements` is not indexed with a value outside its range.
            if (i < c.placed)
                expect_near(drums[i]->transform().position(),
                            placements[c.vehicle][i]->transform().position());
        }
        mm->Mission6(false);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(drums[i]->active_self());
    }
    EXPECT_TRUE(logs.contains("CurrentVehicle 7 has no drum placements"));
}

// Calls the set-up methods directly, without the GO buttons, so what is checked comes from the
// set-ups alone. State carries over between rounds; only the drag is raised again each time, to
// prove that each set-up releases the vehicle.
TEST_F(Mission_ManagerTest, SetUpsPlaceTheVehicleAndSwitchTheirGroup) {
    begin();
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        body->set_drag(10.0f);
        switch (k) {
        case 1:
            mm->Mission1();
            break;
        case 2:
            mm->Mission2();
            break;
        case 3:
            mm->Mission3();
            break;
        case 4:
            mm->Mission4();
            break;
        default:
            mm->Mission5();
            break;
        }
        expect_near(car_position(), poses[k - 1]->transform().position());
        EXPECT_TRUE(groups[k - 1]->active_self());
        EXPECT_FLOAT_EQ(body->drag(), 0.0f);
        EXPECT_FALSE(cash_panel->active_self());
        // The minimap survives missions 1 and 2 and is off from mission 3 on.
        EXPECT_EQ(minimap->active_self(), k <= 2);
        // Missions 4 and 5 record their start pose here, which is where the reset point button
        // returns the vehicle.
        if (k >= 4) {
            EXPECT_EQ(mm->RestartPointInMission.get(), poses[k - 1]);
        }
    }
    // Mission 3 faces the first pickup: straight along +z from its pose.
    mm->Mission3();
    EXPECT_NEAR(car->transform().euler_angles().y, 0.0f, 1e-2f);
}

TEST_F(Mission_ManagerTest, ObjectSwitchesAndMissionTwoStages) {
    begin();
    mm->Misison_Objects(true, 3);
    EXPECT_FALSE(points_parent->active_self());
    EXPECT_TRUE(objects_parent->active_self());
    EXPECT_TRUE(groups[3]->active_self());
    mm->Misison_Objects(false, 3);
    EXPECT_TRUE(points_parent->active_self());
    EXPECT_FALSE(objects_parent->active_self());
    EXPECT_FALSE(groups[3]->active_self());

    // MissionCalling works on the mission selected by `n`, a zero-based index, and branches on
    // that mission's active flag. When it is set, the points are hidden and that mission's group
    // is shown.
    mm->n = 2;
    mm->MissionActive[2] = true;
    mm->MissionCalling();
    for (GameObject* p : points)
        EXPECT_FALSE(p->active_self());
    EXPECT_TRUE(chain[0]->active_self());
    EXPECT_TRUE(groups[2]->active_self());
    mm->MissionActive[2] = false;
    // Switches on a group other than the selected one, to show that the inactive branch turns off
    // all groups and not just number `n`.
    groups[4]->set_active(true);
    mm->MissionCalling();
    for (GameObject* p : points)
        EXPECT_TRUE(p->active_self());
    for (GameObject* g : groups)
        EXPECT_FALSE(g->active_self());

    mm->Mission2Com();
    EXPECT_FALSE(final2->active_self());
    EXPECT_TRUE(part1->active_self());
    drive_ui->set_active(false);
    body->set_drag(10.0f);
    mm->HumanMethod();
    EXPECT_TRUE(final2->active_self());
    EXPECT_FALSE(part1->active_self());
    EXPECT_TRUE(drive_ui->active_self());
    EXPECT_FLOAT_EQ(body->drag(), 0.0f);

    // The reset lifts the vehicle by 3 units, from y = 1 to 4, and levels the 80 degree pitch
    // while keeping the 90 degree heading, so a tipped vehicle lands upright facing the same way.
    car->transform().set_position(Vec3(0, 1, 0));
    car->transform().set_euler_angles(Vec3(80, 90, 0));
    mm->ResetPlayerCar();
    expect_near(car_position(), Vec3(0, 4, 0));
    expect_near(car->transform().euler_angles(), Vec3(0, 90, 0), 1e-2f);
}

// A promotion manager that starts ready on an empty catalogue, so every reset runs a real re-selection.
struct ReadyPromo : game::IAS_Manager {
    // Sets both ready flags itself, so nothing has to be fetched before the first refresh. The
    // debug texts must be kept because the test counts refreshes by them.
    void start() override {
        MainRootNode = nlohmann::json{{"slots", nlohmann::json::array()}};
        BackscreenRootNode = MainRootNode;
        Backscreen_AdLimit = 0;
        _Main_IASReady = _Backscreen_IASReady = true;
        keep_debug_texts = true;
    }
};

// Refreshes fall at 5, 13 and 21 s, so 22 s holds exactly three, and the next would be due at 29
// s.
TEST_F(Mission_ManagerTest, PromotionRefreshRunsFiveSecondsInThenEveryEight) {
    auto& promo = rt.scene().create("Promo").add_component<ReadyPromo>();
    begin();
    const double started = rt.time().realtime_since_startup;
    frames(50 * 22);
    const auto& texts = promo.debug_texts();
    // An ASSERT, since the checks below read the first two texts and would go out of bounds on an
    // empty list.
    ASSERT_EQ(std::count(texts.begin(), texts.end(), "Fetching main banners.."), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Fetching backscreen banners.."), 3);
    EXPECT_EQ(texts.front(), "Fetching main banners.."); // main banners first
    EXPECT_EQ(texts[1], "Fetching backscreen banners..");
    EXPECT_TRUE(promo.Main_IASReady());
    // Ready again at the end of each reset's frame: the last one 5 + 8 + 8 s after the start.
    EXPECT_NEAR(promo.MainLastUpdated() - started, 21.0, 0.03);
    EXPECT_NEAR(promo.BackscreenLastUpdated() - started, 21.0, 0.03);
    // The run continues to 31 s, past the refresh due at 29 s, so that one fires with the manager
    // gone. `promo` and `texts` must not be used after this line.
    rt.scene().destroy(promo.game_object());
    frames(50 * 9); // without a promotion manager the refresh does nothing
}

} // namespace

namespace {

// Winning all six of a district's missions writes the next district's unlock, once; each win is kept per
// district (bit k - 1 of "DistrictMissionsWon" + level), so a mission won twice counts once and a loss none.
TEST_F(Mission_ManagerTest, WinningADistrictsSixMissionsUnlocksTheNext) {
    begin();
    mm->district = 1;
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        go(k);
        if (k == 3) { // a loss first: it counts for nothing
            mm->MissionResult(false);
            mps->MissionFail_Mathod();
            go(k);
        }
        mm->MissionResult(true);
        mps->MissionComplete();
        // The mask gains one bit per win: after mission 3 it is (1 << 3) - 1 = 7, and after
        // mission 6 it is 63, the full set that writes the unlock key.
        EXPECT_EQ(store->get_int("DistrictMissionsWon1"), (1 << k) - 1);
        EXPECT_EQ(store->has_key("CurrentLevelUnlocked"), k == 6);
    }
    EXPECT_EQ(store->get_int("CurrentLevelUnlocked"), 2);
    EXPECT_FALSE(store->has_key("DistrictMissionsWon0")); // the other districts keep their own
    // The bit for mission 2 is already set and the mask already full, so the unlock must not be
    // written or logged a second time.
    go(2);
    mm->MissionResult(true); // won again: nothing new
    EXPECT_EQ(store->get_int("CurrentLevelUnlocked"), 2);
    EXPECT_EQ(logs.count("All six missions of district 1 won: district 2 unlocked"), 1);
}

} // namespace
