// The emergency call dispatcher: when calls ring, what accepting starts, the late and completed results,
// the reward, and relighting the job's fires.
#include "MissionScene.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace missions_test {
namespace {

using game::CALLSYSTEM;

// waitTime is kept in single precision, so "now + 25" may land a hair before the double game clock.
constexpr double kTimeSlack = 1e-4;

// Adds the shortcuts for reaching a ringing or completed call. Completion is only a static flag
// here, so a test can end a job without touching its fires.
class CallSystemTest : public MissionScene {
  protected:
    // Drives fast until a call rings; returns the game time it rang.
    double ring(float max_seconds = 30.0f) {
        // 50 km/h is above the ringing threshold. The speed is not reset afterwards, so a later
        // call rings as soon as the dispatcher's wait is over.
        drive_at(50.0f);
        return run_until([&] { return ringing(); }, max_seconds);
    }
    // A completed job: the fires put out as far as the dispatcher is concerned.
    void complete_now() { CALLSYSTEM::JobDone = true; }
};

// ---- when calls ring --------------------------------------------------------------------------------

struct SpeedCase {
    float kmh;
    bool rings;
};

class CallSpeedTest : public CallSystemTest, public ::testing::WithParamInterface<SpeedCase> {};

// Waiting out the opening five seconds while still leaves the speed as the only condition under
// test. The reading is checked too, to 1e-4 km/h, far finer than the 0.01 that separates the cases
// from the threshold.
TEST_P(CallSpeedTest, OnlySpeedsAboveThirtyRing) {
    run_for(6.0f); // past the first five seconds
    drive_at(GetParam().kmh);
    run_for(1.0f);
    EXPECT_NEAR(vehicle->speed_kmh(), GetParam().kmh, 1e-4f);
    EXPECT_EQ(ringing(), GetParam().rings);
    EXPECT_EQ(calls->MissionCalled, GetParam().rings);
}

INSTANTIATE_TEST_SUITE_P(Threshold, CallSpeedTest,
                         ::testing::Values(SpeedCase{0.0f, false}, SpeedCase{29.99f, false},
                                           SpeedCase{30.01f, true}, SpeedCase{80.0f, true}));

// The vehicle's km/h reading is a float product that never lands on 30 itself, so the boundary is checked
// on the test the dispatcher applies to that reading.
TEST(CallSpeedBoundary, ThirtyItselfDoesNotCount) {
    EXPECT_FALSE(CALLSYSTEM::fast_enough(30.0f));
    // nextafter gives the smallest float above 30, so together with the line before it this pins
    // the comparison as strictly greater.
    EXPECT_TRUE(CALLSYSTEM::fast_enough(std::nextafter(30.0f, 31.0f)));
    EXPECT_TRUE(CALLSYSTEM::fast_enough(30.01f));
}

TEST_F(CallSystemTest, ARingingCallIsDrawnOnceAndCountsAsDeclinedAfterTwentySeconds) {
    const double rang = ring();
    // The draw is remembered because the vehicle keeps driving fast while the call rings; a
    // dispatcher that drew again during that time would change the index.
    const int drawn = calls->RandomMission;
    run_until([&] { return now() >= rang + 19.9; }, 30.0f);
    EXPECT_TRUE(ringing());
    EXPECT_EQ(calls->RandomMission, drawn);
    EXPECT_EQ(calls->Temp, drawn);
    const double declined = run_until([&] { return !ringing(); }, 1.0f);
    EXPECT_NEAR(declined, rang + 20.0, 0.05);
    EXPECT_FALSE(calls->MissionCalled);
    // waitTime is a point in game time, not a duration: the unanswered call ends 20 s after it
    // rang, and the next one may come 25 s after that.
    EXPECT_NEAR(calls->waitTime, declined + 25.0, 0.05); // then the decline's own wait
    EXPECT_EQ(logs.count("Call not answered: declined"), 1);
}

TEST_F(CallSystemTest, NoCallInTheFirstFiveSeconds) {
    // The vehicle is fast from the first frame, so the opening wait alone decides when the call
    // rings.
    drive_at(50.0f);
    const double rang = run_until([&] { return ringing(); }, 10.0f);
    EXPECT_GT(rang, 5.0);
    EXPECT_LT(rang, 5.1);
}

TEST_F(CallSystemTest, NoCallWithinTwentyFiveSecondsOfADecline) {
    ring();
    calls->declineCall();
    const double declined = now();
    EXPECT_FALSE(ringing());
    EXPECT_FALSE(calls->MissionCalled);
    const double rang = run_until([&] { return ringing(); }, 30.0f);
    // The lower bound gives way by kTimeSlack for single precision; the upper one allows a few
    // frames for the ring to be noticed.
    EXPECT_GT(rang - declined, 25.0 - kTimeSlack);
    EXPECT_LT(rang - declined, 25.1);
}

TEST_F(CallSystemTest, NoCallWithinFiftySecondsOfALateResult) {
    ring();
    calls->AcceptCall();
    // Nothing completes the job, so the 120 s countdown ends it; 130 s leaves room for that. The
    // check that follows makes sure the run ended by the condition and not by the limit.
    const double late = run_until([&] { return !calls->accepted; }, 130.0f);
    ASSERT_GT(late, 0.0);
    EXPECT_EQ(result_text->text, "Your are Late");
    const double rang = run_until([&] { return ringing(); }, 60.0f);
    EXPECT_GT(rang - late, 50.0 - kTimeSlack);
    EXPECT_LT(rang - late, 50.1);
}

TEST_F(CallSystemTest, NoCallWithinFiftySecondsOfACompletedResult) {
    ring();
    calls->AcceptCall();
    run_for(10.0f);
    complete_now();
    // One second is inside the 2 s between serving the completion and showing its result. In that
    // gap the job is no longer accepted, yet MissionCalled still blocks a new call.
    run_for(1.0f);
    EXPECT_TRUE(calls->MissionCalled); // completing: still no new call
    EXPECT_FALSE(calls->accepted);
    const double shown = run_until([&] { return result_panel->active_self(); }, 5.0f);
    ASSERT_GT(shown, 0.0);
    EXPECT_EQ(result_text->text, "Job Completed");
    EXPECT_FALSE(calls->MissionCalled);
    const double rang = run_until([&] { return ringing(); }, 60.0f);
    // The 50 s run from the moment the result shows, not from the moment the job was done about 2
    // s earlier.
    EXPECT_GT(rang - shown, 50.0 - kTimeSlack);
    EXPECT_LT(rang - shown, 50.1);
}

// ---- the draw ---------------------------------------------------------------------------------------

TEST_F(CallSystemTest, TwoCallsInARowNeverDrawTheSameIndexNorZero) {
    // Collects the indices so that the test also proves that each of 1 to 4 can come up, not just
    // that none falls outside. With 200 draws a missing index is practically ruled out.
    std::set<int> seen;
    int previous = calls->Temp;
    for (int i = 0; i < 200; ++i) {
        calls->CallRandom();
        ASSERT_GE(calls->RandomMission, 1);
        ASSERT_LE(calls->RandomMission, 4);
        // The previous index starts as Temp, the dispatcher's own memory of the last draw, so the
        // very first draw is held to the rule as well.
        ASSERT_NE(calls->RandomMission, previous);
        EXPECT_EQ(calls->Temp, calls->RandomMission);
        previous = calls->RandomMission;
        seen.insert(previous);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    EXPECT_TRUE(ringing());
}

TEST_F(CallSystemTest, ThreeMissionsAlternateBetweenOneAndTwo) {
    // The draw covers 1 to TotalMissions - 1, here 1 and 2. As the last index is barred, only the
    // other remains: 3 - 1 = 2 and 3 - 2 = 1.
    calls->TotalMissions = 3;
    calls->CallRandom();
    int previous = calls->RandomMission;
    ASSERT_TRUE(previous == 1 || previous == 2);
    for (int i = 0; i < 20; ++i) {
        calls->CallRandom();
        EXPECT_EQ(calls->RandomMission, 3 - previous);
        previous = calls->RandomMission;
    }
}

TEST_F(CallSystemTest, TooFewMissionsToDrawLogAndRetryLater) {
    // With one mission the range from 1 to 0 is empty. A single log line after a whole second at
    // 50 km/h shows that a failed draw also starts a wait instead of being tried again each frame;
    // the next 26 s hold exactly one more try.
    calls->TotalMissions = 1;
    run_for(6.0f);
    drive_at(50.0f);
    run_for(1.0f);
    EXPECT_FALSE(ringing());
    EXPECT_FALSE(calls->MissionCalled);
    EXPECT_EQ(logs.count("CALLSYSTEM: TotalMissions 1 leaves no job to draw"), 1);
    run_for(26.0f);
    EXPECT_EQ(logs.count("CALLSYSTEM: TotalMissions 1 leaves no job to draw"), 2);
}

TEST_F(CallSystemTest, TwoMissionsRingTheOnlyJobAgain) {
    // Only index 1 can be drawn, so the rule against repeats has to give way here; no other index
    // could satisfy it.
    calls->TotalMissions = 2;
    for (int i = 0; i < 3; ++i) {
        calls->CallRandom();
        EXPECT_EQ(calls->RandomMission, 1);
    }
}

// ---- accepting and the countdown ------------------------------------------------------------------------

TEST_F(CallSystemTest, AcceptingSwitchesTheSiteOnAndStartsTheCountdown) {
    // One fire of the site is switched off in the scene: it is not the job's.
    ParticleSystem& spare = add_fire(*sites[1], "spare flames", 1500);
    spare.game_object().set_active(false);
    ring();
    // Has to be set between the ring and AcceptCall(), which takes the job from RandomMission.
    calls->RandomMission = 1; // as if the draw had picked the buildings
    calls->AcceptCall();

    EXPECT_TRUE(calls->accepted);
    EXPECT_FALSE(ringing());
    EXPECT_TRUE(sites[1]->active_self());
    EXPECT_TRUE(gm->FireMissionActive[1]);
    EXPECT_EQ(gm->Current_Mission, 1);
    EXPECT_TRUE(gm->IsMissionIsActive);
    EXPECT_TRUE(time_panel->active_self());
    // Reset_ is the list of fires to relight later. It holds the site's two active fires and
    // leaves out the spare one that is switched off.
    ASSERT_EQ(calls->Reset_.size(), 2u);
    EXPECT_EQ(calls->Reset_[0].get(), &fire("missoin fire 2 building 1"));
    EXPECT_EQ(calls->Reset_[1].get(), &fire("missoin fire 2 building 2"));

    // The text is written during a frame, not by AcceptCall(). One frame takes only a fraction off
    // 120, which still rounds to 120.
    rt.frame(kFrame);
    EXPECT_EQ(countdown->text, "Time Left:120");
    run_for(30.0f);
    EXPECT_EQ(countdown->text, "Time Left:90");
}

TEST_F(CallSystemTest, CountdownTextStopsWhenTheJobEnds) {
    accept(2);
    run_for(20.0f);
    complete_now();
    rt.frame(kFrame);
    const std::string frozen = countdown->text;
    // 120 less the 20 s driven. The copy is compared again 10 s later, when a countdown still
    // running would read 90.
    EXPECT_EQ(frozen, "Time Left:100");
    run_for(10.0f);
    EXPECT_EQ(countdown->text, frozen);
    EXPECT_FALSE(time_panel->active_self());
}

// One frame of the countdown around a half. The inputs and the 0.25 s step are exact in binary, so
// the results are true halves and not values slightly to one side.
struct HalfCase {
    float before; // TimeLeft before a frame of 0.25 s
    const char* text;
    bool late;
};

class CountdownHalfTest : public CallSystemTest, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(CountdownHalfTest, HalvesGoToTheEvenNeighbour) {
    const HalfCase& c = GetParam();
    accept(1);
    calls->TimeLeft = c.before;
    rt.frame(0.25f);
    EXPECT_EQ(countdown->text, c.text);
    EXPECT_EQ(result_text->text == "Your are Late", c.late);
}

INSTANTIATE_TEST_SUITE_P(Rounding, CountdownHalfTest,
                         ::testing::Values(HalfCase{2.75f, "Time Left:2", false},
                                           HalfCase{3.75f, "Time Left:4", false},
                                           HalfCase{0.75f, "Time Left:0", false},
                                           // Just below zero reads 0, not -0, and ends the job in that frame.
                                           HalfCase{0.125f, "Time Left:0", true}));

// ---- results ----------------------------------------------------------------------------------------

TEST_F(CallSystemTest, ALateJobCountsAFailureAndShowsTheSadFace) {
    // The store and the field start at the same count, so both must read 5 afterwards. Despite its
    // name this counter goes up for a late job; RewardTest finds it unchanged after a completed
    // one.
    store->set_int("Mission_Completed_Counter", 4);
    gm->Mission_Completed_Counter = 4;
    accept(3);
    run_for(119.0f);
    EXPECT_TRUE(calls->accepted);
    const double late = run_until([&] { return !calls->accepted; }, 2.0f);
    // 120.0 is compared with the game clock itself, not with a time since accepting, which works
    // because the job is accepted right at the start of the scene.
    EXPECT_NEAR(late, 120.0, 0.05);

    EXPECT_EQ(gm->Mission_Completed_Counter, 5);
    EXPECT_EQ(store->get_int("Mission_Completed_Counter"), 5);
    EXPECT_FALSE(gm->IsMissionIsActive);
    EXPECT_FALSE(time_panel->active_self());
    EXPECT_TRUE(result_panel->active_self());
    EXPECT_EQ(result_text->text, "Your are Late");
    EXPECT_FALSE(smiley->active_self());
    EXPECT_TRUE(sad->active_self());
    EXPECT_FALSE(sites[3]->active_self());
    EXPECT_FALSE(calls->MissionCalled);
    // The late path pays nothing and leaves the fire rules nothing of this job to finish.
    EXPECT_FALSE(gm->FireMissionActive[3]);
    // The shared fire flags must all be cleared as well, or a fire put out in this job would count
    // in the next one; AfterLateJobTest plays that through.
    EXPECT_EQ(gm->Fire_Missionbools, std::vector<bool>(4, false));
    EXPECT_FALSE(store->has_key("total_diamond_collected"));

    // The result panel stays for 5 s, so it is checked at 4.9 s and again at 5.1 s. One advert has
    // been shown by then.
    run_for(4.9f);
    EXPECT_TRUE(result_panel->active_self());
    run_for(0.2f);
    EXPECT_FALSE(result_panel->active_self());
    EXPECT_EQ(advert_shows, 1);
}

// When saved is false the store gets no total at all and before is not used, which covers a player
// without a saved total.
struct RewardCase {
    const char* name;
    bool saved;
    int before;
    int after;
};

class RewardTest : public CallSystemTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTest, ACompletedJobPaysAHundredDiamondsAndShowsTheSmiley) {
    const RewardCase& c = GetParam();
    if (c.saved) store->set_int("total_diamond_collected", c.before);
    store->set_int("Mission_Completed_Counter", 2);
    gm->Mission_Completed_Counter = 2;
    gm->total_diamond_collected = 999; // stale: the reward reloads the saved total first
    accept(4);
    run_for(3.0f);
    complete_now();
    rt.frame(kFrame);
    // Completion is served in the first frame after JobDone is set, which clears the flag and the
    // job at once. The panel and the reward follow 2 s later.
    const double served = now();
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    EXPECT_FALSE(calls->accepted);
    EXPECT_FALSE(gm->IsMissionIsActive);

