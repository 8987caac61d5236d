// The water jet's fire rules: budgets, the extinguished flags, the job check and its log lines. Hits are
// delivered the way the particle world delivers them, one call per hit.
#include "MissionScene.h"

namespace missions_test {
namespace {

using game::CALLSYSTEM;
using game::Wate_Particle_Fire;

class FireRulesTest : public MissionScene {
  protected:
    std::vector<std::string> water_lines() const {
        std::vector<std::string> out;
        for (const std::string& l : logs.lines())
            if (l.rfind("Water collide with ", 0) == 0) out.push_back(l);
        return out;
    }
    bool fmb(int i) const { return gm->Fire_Missionbools[static_cast<std::size_t>(i)]; }
    bool fma(int i) const { return gm->FireMissionActive[static_cast<std::size_t>(i)]; }
    // Job 0 is never drawn by the dispatcher: the scene starts with it running.
    void start_job_zero() {
        sites[0]->set_active(true);
        gm->FireMissionActive[0] = true;
        gm->Current_Mission = 0;
    }
    // A second call dispatcher whose accepted job runs or not; its own hooks are not under test, so it sits
    // on an inactive object and the fire rules reach it through its instance.
    game::MisisonCallSystem& second_dispatcher(bool job_active) {
        GameObject& holder = rt.scene().create("MisisonCallSystem");
        holder.set_active(false);
        auto& d = holder.add_component<game::MisisonCallSystem>();
        game::MisisonCallSystem::Instance = &d;
        d.Active_MisisonContainer.MissionActive = job_active;
        d.Total_Fire_Off = -1;
        return d;
    }
};

// ---- budgets ----------------------------------------------------------------------------------------

struct BudgetCase {
    const char* name;
    int job;
    const char* fire;
    // The starting budget divided by the step of the rule: 1500 / 15 = 100 for a building, 1500 /
    // 5 = 300 for a tree.
    int hits_to_out;
};

class BudgetTest : public FireRulesTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(BudgetTest, AFireOfFifteenHundredGoesOutOnItsLastStep) {
    const BudgetCase& c = GetParam();
    accept(c.job);
    ParticleSystem& f = fire(c.fire);
    ASSERT_TRUE(f.is_playing());
    // One hit short of the end, the budget is down to a single step (15 or 5). The fire has to be
    // still playing with its flag unset, so that the next hit alone makes the difference.
    hit(c.fire, c.hits_to_out - 1);
    EXPECT_GT(f.max_particles(), 0);
    EXPECT_TRUE(f.is_playing());
    EXPECT_FALSE(fmb(0));
    hit(c.fire);
    EXPECT_EQ(f.max_particles(), 0);
    EXPECT_FALSE(f.is_playing());
    EXPECT_TRUE(f.game_object().active_self()); // named fires are stopped, not switched off
    EXPECT_TRUE(fmb(0));
    EXPECT_FALSE(CALLSYSTEM::JobDone); // the job's other fires still burn
}

INSTANTIATE_TEST_SUITE_P(Steps, BudgetTest,
                         ::testing::Values(BudgetCase{"Building", 1, "missoin fire 2 building 1", 100},
                                           BudgetCase{"Tree", 2, "Tree_Flames01", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireRulesTest, ABudgetThatIsNoMultipleOfTheStepStillGoesOut) {
    accept(3);
    ParticleSystem& f = fire("olitanker");
    // 20 is no multiple of 15: the first hit leaves 5, and the second has to stop at 0 instead of
    // going to -10.
    f.set_max_particles(20);
    hit("olitanker");
    EXPECT_EQ(f.max_particles(), 5);
    hit("olitanker");
    EXPECT_EQ(f.max_particles(), 0);
    EXPECT_TRUE(fmb(0));
}

TEST_F(FireRulesTest, TheFireIsTheFirstActiveParticleSystemDepthFirst) {
    // A bus whose flames sit below it: an inactive smoke system first, then the burning cab.
    GameObject& site = rt.scene().create("Bus site");
    // Off while it is being filled; accept(3) switches it on once it has taken the place of the
    // usual site for job 3.
    site.set_active(false);
    add_fire(site, "olitanker", 1500);
    // The order of creation is what the test rests on. Below the bus come Smoke, Cab and Sparks,
    // with Flames inside Cab. Depth first, the search passes the inactive Smoke and finds Flames;
    // level by level it would have met Sparks first.
    GameObject& bus = rt.scene().create("bus", site);
    ParticleSystem& smoke = add_fire(bus, "Smoke", 1500);
    smoke.game_object().set_active(false);
    GameObject& cab = rt.scene().create("Cab", bus);
    ParticleSystem& flames = add_fire(cab, "Flames", 1500);
    ParticleSystem& sparks = add_fire(bus, "Sparks", 1500);
    calls->FireMission[3] = &site;
    accept(3);
    jet->on_particle_collision(bus);
    EXPECT_EQ(smoke.max_particles(), 1500);
    // One step of 15 from 1500, and on this system alone.
    EXPECT_EQ(flames.max_particles(), 1485);
    EXPECT_EQ(sparks.max_particles(), 1500);
}

TEST_F(FireRulesTest, AHitObjectWithoutAnActiveFireIsSkippedByEveryRule) {
    accept(1);
    GameObject& building = object("missoin fire 2 building 1");
    // The name matches a rule but the object has no particle system, so the hit logs the collision
    // and no rule line.
    GameObject& bare = rt.scene().create("missoin fire 2 building 2"); // same name, nothing burning
    logs.clear();
    jet->on_particle_collision(bare);
    EXPECT_EQ(water_lines(), std::vector<std::string>{"Water collide with missoin fire 2 building 2"});
    // Now the object has a fire but is itself switched off. The outcome is the same, and its
    // budget stays at 1500.
    building.set_active(false);
    logs.clear();
    jet->on_particle_collision(building);
    EXPECT_EQ(water_lines(), std::vector<std::string>{"Water collide with missoin fire 2 building 1"});
    EXPECT_EQ(fire("missoin fire 2 building 1").max_particles(), 1500);
}

// ---- job checks -------------------------------------------------------------------------------------

TEST_F(FireRulesTest, BothBuildingsOutCompleteJobOneOnce) {
    accept(1);
    // One hit puts out building 1 and two put out building 2, so the job has to stay open through
    // the first two hits and end with the third.
    fire("missoin fire 2 building 1").set_max_particles(15);
    fire("missoin fire 2 building 2").set_max_particles(30);
    hit("missoin fire 2 building 1");
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    hit("missoin fire 2 building 2");
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    hit("missoin fire 2 building 2");
    EXPECT_TRUE(CALLSYSTEM::JobDone);
    // Completing clears the job's active entry and both flags. Since other jobs use the same
    // flags, any left set would count for the next one.
    EXPECT_FALSE(fma(1));
    EXPECT_FALSE(fmb(0));
    EXPECT_FALSE(fmb(1));

    // The dispatcher serves it; the job is over for the rules, so more water raises nothing.
    rt.frame(kFrame);
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    // Building 1 gets a budget again after the job has ended. Six more hits must neither lower it
    // nor raise JobDone, or the job would be paid a second time.
    fire("missoin fire 2 building 1").set_max_particles(15);
    hit("missoin fire 2 building 1", 3);
    hit("missoin fire 2 building 2", 3);
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    EXPECT_EQ(fire("missoin fire 2 building 1").max_particles(), 15);
    run_for(3.0f);
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100); // paid once
}

// The parameter lists tree numbers from 1 to 4 in the order they are put out; the flag of tree t
// is entry t - 1.
class TreeOrderTest : public FireRulesTest, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(TreeOrderTest, AllFourTreesCompleteJobTwoInAnyOrder) {
    accept(2);
    const std::vector<int>& order = GetParam();
    for (int t : order)
        fire("Tree_Flames0" + std::to_string(t)).set_max_particles(5);
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_FALSE(CALLSYSTEM::JobDone) << "before tree " << i;
        hit("Tree_Flames0" + std::to_string(order[i]));
        // After the last tree the job check has already cleared the flags, so the final round is
        // let off. In the earlier rounds the flag of the tree just put out has to be set.
        EXPECT_TRUE(fmb(order[i] - 1) || i + 1 == order.size());
    }
    EXPECT_TRUE(CALLSYSTEM::JobDone);
    EXPECT_FALSE(fma(2));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(fmb(i)) << i;
}

// Rising, falling and two mixed orders, so that a check hanging on which tree comes last would
// fail in at least one of them.
INSTANTIATE_TEST_SUITE_P(Orders, TreeOrderTest,
                         ::testing::Values(std::vector<int>{1, 2, 3, 4}, std::vector<int>{4, 3, 2, 1},
                                           std::vector<int>{2, 4, 1, 3}, std::vector<int>{3, 1, 4, 2}));

TEST_F(FireRulesTest, JobFourCompletingMakesFurtherHitsChangeNothing) {
    accept(4);
    fire("Car").set_max_particles(15);
    fire("Jeep").set_max_particles(15);
    hit("Car");
    hit("Jeep");
    EXPECT_TRUE(CALLSYSTEM::JobDone);
    EXPECT_FALSE(fma(4));
    // Reset by hand without running a frame: the dispatcher has not acted, so if JobDone comes up
    // again it can only be from the hits below.
    CALLSYSTEM::JobDone = false;

    fire("Car").set_max_particles(300); // lit again, say by hand
    logs.clear();
    hit("Car", 3);
    hit("Jeep", 3);
    EXPECT_EQ(fire("Car").max_particles(), 300);
    EXPECT_EQ(fire("Jeep").max_particles(), 0);
    EXPECT_FALSE(fmb(0));
    EXPECT_FALSE(fmb(1));
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    EXPECT_EQ(logs.count("Water collide with Car"), 3);
    // The collision line is written for each hit, job or no job; the rule lines stop as soon as
    // the job is over.
    EXPECT_EQ(logs.count_containing("testing Flames"), 0);
}

TEST_F(FireRulesTest, AnyFireOutUnderJobZeroCompletesIt) {
    start_job_zero();
    // Two hits at 5 each. The job has to stay open while 5 is left, which shows that the check
    // waits for a fire to go out.
    fire("Boat fire Mission").set_max_particles(10);
    hit("Boat fire Mission");
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    hit("Boat fire Mission");
    EXPECT_TRUE(CALLSYSTEM::JobDone);
    EXPECT_FALSE(fma(0));
    EXPECT_TRUE(fmb(0)); // job 0 needs no flag and clears none
}

// ---- cubes ------------------------------------------------------------------------------------------

struct CubeCase {
    const char* name;
    int job;
    int lowerings; // rules matching one hit on a cube under that job
};

class CubeTest : public FireRulesTest, public ::testing::WithParamInterface<CubeCase> {};

TEST_P(CubeTest, OneHitLowersACubeOncePerMatchingRule) {
    const CubeCase& c = GetParam();
    // A budget of 60 outlasts even three lowerings, as 60 - 3 * 15 = 15. The cube never goes out
    // here, so neither the job check nor switching off can change the number of rules that match.
    add_fire(*sites[static_cast<std::size_t>(c.job)], "Cube", 60);
    if (c.job == 0)
        start_job_zero();
    else
        accept(c.job);
    logs.clear();
    hit("Cube");
    EXPECT_EQ(fire("Cube").max_particles(), 60 - 15 * c.lowerings);
    EXPECT_EQ(logs.count("Water collide with Cube"), 1);
    // Each cube rule that applies writes its own line with the name doubled, so the count of these
    // lines has to agree with the budget lost.
    EXPECT_EQ(logs.count("Water collide with CubeCube"), c.lowerings);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CubeTest,
                         ::testing::Values(CubeCase{"JobZero", 0, 3}, CubeCase{"JobOne", 1, 3},
                                           CubeCase{"JobTwo", 2, 2}, CubeCase{"JobThree", 3, 2},
                                           CubeCase{"JobFour", 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cube that goes out in a later cube rule completes its job there, and the rules after it see the job
// over: they neither lower the cube again nor log.
struct CubeEndsJobCase {
    const char* name;
    int job;
    std::vector<int> flags_before; // extinguished flags already set
    int lowerings;
    // googletest finds this through the argument type and prints the case name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const CubeEndsJobCase& c, std::ostream* os) { *os << c.name; }
};

class CubeEndsJobTest : public FireRulesTest, public ::testing::WithParamInterface<CubeEndsJobCase> {};

TEST_P(CubeEndsJobTest, LaterRulesReadTheFlagsTheJobCheckLeft) {
    const CubeEndsJobCase& c = GetParam();
    add_fire(*sites[static_cast<std::size_t>(c.job)], "Cube", 30);
    if (c.job == 0)
        start_job_zero();
    else
        accept(c.job);
    // Set after accept(), straight into the shared flags. Under job 1, flag 0 stands for a
    // building already out, and the cube supplies flag 1, which completes the pair.
    for (int i : c.flags_before)
        gm->Fire_Missionbools[static_cast<std::size_t>(i)] = true;
    logs.clear();
    hit("Cube"); // 30 -> 15 in the counting rule, 15 -> 0 in the next cube rule
    EXPECT_TRUE(CALLSYSTEM::JobDone);
    EXPECT_FALSE(fma(c.job));
    // Without the job ending midway, three rules would match in both cases; the missing third line
    // shows that the last rule read the new state.
    EXPECT_EQ(logs.count("Water collide with CubeCube"), c.lowerings);
    EXPECT_EQ(fire("Cube").max_particles(), 0);
    EXPECT_TRUE(object("Cube").active_self()); // not counted: the counting rule saw 15
    // Only the first cube rule adds to Check_Fire, and at that point the cube still had 15 left.
    EXPECT_EQ(jet->Check_Fire, 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CubeEndsJobTest,
                         ::testing::Values(CubeEndsJobCase{"JobZeroSkipsTheThirdCubeRule", 0, {}, 2},
                                           // Under job 1 the cube's flag completes the buildings' job, so the
                                           // last cube rule is off.
                                           CubeEndsJobCase{"JobOneSkipsTheLastCubeRule", 1, {0}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The job check runs its tests in order, each on what the ones before left.
struct CheckOrderCase {
    const char* name;
    std::vector<int> active; // FMA entries set
    std::vector<int> flags;  // FMB entries set
    int current;             // CM
    std::vector<int> active_after;
    bool raised;
    int check_list_after; // CheckList starts at -1
    friend void PrintTo(const CheckOrderCase& c, std::ostream* os) { *os << c.name; }
};

class CheckOrderTest : public FireRulesTest, public ::testing::WithParamInterface<CheckOrderCase> {};

TEST_P(CheckOrderTest, EachTestSeesTheStateTheEarlierOnesLeft) {
    const CheckOrderCase& c = GetParam();
    // Two entries make the fire count 2, the number the count test compares with. CheckList is set
    // to -1, which no count can equal, so any other value afterwards shows that the count test
    // ran.
    calls->Reset_.assign(2, {});
    Wate_Particle_Fire::CheckList = -1;
    for (int i : c.active)
        gm->FireMissionActive[static_cast<std::size_t>(i)] = true;
    for (int i : c.flags)
        gm->Fire_Missionbools[static_cast<std::size_t>(i)] = true;
    gm->Current_Mission = c.current;
    // Called directly with no hit before it, so only the check's own tests can change the state
    // and Check_Fire is still 0.
    jet->CHeck_mission();
    std::vector<int> active_after;
    // Collects the entries still set in rising order; the expected lists have to be written in the
    // same order.
    for (int i = 0; i < 5; ++i)
        if (fma(i)) active_after.push_back(i);
    EXPECT_EQ(active_after, c.active_after);
    EXPECT_EQ(CALLSYSTEM::JobDone, c.raised);
    EXPECT_EQ(Wate_Particle_Fire::CheckList, c.check_list_after);
}

// Each case fulfils two tests at once or nearly so, and the outcome tells which came first. In the
// buildings case jobs 1 and 3 are both active and share flags 0 and 1: the buildings' test uses
// them up, so job 3 stays active. In the last case the count of 0 is compared with 2 and nothing
// is raised.
INSTANTIATE_TEST_SUITE_P(
    Tests, CheckOrderTest,
    ::testing::Values(
        // J1 takes both shared flags, so J4 no longer finds them; the current job is over for J6.
        CheckOrderCase{"BuildingsBeforeTanker", {1, 3}, {0, 1}, 1, {3}, true, -1},
        // J2 takes all four, so J5 finds none.
        CheckOrderCase{"TreesBeforeCars", {2, 4}, {0, 1, 2, 3}, 2, {4}, true, -1},
        // J3 ends job 0, so the count test J6 no longer applies to it.
        CheckOrderCase{"BoatBeforeCount", {0}, {}, 0, {}, true, -1},
        // Nothing complete: J6 still records the fire count it compared with.
        CheckOrderCase{"CountRecordedWithoutRaising", {3}, {0}, 3, {3}, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireRulesTest, CubesSwitchedOffByTheCountingRuleCompleteTheJob) {
    // With a budget of 15 each cube goes out in the first cube rule, the one that switches it off
    // and counts it.
    GameObject& cube_site = make_site(9, {"Cube", "Cube"}, 15);
    calls->FireMission[2] = &cube_site;
    accept(2);
    // The dispatcher lists the fires of the accepted site, and the length of that list is how many
    // have to be counted before the job is done.
    ASSERT_EQ(calls->Reset_.size(), 2u);
    GameObject& first = cube_site.transform().child(0)->game_object();
    GameObject& second = cube_site.transform().child(1)->game_object();

    logs.clear();
    jet->on_particle_collision(first);
    EXPECT_FALSE(first.active_self());
    EXPECT_FALSE(first.get_component<ParticleSystem>()->is_playing());
    EXPECT_EQ(jet->Check_Fire, 1);
    // A cube sets the flag with the number of the running job: 2 here, 3 in the job 3 tests below.
    EXPECT_TRUE(fmb(2));
    EXPECT_EQ(Wate_Particle_Fire::CheckList, 2);
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    // Switched off by the first cube rule, so the later ones leave it alone.
    EXPECT_EQ(logs.count("Water collide with CubeCube"), 1);

    jet->on_particle_collision(second);
    // Check_Fire reaches 2, equal to the two fires listed, and that ends the job.
    EXPECT_TRUE(CALLSYSTEM::JobDone);
    // The job completes once: its flag goes and the count starts again, so a further check pays nothing.
    EXPECT_FALSE(fma(2));
    EXPECT_EQ(jet->Check_Fire, 0);
    // Long enough for the dispatcher to serve JobDone and pay out; the second wait of the same
    // length would show another payment.
    run_for(2.1f);
    EXPECT_EQ(store->get_int("total_diamond_collected", 0), 100);
    // The check is called once more with everything already settled. If the count or the active
    // entry had survived, it would raise JobDone again.
    jet->CHeck_mission();
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    run_for(2.1f);
    EXPECT_EQ(store->get_int("total_diamond_collected", 0), 100);
}

TEST_F(FireRulesTest, TheCubeCountStartsAgainForTheNextJob) {
    GameObject& cube_site = make_site(9, {"Cube", "Cube"}, 15);
    calls->FireMission[2] = &cube_site;
    accept(2);
    jet->on_particle_collision(cube_site.transform().child(0)->game_object());
    EXPECT_EQ(jet->Check_Fire, 1);
    calls->job_failed(); // one of two cubes out when the time ran out
    // Two cubes again on purpose: had the count of 1 been carried over, the first cube here would
    // make it 2 and finish the job with one fire still burning.
    GameObject& next_site = make_site(10, {"Cube", "Cube"}, 15);
    calls->FireMission[3] = &next_site;
    accept(3);
    jet->on_particle_collision(next_site.transform().child(0)->game_object());
    EXPECT_EQ(jet->Check_Fire, 1); // the late job's cube does not count for this one
    EXPECT_FALSE(CALLSYSTEM::JobDone);
    jet->on_particle_collision(next_site.transform().child(1)->game_object());
    EXPECT_TRUE(CALLSYSTEM::JobDone);
}

TEST_F(FireRulesTest, ACubePutOutByALaterRuleIsCountedOnTheNextHit) {
    // Three fires in the site, so a single cube counted cannot finish the job and cut the test
    // short.
    GameObject& cube_site = make_site(9, {"Cube", "olitanker", "bus"}, 1500);
    calls->FireMission[3] = &cube_site;
    accept(3);
    GameObject& cube = cube_site.transform().child(0)->game_object();
    ParticleSystem& f = *cube.get_component<ParticleSystem>();
    f.set_max_particles(30);

    jet->on_particle_collision(cube); // 30 -> 15 -> 0: out in the second cube rule
    EXPECT_EQ(f.max_particles(), 0);
    EXPECT_FALSE(f.is_playing());
    // The second cube rule stops the fire and sets the flag but leaves the object on and the count
    // alone. For that reason the next hit still finds it.
    EXPECT_TRUE(cube.active_self());
    EXPECT_TRUE(fmb(3));
    EXPECT_EQ(jet->Check_Fire, 0);

    jet->on_particle_collision(cube); // reads 0 again in the counting rule
    // The object is switched off now, so later hits find no active fire on it and it cannot be
    // counted twice.
    EXPECT_FALSE(cube.active_self());
    EXPECT_EQ(jet->Check_Fire, 1);
    EXPECT_FALSE(CALLSYSTEM::JobDone); // one of three
}

TEST_F(FireRulesTest, CheckFireIsPerJet) {
    GameObject& cube_site = make_site(9, {"Cube", "Cube"}, 15);
    calls->FireMission[2] = &cube_site;
    accept(2);
    GameObject& other_jet = rt.scene().create("Hose_Water_Particles 2");
    auto& second_jet = other_jet.add_component<Wate_Particle_Fire>();
    // Each jet puts out one cube. Both counts stand at 1, neither reaches 2, and so the job stays
    // open although no cube is burning.
    jet->on_particle_collision(cube_site.transform().child(0)->game_object());
    second_jet.on_particle_collision(cube_site.transform().child(1)->game_object());
    EXPECT_EQ(jet->Check_Fire, 1);
    EXPECT_EQ(second_jet.Check_Fire, 1);
    EXPECT_FALSE(CALLSYSTEM::JobDone);
}

// ---- log lines --------------------------------------------------------------------------------------

struct LineCase {
    const char* name;
    // -1 means that no job is started at all; 0 goes through start_job_zero, as the dispatcher
    // does not hand it out.
    int job;
    const char* fire;
    // Budget lost by one hit; 0 where no rule applies.
    int step;
    std::vector<std::string> lines;
};

class LineTest : public FireRulesTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, EachHitLogsTheCollisionAndTheRulesSuffix) {
    const LineCase& c = GetParam();
    // Done before the job starts, so that fires of other jobs are active too. When such a fire
    // keeps its budget, it is the job condition that held the rule back and not a switched-off
    // object.
    for (GameObject* site : sites)
        site->set_active(true); // every fire can be hit
    if (c.job == 0)
        start_job_zero();
    else if (c.job > 0)
        accept(c.job);
    logs.clear();
    hit(c.fire);
    EXPECT_EQ(water_lines(), c.lines);
    EXPECT_EQ(fire(c.fire).max_particles(), 1500 - c.step);
}

// The texts are compared letter by letter, odd spellings included. The suffix follows the name
// without a space, the bus has the tanker's name in its suffix, and the tree and boat rules write
// no second line.
INSTANTIATE_TEST_SUITE_P(
    Fires, LineTest,
    ::testing::Values(
        LineCase{"Building1",
                 1,
                 "missoin fire 2 building 1",
                 15,
                 {"Water collide with missoin fire 2 building 1",
                  "Water collide with missoin fire 2 building 1testing Bulding 1"}},
        LineCase{"Building2",
                 1,
                 "missoin fire 2 building 2",
                 15,
                 {"Water collide with missoin fire 2 building 2",
                  "Water collide with missoin fire 2 building 2testing Bulding 2"}},
        LineCase{"Tree", 2, "Tree_Flames03", 5, {"Water collide with Tree_Flames03"}},
        LineCase{"Boat", 0, "Boat fire Mission", 5, {"Water collide with Boat fire Mission"}},
        LineCase{
            "Tanker",
            3,
            "olitanker",
            15,
            {"Water collide with olitanker", "Water collide with olitankertesting Flames (1) olitanker"}},
        LineCase{"Bus",
                 3,
                 "bus",
                 15,
                 {"Water collide with bus", "Water collide with bustesting Flames (3) olitanker"}},
        LineCase{"Car", 4, "Car", 15, {"Water collide with Car", "Water collide with Cartesting Flames Car"}},
        LineCase{"Jeep",
                 4,
                 "Jeep",
                 15,
                 {"Water collide with Jeep", "Water collide with Jeeptesting Flames Jeeep"}},
        // Fires of a job that is not running, and nothing running at all: only the first line.
        LineCase{"OtherJobsFire", 2, "Car", 0, {"Water collide with Car"}},
        LineCase{"NoJob", -1, "bus", 0, {"Water collide with bus"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireRulesTest, HitsOnUnknownObjectsOnlyLogTheCollision) {
    accept(1);
    GameObject& lamp = rt.scene().create("Lamp post");
    // A live fire is put below the lamp on purpose: the name alone has to keep the rules away, not
    // the lack of something to put out.
    ParticleSystem& glow = add_fire(lamp, "Glow", 1500);
    logs.clear();
    jet->on_particle_collision(lamp);
    EXPECT_EQ(water_lines(), std::vector<std::string>{"Water collide with Lamp post"});
    EXPECT_EQ(glow.max_particles(), 1500);
}

// ---- the second dispatcher's tagged fires -----------------------------------------------------------------

struct TaggedCase {
    const char* name;
    bool dispatcher;
    bool job_active;
    int budget_after;
};

class TaggedFireTest : public FireRulesTest, public ::testing::WithParamInterface<TaggedCase> {};

TEST_P(TaggedFireTest, TaggedFiresLoseBudgetOnlyWhileTheSecondDispatchersJobIsActive) {
    const TaggedCase& c = GetParam();
    game::MisisonCallSystem* second = c.dispatcher ? &second_dispatcher(c.job_active) : nullptr;
    GameObject& shed = rt.scene().create("Shed");
    shed.set_tag("Fire");
    ParticleSystem& f = add_fire(shed, "Flames", 1500);
    hit("Shed");
    EXPECT_EQ(f.max_particles(), c.budget_after);
    if (second) {
        EXPECT_EQ(second->Total_Fire_Off, -1); // nothing went out
    }
}

INSTANTIATE_TEST_SUITE_P(Dispatcher, TaggedFireTest,
                         ::testing::Values(TaggedCase{"NoSecondDispatcher", false, false, 1500},
                                           TaggedCase{"JobNotActive", true, false, 1500},
                                           TaggedCase{"JobActive", true, true, 1485}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireRulesTest, ATaggedFireThatGoesOutIsSwitchedOffAndCounted) {
    game::MisisonCallSystem& second = second_dispatcher(true);
    Wate_Particle_Fire::Number_ofFire_Off = 2;

    // A tagged cube under a running call job: once switched off, the cube rules leave it alone.
    GameObject& cube_site = make_site(9, {"Cube"}, 15);
    calls->FireMission[3] = &cube_site;
    accept(3);
    GameObject& cube = cube_site.transform().child(0)->game_object();
    cube.set_tag("Fire");
    logs.clear();
    jet->on_particle_collision(cube);
    EXPECT_FALSE(cube.active_self());
    EXPECT_EQ(Wate_Particle_Fire::Number_ofFire_Off, 3);
    EXPECT_EQ(second.Total_Fire_Off, 3);
    EXPECT_EQ(jet->Check_Fire, 0);
    EXPECT_FALSE(fmb(3));
    EXPECT_EQ(water_lines(), std::vector<std::string>{"Water collide with Cube"});
}

// ---- bad scenes -------------------------------------------------------------------------------------

TEST_F(FireRulesTest, MissingControllerOrShortFlagArraysAreLoggedNotFatal) {
    accept(3);
    // Shortened after the job was accepted, with only entry 0 left. The bus needs entry 1, so
    // putting it out logs the missing entry, and the job check logs the sizes it needs and raises
    // nothing.
    gm->Fire_Missionbools.resize(1);
    fire("bus").set_max_particles(15);
    hit("bus");
    EXPECT_EQ(logs.count("Wate_Particle_Fire: FireMissionActive needs 5 entries and Fire_Missionbools 4"), 1);
    EXPECT_EQ(logs.count("Wate_Particle_Fire: Fire_Missionbools has no entry 1"), 1);
    EXPECT_FALSE(CALLSYSTEM::JobDone);

    // Cleared before the new jet is created, so that jet never gets a controller. The tanker keeps
    // its 1500 although job 3 was accepted.
    game::GameManager::Instance = nullptr;
    GameObject& lone_jet = rt.scene().create("Lone jet");
    auto& lone = lone_jet.add_component<Wate_Particle_Fire>();
    lone.on_particle_collision(object("olitanker"));
    EXPECT_EQ(logs.count("Wate_Particle_Fire: no GameManager, only the tagged-fire rule can apply"), 1);
    EXPECT_EQ(fire("olitanker").max_particles(), 1500);
}

// ---- through the particle world ---------------------------------------------------------------------------

TEST_F(FireRulesTest, TheJetsParticlesPutOutABuildingThroughItsCollider) {
    // Set 60 units aside, so that the jet has only building 1 in front of it.
    object("missoin fire 2 building 2").transform().set_position(engine::Vec3(60.0f, 0.0f, 0.0f));
    GameObject& building = object("missoin fire 2 building 1");
    building.add_component<engine::BoxCollider>(engine::Vec3(4.0f));
    accept(1);
    // Eight units off, outside the collider around the building, so the particles have to travel
    // before the first hit.
    open_jet(engine::Vec3(0.0f, 0.0f, -8.0f));
    run_for(1.0f);
    // Each fixed step with a hit is one hit: one collision line, one rule line, one step of 15.
    const int hits = logs.count("Water collide with missoin fire 2 building 1");
    // A lower bound only, since the exact number depends on the flight of the particles. The
    // checks after it are exact, as they are worked out from the hits counted.
    EXPECT_GT(hits, 10);
    EXPECT_EQ(logs.count("Water collide with missoin fire 2 building 1testing Bulding 1"), hits);
    EXPECT_EQ(fire("missoin fire 2 building 1").max_particles(), 1500 - 15 * hits);

    // 45 / 15 = 3 hits are enough to put it out, which half a second of the running jet has to
    // deliver.
    fire("missoin fire 2 building 1").set_max_particles(45);
    run_for(0.5f);
    EXPECT_EQ(fire("missoin fire 2 building 1").max_particles(), 0);
    EXPECT_FALSE(fire("missoin fire 2 building 1").is_playing());
    EXPECT_TRUE(fmb(0));
}

} // namespace
} // namespace missions_test