    const double shown = run_until([&] { return result_panel->active_self(); }, 3.0f);
    EXPECT_NEAR(shown - served, 2.0, 0.03);
    EXPECT_EQ(result_text->text, "Job Completed");
    EXPECT_TRUE(smiley->active_self());
    EXPECT_FALSE(sad->active_self());
    EXPECT_FALSE(time_panel->active_self());
    EXPECT_EQ(gm->total_diamond_collected, c.after);
    EXPECT_EQ(cash->text, std::to_string(c.after));
    EXPECT_EQ(store->get_int("total_diamond_collected"), c.after);
    EXPECT_FALSE(gm->FireMissionActive[4]);
    EXPECT_FALSE(calls->MissionCalled);
    // A completed job leaves the counter at 2, in the field and in the store.
    EXPECT_EQ(gm->Mission_Completed_Counter, 2);
    EXPECT_EQ(store->get_int("Mission_Completed_Counter"), 2);

    run_for(5.1f);
    EXPECT_FALSE(result_panel->active_self());
    EXPECT_EQ(advert_shows, 1);
}

INSTANTIATE_TEST_SUITE_P(Diamonds, RewardTest,
                         ::testing::Values(RewardCase{"NoneSavedYet", false, 0, 100},
                                           RewardCase{"AddsToTheSavedTotal", true, 250, 350}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallSystemTest, JobDoneInTheFrameTheCountdownEndsShowsLateThenCompleted) {
    accept(1);
    run_for(100.0f);
    // With half a frame left, the coming frame takes TimeLeft to minus half a frame, so the
    // countdown ends in the same frame in which JobDone is seen.
    calls->TimeLeft = kFrame * 0.5f; // the next frame ends the countdown
    complete_now();
    rt.frame(kFrame); // the countdown crosses 0 and the completion is served in the same frame
    EXPECT_EQ(result_text->text, "Your are Late");
    EXPECT_TRUE(sad->active_self());
    EXPECT_EQ(gm->Mission_Completed_Counter, 1);
    EXPECT_FALSE(CALLSYSTEM::JobDone);

    // The completion already served shows its result 2 s later, over the late one. The job thus
    // counts as a failure and still pays: nothing was saved, so the total is 100.
    run_for(2.1f);
    EXPECT_EQ(result_text->text, "Job Completed");
    EXPECT_TRUE(smiley->active_self());
    EXPECT_FALSE(sad->active_self());
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100);
}

// A late job leaves half its fires out; the next job must still need every one of its own fires.
struct AfterLateCase {
    const char* name;
    int late_job;
    std::vector<std::string> out_before; // put out during the late job
    int next_job;
    std::vector<std::string> out_partly; // some of the next job's fires put out
    std::vector<std::string> rest;       // the ones still burning
    // googletest finds this function through the type of the argument and prints the case's name
    // in place of its raw bytes.
    friend void PrintTo(const AfterLateCase& c, std::ostream* os) { *os << c.name; }
};

class AfterLateJobTest : public CallSystemTest, public ::testing::WithParamInterface<AfterLateCase> {
  protected:
    // Cutting the fire to 5 particles first lets a single hit finish it, so each call stands for
    // one fire put out by the fire rules themselves and not by setting JobDone.
    void put_out(const std::string& name) {
        fire(name).set_max_particles(5);
        hit(name);
    }
};

TEST_P(AfterLateJobTest, TheNextJobIsNotFinishedByTheLateJobsFlags) {
    const AfterLateCase& c = GetParam();
    accept(c.late_job);
    for (const std::string& f : c.out_before)
        put_out(f);
    // The late job must still be unfinished here; otherwise the next frame would serve a
    // completion along with the late result.
    ASSERT_FALSE(CALLSYSTEM::JobDone);
    calls->TimeLeft = kFrame * 0.5f; // the next frame ends the countdown
    rt.frame(kFrame);
    ASSERT_EQ(result_text->text, "Your are Late");
    // The panel stays for 5 s, so 6 s clears the late result before the next job starts.
    run_for(6.0f); // the result panel closes

    accept(c.next_job);
    for (const std::string& f : c.out_partly)
        put_out(f);
    EXPECT_FALSE(CALLSYSTEM::JobDone) << "finished with " << c.rest.size() << " fires still burning";
    // JobDone is checked before each remaining fire goes out, so it may turn true only with the
    // last one.
    for (const std::string& f : c.rest) {
        EXPECT_FALSE(CALLSYSTEM::JobDone);
        put_out(f);
    }
    EXPECT_TRUE(CALLSYSTEM::JobDone);
}

// Each case leaves something behind that could count for the next job. In HalfTankerThenCars the
// tanker is out when job 3 runs late; in job 4 the Jeep is then put out, and the job must stay
// open until the Car is out too.
INSTANTIATE_TEST_SUITE_P(
    Jobs, AfterLateJobTest,
    ::testing::Values(
        // The late job's active flag would satisfy its own check once the trees set the shared flags.
        AfterLateCase{"CarsThenTrees",
                      4,
                      {},
                      2,
                      {"Tree_Flames01", "Tree_Flames02"},
                      {"Tree_Flames03", "Tree_Flames04"}},
        AfterLateCase{"TankerThenTrees",
                      3,
                      {},
                      2,
                      {"Tree_Flames02", "Tree_Flames01"},
                      {"Tree_Flames04", "Tree_Flames03"}},
        // An extinguished flag of the late job would count for the next job's fire of the same entry.
        AfterLateCase{"HalfTankerThenCars", 3, {"olitanker"}, 4, {"Jeep"}, {"Car"}},
        AfterLateCase{"HalfTankerThenTrees",
                      3,
                      {"olitanker"},
                      2,
                      {"Tree_Flames02", "Tree_Flames03", "Tree_Flames04"},
                      {"Tree_Flames01"}},
        AfterLateCase{"HalfBuildingsThenBus", 1, {"missoin fire 2 building 1"}, 3, {"bus"}, {"olitanker"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallSystemTest, JobDoneWithNoJobRunningStillCompletesTheLastDrawnIndex) {
    calls->CallRandom();
    const int drawn = calls->RandomMission;
    calls->declineCall();
    // declineCall() leaves the drawn index in place, so the completion goes to that job. Its
    // active flag is set by hand to show that completing clears it even though the job was never
    // accepted.
    gm->FireMissionActive[static_cast<std::size_t>(drawn)] = true;
    complete_now();
    run_for(2.1f);
    EXPECT_EQ(result_text->text, "Job Completed");
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100);
    EXPECT_FALSE(gm->FireMissionActive[static_cast<std::size_t>(drawn)]);
}

// ---- relighting -------------------------------------------------------------------------------------

TEST_F(CallSystemTest, ACompletedJobsFiresAreRelitAtFiveAndFifteenSeconds) {
    accept(2);
    run_for(1.0f);
    auto put_out = [&] {
        for (const auto& f : calls->Reset_) {
            f->set_max_particles(0);
            f->stop();
        }
    };
    auto all_relit = [&] {
        // A fire counts as relit only with its full 1500 particles and while playing; one fire
        // that fails either check makes the whole answer false.
        for (const auto& f : calls->Reset_)
            if (f->max_particles() != 1500 || !f->is_playing()) return false;
        return true;
    };
    // Guards the helpers above: with an empty list all_relit() would be true at once and prove
    // nothing.
    ASSERT_EQ(calls->Reset_.size(), 4u);
    put_out();
    complete_now();
    rt.frame(kFrame);
    const double shown = run_until([&] { return result_panel->active_self(); }, 3.0f);

    run_for(4.9f);
    EXPECT_TRUE(sites[2]->active_self());
    EXPECT_FALSE(all_relit());
    const double first = run_until(all_relit, 1.0f);
    EXPECT_NEAR(first - shown, 5.0, 0.03);
    EXPECT_FALSE(sites[2]->active_self());

    sites[2]->set_active(true); // lit again meanwhile, e.g. by the scene
    put_out();
    // 9.9 s after the first relight is about 14.9 s after the result, just short of the second
    // one.
    run_for(9.9f);
    EXPECT_FALSE(all_relit());
    const double second = run_until(all_relit, 1.0f);
    // Both delays are measured from the result panel, so the second relight comes 10 s after the
    // first, not 15.
    EXPECT_NEAR(second - shown, 15.0, 0.03);
    EXPECT_FALSE(sites[2]->active_self());
}

TEST_F(CallSystemTest, RelightRequestIsServedOnceOnTheNextFrame) {
    accept(3);
    for (const auto& f : calls->Reset_)
        f->set_max_particles(20);
    // The flag is only a request: the next frame relights the fires in Reset_ and clears it, so
    // that it is not served again.
    calls->Reset_mission_bool = true;
    rt.frame(kFrame);
    EXPECT_FALSE(calls->Reset_mission_bool);
    for (const auto& f : calls->Reset_) {
        EXPECT_EQ(f->max_particles(), 1500);
        EXPECT_TRUE(f->is_playing());
    }
}

// One relight button, given as a pointer to the member function it calls. The pairs in relit count
// from 0, so {3, 2} is the third fire of the fourth list.
struct ManualRelightCase {
    const char* name;
    void (CALLSYSTEM::*op)();
    std::vector<std::pair<int, int>> relit; // (job list, fire) pairs
};

class ManualRelightTest : public CallSystemTest, public ::testing::WithParamInterface<ManualRelightCase> {};

TEST_P(ManualRelightTest, RelightsExactlyTheListedFires) {
    const ManualRelightCase& c = GetParam();
    CALLSYSTEM& dispatcher = *calls;
    GameObject& holder = rt.scene().create("Relight fires");
    calls->Fire_missions.resize(4);
    // Twelve fires start stopped and with 7 particles. A relit one stands out by its 1500
    // particles and by playing, and the unlisted ones are checked as well, so a button that
    // relights too many fails.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const std::string name = std::string("F").append(std::to_string(i)).append(std::to_string(j));
            ParticleSystem& f = add_fire(holder, name, 7);
            f.stop();
            calls->Fire_missions[static_cast<std::size_t>(i)].Fires_is_mission.emplace_back(&f);
        }
    (dispatcher.*c.op)();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const bool listed = std::count(c.relit.begin(), c.relit.end(), std::pair{i, j}) > 0;
            ParticleSystem& f = *calls->Fire_missions[static_cast<std::size_t>(i)]
                                     .Fires_is_mission[static_cast<std::size_t>(j)];
            EXPECT_EQ(f.max_particles(), listed ? 1500 : 7) << i << "," << j;
            EXPECT_EQ(f.is_playing(), listed) << i << "," << j;
        }
}

// The buttons do not map one to one onto the lists: Mission3 also takes a fire from the fourth
// list, and Mission4 and Mission5 relight the same two.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ManualRelightTest,
    ::testing::Values(ManualRelightCase{"Mission1", &CALLSYSTEM::Reset_mission1, {{0, 0}}},
                      ManualRelightCase{"Mission2", &CALLSYSTEM::Reset_mission2, {{1, 0}, {1, 1}}},
                      ManualRelightCase{"Mission3", &CALLSYSTEM::Reset_mission3, {{2, 0}, {2, 1}, {3, 2}}},
                      ManualRelightCase{"Mission4", &CALLSYSTEM::Reset_mission4, {{3, 0}, {3, 1}}},
                      ManualRelightCase{"Mission5", &CALLSYSTEM::Reset_mission5, {{3, 0}, {3, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallSystemTest, ManualRelightOfAMissingFireLogsAndGoesOn) {
    GameObject& holder = rt.scene().create("Relight fires");
    calls->Fire_missions.resize(3);
    ParticleSystem& f20 = add_fire(holder, "F20", 7);
    ParticleSystem& f21 = add_fire(holder, "F21", 7);
    calls->Fire_missions[2].Fires_is_mission = {&f20, &f21};
    calls->Reset_mission3(); // its third fire comes from a fourth list the scene lacks
    // The two fires that exist must be relit although the third cannot be found.
    EXPECT_EQ(f20.max_particles(), 1500);
    EXPECT_EQ(f21.max_particles(), 1500);
    EXPECT_EQ(logs.count("CALLSYSTEM: no fire 2 in Fire_missions 3 to relight"), 1);
    calls->Fire_missions.clear();
    calls->Reset_mission5();
    // Reset_mission5 relights two fires, and with the lists emptied it misses both: 1 + 2 = 3
    // lines in all.
    EXPECT_EQ(logs.count_containing("CALLSYSTEM: no fire"), 3);
}

// ---- registration and bad scenes ------------------------------------------------------------------------

TEST_F(CallSystemTest, TheFirstDispatcherStaysRegisteredUntilItIsGone) {
    EXPECT_EQ(CALLSYSTEM::Instance_CallingSystem.get(), calls);
    GameObject& second = rt.scene().create("Second CallSystem");
    second.add_component<CALLSYSTEM>();
    // Creating a second dispatcher must not displace the one already registered.
    EXPECT_EQ(CALLSYSTEM::Instance_CallingSystem.get(), calls);
    rt.scene().destroy(calls->game_object());
    // The check follows a frame so that the destruction has taken effect by then.
    rt.frame(kFrame);
    EXPECT_FALSE(CALLSYSTEM::Instance_CallingSystem); // the second one registered only when it was created
    GameObject& third = rt.scene().create("Third CallSystem");
    auto& latest = third.add_component<CALLSYSTEM>();
    EXPECT_EQ(CALLSYSTEM::Instance_CallingSystem.get(), &latest);
}

TEST_F(CallSystemTest, AMissingSiteOrControllerIsLoggedNotFatal) {
    // An index past the sites and past the FireMissionActive flags. Accepting it has to log both
    // gaps and leave Reset_ empty rather than read out of range.
    calls->RandomMission = 7;
    calls->AcceptCall();
    EXPECT_EQ(logs.count("CALLSYSTEM: no job site 7 to switch on"), 1);
    EXPECT_EQ(logs.count("CALLSYSTEM: job 7 has no FireMissionActive entry"), 1);
    EXPECT_TRUE(calls->Reset_.empty());

    // The second half removes the controller and then completes the job. 2.1 s gets past the 2 s
    // delay: the result text still appears, but nothing is paid or stored.
    rt.scene().destroy(gm->game_object());
    rt.frame(kFrame);
    complete_now();
    run_for(2.1f);
    EXPECT_EQ(result_text->text, "Job Completed");
    EXPECT_GE(logs.count("CALLSYSTEM: no GameManager for the reward"), 1);
    EXPECT_FALSE(store->has_key("total_diamond_collected"));
}

} // namespace
} // namespace missions_test
