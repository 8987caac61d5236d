// The second call dispatcher: its draw, the record's countdown, completion by counting tagged fires, the
// late result, relighting, the arrow, and one job never paying twice.
#include "MissionScene.h"

#include "game/gameplay/GameplaySignals.h"
#include "game/missions/MisisonCallSystem.h"

namespace missions_test {
namespace {

using game::MisisonCallSystem;
using game::Wate_Particle_Fire;

// The fixture adds a second dispatcher, with its own panels, countdown label and arrow, to the
// scene that MissionScene builds. A test gets a job either through ring(), which waits for a real
// draw, or through accept2(), which fixes the job number. It then hits fires with the jet and
// steps frames, because the dispatcher reacts to time and to counted fires on a frame. Outcomes
// are read from the panels, the dispatcher's public fields and the stored diamond total.
class SecondDispatcherTest : public MissionScene {
  protected:
    MisisonCallSystem* d = nullptr;
    GameObject* call2 = nullptr;
    GameObject* result2 = nullptr;
    GameObject* time2 = nullptr;
    engine::Text* count2 = nullptr;
    engine::Text* result_text2 = nullptr;
    std::vector<GameObject*> sites2;
    GameObject* arrow = nullptr;

    void SetUp() override {
        MissionScene::SetUp();
        calls->game_object().set_active(false); // only the second dispatcher rings here
        engine::Scene& s = rt.scene();
        call2 = &s.create("Call2");
        result2 = &s.create("Result2");
        time2 = &s.create("Time2");
        count2 = &s.create("Count2", *time2).add_component<engine::Text>();
        result_text2 = &s.create("ResultText2", *result2).add_component<engine::Text>();
        // The panels start switched off because the tests take an active panel as the sign that a
        // call or a result has arrived.
        for (GameObject* p : {call2, result2, time2})
            p->set_active(false);
        arrow = &s.create("Arrow");
        gm->Directional_Arrow_obj = arrow;

        GameObject& obj = s.create("MisisonCallSystem");
        d = &obj.add_component<MisisonCallSystem>();
        // Jobs 0 and 1 get two fires each with 45 and 55 seconds; job 2 gets no fires and 65
        // seconds. The loop runs after d is assigned, since add_site appends to the dispatcher's
        // lists.
        for (int k = 0; k < 3; ++k)
            add_site(k, k == 2 ? 0 : 2, 45 + 10 * k);
        // This matches the three sites added above. Some tests lower it to 1 or 2 to narrow the
        // draw while the sites themselves stay in place.
        d->TotalMissions = 3;
        d->UI_call_Panel = call2;
        d->MissionComplete_panel = result2;
        d->Smily_face = &s.create("Smile2", *result2);
        d->sad_Face = &s.create("Sad2", *result2);
        d->time_Panel = time2;
        d->TimeTrailMission1Text = count2;
        d->MisionComplete_text = result_text2;
    }

    // A site of `fires` tagged fires 200 m east, each a tagged box whose flames sit on a child.
    void add_site(int k, int fires, int seconds) {
        GameObject& site = rt.scene().create("Site2_" + std::to_string(k));
        site.transform().set_position(engine::Vec3(200.0f + 50.0f * k, 0.0f, 0.0f));
        // The site stays dark until its job is accepted, so a test can tell from active_self
        // whether its job was started or put away.
        site.set_active(false);
        game::Mission_Container record;
        record.Mission_TimeLeft = seconds;
        for (int f = 0; f < fires; ++f) {
            GameObject& fire = rt.scene().create("TaggedFire", site);
            fire.set_tag("Fire");
            record.Fires_Particles.emplace_back(&add_fire(fire, "Flames", 30));
        }
        // Completion compares the fires put out with this number, so it has to equal the fires
        // created above. With 0 the job is complete on its first frame.
        record.total_FireIn_missions = fires;
        // The site, its record and the sites2 entry share one index, so add_site must be called
        // with k rising from 0 without gaps.
        d->Missions_Array.emplace_back(&site);
        d->mission_ContainersList.push_back(record);
        sites2.push_back(&site);
    }
    // The fire is found by its position among the site's children, which is the order add_site
    // created them in. The flames sit one level lower and do not shift the index.
    GameObject& tagged(int site, int f) { return sites2[site]->transform().child(f)->game_object(); }
    void put_out(int site, int f) {
        GameObject& fire = tagged(site, f);
        jet->on_particle_collision(fire); // 30 -> 15
        jet->on_particle_collision(fire); // -> 0: out and switched off
    }
    // A speed of 50 is above the 30 that a call needs, so what remains is the dispatcher's own
    // wait. Callers check that the result is above 0 before they use the draw.
    double ring(float max_seconds = 30.0f) {
        drive_at(50.0f);
        return run_until([&] { return call2->active_self(); }, max_seconds);
    }
    // Accepts the ringing call for `job`, as if the draw had given it.
    void accept2(int job) {
        // The call state and job number are set before AcceptCall runs, which skips both the wait
        // and the speed condition and makes the job predictable.
        d->MissionCalled = true;
        d->RandomMission_Number = job;
        d->Temp = job;
        d->AcceptCall();
    }
    int diamonds() { return store->get_int("total_diamond_collected", 0); }
    // Whole frames, then a short one, so the last frame lands on game time t.
    void land_at(double t) {
        // The loop stops with at most one frame left to go, and the remainder is run as a single
        // shorter frame. If t has already passed, no frame runs at all.
        while (now() + kFrame < t)
            rt.frame(kFrame);
        if (t > now()) rt.frame(static_cast<float>(t - now()));
    }
};

// A draw never repeats the job before it, and the starting value counts as job 0. With two jobs
// that leaves one choice each time: 1, then 0, then 1, then 0.
TEST_F(SecondDispatcherTest, WithTwoJobsTheFirstCallIsOneAndLaterCallsAlternate) {
    d->TotalMissions = 2;
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i) {
        // The limit of 60 seconds leaves room for the 25 second wait that follows a decline.
        ASSERT_GT(ring(60.0f), 0.0);
        drawn.push_back(d->RandomMission_Number);
        d->declineCall();
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(SecondDispatcherTest, TheFirstCallNeverDrawsIndexZeroAndNoCallRepeats) {
    // Starting from 0 makes the first pass check that index 0 is not drawn first; later passes
    // check against the call just declined.
    int previous = 0;
    for (int i = 0; i < 12; ++i) {
        ASSERT_GT(ring(60.0f), 0.0);
        EXPECT_NE(d->RandomMission_Number, previous);
        previous = d->RandomMission_Number;
        d->declineCall();
    }
}

TEST_F(SecondDispatcherTest, TooFewJobsLogAndRetryLikeADecline) {
    // Index 0 is excluded from the first draw, so a total of 1 leaves nothing to pick.
    d->TotalMissions = 1;
    drive_at(50.0f);
    // Six seconds takes the run past the first call's wait of 5 seconds, so the draw has been
    // tried by then.
    run_for(6.0f);
    EXPECT_FALSE(call2->active_self());
    EXPECT_FALSE(d->MissionCalled);
    EXPECT_GE(logs.count_containing("leaves no job to draw"), 1);
}

TEST_F(SecondDispatcherTest, AcceptingStartsTheRecordsCountdownAndPointsTheArrow) {
    accept2(0);
    EXPECT_TRUE(sites2[0]->active_self());
    EXPECT_TRUE(time2->active_self());
    EXPECT_TRUE(gm->IsMissionIsActive);
    EXPECT_EQ(gm->Current_Mission, 0);
    EXPECT_TRUE(d->Active_MisisonContainer.MissionActive);
    // The signal works as a question: emit() hands back a value whose accepted flag tells the
    // caller that a job is running.
    EXPECT_TRUE(rt.scene().signal<game::SecondCallAccepted>().emit().accepted);
    rt.frame(kFrame);
    EXPECT_EQ(count2->text, "Time Left:45");
    // The arrow faces the site, east of the origin.
    EXPECT_NEAR(arrow->transform().euler_angles().y, 90.0f, 1.0f);
}

TEST_F(SecondDispatcherTest, PuttingOutTheTaggedFiresCompletesAndPaysOnce) {
    accept2(1);
    put_out(1, 0);
    EXPECT_FALSE(tagged(1, 0).active_self());
    // The count rises during the collision itself, while completion is noticed on the next frame.
    // That is why a frame is run before accepted is checked.
    EXPECT_EQ(d->Total_Fire_Off, 1);
    rt.frame(kFrame);
    EXPECT_TRUE(d->accepted);
    put_out(1, 1);
    rt.frame(kFrame);
    EXPECT_FALSE(d->accepted);
    EXPECT_FALSE(d->MissionCalled);
    EXPECT_FALSE(gm->IsMissionIsActive);
    // The job ends on the frame that reaches the count, but the payment waits for the result 2
    // seconds later.
    EXPECT_EQ(diamonds(), 0);
    run_for(2.05f);
    EXPECT_EQ(diamonds(), 100);
    EXPECT_TRUE(result2->active_self());
    EXPECT_EQ(result_text2->text, "Job Completed");
    EXPECT_TRUE(d->Smily_face->active_self());
    EXPECT_FALSE(sites2[1]->active_self());
    EXPECT_FALSE(time2->active_self());
    // A count of exactly one shows that the completion check did not run again during the 2 second
    // wait.
    EXPECT_EQ(logs.count("Checking the job completed method"), 1);
    // The result closes through the loading advert and the fires are lit again with budget 2000.
    run_for(5.1f);
    EXPECT_FALSE(result2->active_self());
    EXPECT_EQ(advert_shows, 1);
    for (int f = 0; f < 2; ++f) {
        EXPECT_TRUE(tagged(1, f).active_self());
        EXPECT_EQ(tagged(1, f).get_component_in_children<ParticleSystem>(true)->max_particles(), 2000);
    }
    // Ten more seconds with the fires lit again must not bring a second payment.
    run_for(10.0f);
    EXPECT_EQ(diamonds(), 100);
}

TEST_F(SecondDispatcherTest, ACallAcceptedBeforeTheResultKeepsRunningAndThePaidJobIsTheFinishedOne) {
    accept2(0);
    put_out(0, 0);
    put_out(0, 1);
    rt.frame(kFrame); // count reached: the result follows in 2 s
    accept2(1);       // a new call answered in those 2 s
    put_out(1, 0);
    run_for(2.1f);
    // The payment and the site switched off belong to job 0, although the current job number has
    // been 1 since the second accept. The result therefore has to remember which job finished.
    EXPECT_EQ(diamonds(), 100);
    EXPECT_FALSE(sites2[0]->active_self()); // the finished site goes dark
    EXPECT_TRUE(sites2[1]->active_self());  // the new one keeps burning
    EXPECT_TRUE(d->accepted);
    EXPECT_TRUE(time2->active_self());
    EXPECT_EQ(d->Total_Fire_Off, 1); // its own fire still counts
    run_for(5.1f);
    EXPECT_FALSE(tagged(1, 0).active_self()); // the relight is the finished job's, not this one's
    put_out(1, 1);
    // The wait covers the frame that notices the second fire and the 2 seconds before the result,
    // bringing the total from 100 to 200.
    run_for(2.2f);
    EXPECT_EQ(diamonds(), 200);
}

TEST_F(SecondDispatcherTest, RunningLateFailsOnTheFrameAfterTheCrossing) {
    accept2(0); // 45 s, two fires
    put_out(0, 0);
    const double accepted_at = now();
    // Checking accepted after each frame proves the job survives up to and including the frame on
    // which TimeLeft reaches zero or below.
    while (d->TimeLeft > 0.0f) {
        rt.frame(kFrame);
        ASSERT_TRUE(d->accepted) << "failed with " << d->TimeLeft << " s left";
    }
    // The crossing frame: the countdown is out but the job still runs.
    EXPECT_NEAR(now() - accepted_at, 45.0, kFrame * 1.5);
    EXPECT_TRUE(d->accepted);
    EXPECT_FALSE(result2->active_self());
    // This counter goes up when a job ends late, by one on the next frame here. A completed job
    // leaves it at 0, as the following test checks.
    EXPECT_EQ(store->get_int("Mission_Completed_Counter", 0), 0);
    rt.frame(kFrame);
    EXPECT_FALSE(d->accepted);
    EXPECT_TRUE(result2->active_self());
    EXPECT_EQ(result_text2->text, "Your are Late");
    EXPECT_TRUE(d->sad_Face->active_self());
    EXPECT_FALSE(d->Smily_face->active_self());
    EXPECT_FALSE(sites2[0]->active_self());
    // One fire was put out before time ran out. Both counts must return to 0, or the next job
    // would begin with a fire already counted.
    EXPECT_EQ(d->Total_Fire_Off, 0);
    EXPECT_EQ(Wate_Particle_Fire::Number_ofFire_Off, 0);
    EXPECT_EQ(store->get_int("Mission_Completed_Counter", 0), 1);
    EXPECT_EQ(diamonds(), 0);
    // Then a completed job shows the smiling face.
    run_for(5.1f);
    accept2(1);
    put_out(1, 0);
    put_out(1, 1);
    run_for(2.1f);
    EXPECT_EQ(result_text2->text, "Job Completed");
    EXPECT_TRUE(d->Smily_face->active_self());
    EXPECT_FALSE(d->sad_Face->active_self());
}

TEST_F(SecondDispatcherTest, TheLastFirePutOutBeforeTheCrossingFrameStillCompletes) {
    accept2(0);
    put_out(0, 0);
    // The loop ends with no more than one frame of time left, so the next frame is the one that
    // crosses zero.
    while (d->TimeLeft > kFrame)
        rt.frame(kFrame);
    put_out(0, 1); // the next frame crosses 0 and counts the fire
    rt.frame(kFrame);
    EXPECT_LE(d->TimeLeft, 0.0f);
    // When the last fire and the end of the countdown fall on the same frame, completion wins over
    // lateness.
    EXPECT_FALSE(d->accepted);
    run_for(2.1f);
    EXPECT_EQ(result_text2->text, "Job Completed");
    EXPECT_EQ(diamonds(), 100);
    EXPECT_EQ(store->get_int("Mission_Completed_Counter", 0), 0);
}

TEST_F(SecondDispatcherTest, AJobWithNoFiresCompletesOnItsFirstFrame) {
    // Job 2 has a total of 0, which the count of 0 already matches.
    accept2(2);
    rt.frame(kFrame);
    EXPECT_FALSE(d->accepted);
    run_for(2.1f);
    EXPECT_EQ(diamonds(), 100);
}

TEST_F(SecondDispatcherTest, TaggedFiresOutsideARunningJobLoseNothing) {
    // The site is lit by hand without accepting a job. One hit would take a running job's fire
    // from 30 to 15, but here the budget stays at 30.
    sites2[0]->set_active(true);
    jet->on_particle_collision(tagged(0, 0));
    EXPECT_EQ(tagged(0, 0).get_component_in_children<ParticleSystem>(true)->max_particles(), 30);
}

// Each wait of the dispatcher, from the moment it starts: a frame before it ends nothing has happened, a
// frame after it has.
class SecondDispatcherWaitTest;
// Each row pairs a way to start a wait with the condition that ends it. The class is declared
// beforehand because the row holds pointers to its members while the class itself takes the row as
// its parameter.
struct Wait {
    const char* what;
    double (SecondDispatcherWaitTest::*begin)(); // brings the wait about; returns the game time it starts
    bool (SecondDispatcherWaitTest::*over)();
    double seconds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Wait.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Wait& w, std::ostream* os) {
    *os << w.what << " (" << w.seconds << " s)";
}

class SecondDispatcherWaitTest : public SecondDispatcherTest, public ::testing::WithParamInterface<Wait> {
  public:
    // These helpers are public because the table below takes their addresses from outside the
    // class.
    bool rings() { return call2->active_self() && d->ringing(); }
    bool declined() { return !call2->active_self() && !d->MissionCalled; }
    bool result_shown() { return result2->active_self(); }
    // The advert count separates a result that was shown and closed from one that has not appeared
    // yet, as the panel is off in both cases.
    bool result_closed() { return !result2->active_self() && advert_shows == 1; }

    double first_frame() {
        drive_at(50.0f);
        // The first wait is measured from the dispatcher's first frame, so the time is read after
        // that frame.
        rt.frame(kFrame);
        return now();
    }
    double ringing_call() {
        EXPECT_GT(ring(), 0.0);
        return now();
    }
    double declined_call() {
        ringing_call();
        d->declineCall();
        return now();
    }
    double unanswered_call() {
        ringing_call();
        // The limit is one second beyond the 20 seconds after which an unanswered call is
        // declined.
        run_until([&] { return !call2->active_self(); }, 21.0f);
        return now();
    }
    double late_job() {
        // Standing still keeps another call from ringing while the job and its result are being
        // timed. The same holds in fires_out().
        drive_at(0.0f);
        accept2(0);
        // Job 0 allows 45 seconds, so 50 is enough to see it fail.
        run_until([&] { return result_shown(); }, 50.0f);
        return now();
    }
    double fires_out() {
        drive_at(0.0f);
        accept2(0);
        put_out(0, 0);
        put_out(0, 1);
        rt.frame(kFrame); // the count is reached on this frame
        EXPECT_FALSE(d->accepted);
        return now();
    }
    double completed_job() {
        fires_out();
        run_until([&] { return result_shown(); }, 3.0f);
        return now();
    }
    // The same, then driving fast enough for the next call.
    double late_job_driving() {
        const double from = late_job();
        // The speed changes after the start time is taken, so the wait still counts from the
        // moment the result appeared.
        drive_at(50.0f);
        return from;
    }
    double completed_job_driving() {
        const double from = completed_job();
        drive_at(50.0f);
        return from;
    }
};

TEST_P(SecondDispatcherWaitTest, EndsOnItsBoundary) {
    constexpr double kEdge = 0.01;
    const Wait& w = GetParam();
    const double from = (this->*w.begin)();
    // A wait of 25 seconds is checked at 24.99 and again at 25.01. Landing on exact times keeps
    // the frame length from blurring the boundary.
    land_at(from + w.seconds - kEdge);
    EXPECT_FALSE((this->*w.over)()) << "over before " << w.seconds << " s";
    land_at(from + w.seconds + kEdge);
    EXPECT_TRUE((this->*w.over)()) << "not over after " << w.seconds << " s";
}

using W = SecondDispatcherWaitTest;
// The waits for the next call after a job, 50 seconds when late and 35 when completed, count from
// the result panel and not from the last fire. The final argument turns each row's text into a
// test name, so the texts must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Waits, SecondDispatcherWaitTest,
    ::testing::Values(Wait{"FirstCallAfterTheFirstFrame", &W::first_frame, &W::rings, 5.0},
                      Wait{"NextCallAfterADecline", &W::declined_call, &W::rings, 25.0},
                      Wait{"UnansweredCallIsDeclined", &W::ringing_call, &W::declined, 20.0},
                      Wait{"NextCallAfterAnUnansweredOne", &W::unanswered_call, &W::rings, 25.0},
                      Wait{"NextCallAfterALateJob", &W::late_job_driving, &W::rings, 50.0},
                      Wait{"NextCallAfterACompletedJob", &W::completed_job_driving, &W::rings, 35.0},
                      Wait{"ResultAfterTheFiresAreOut", &W::fires_out, &W::result_shown, 2.0},
                      Wait{"CompletedResultPanel", &W::completed_job, &W::result_closed, 5.0},
                      Wait{"LateResultPanel", &W::late_job, &W::result_closed, 5.0}),
    [](const ::testing::TestParamInfo<Wait>& info) { return std::string(info.param.what); });

TEST_F(SecondDispatcherTest, CallsRingOnlyAboveThirtyKilometresAnHour) {
    drive_at(29.8f);
    // Eight seconds is longer than the first wait of 5, so speed is what holds the call back.
    run_for(8.0f);
    EXPECT_FALSE(d->ringing());
    EXPECT_FALSE(call2->active_self());
    drive_at(30.2f);
    // A single frame above 30 is enough: the time already waited still counts and the wait does
    // not start again.
    rt.frame(kFrame);
    EXPECT_TRUE(d->ringing());
    EXPECT_TRUE(call2->active_self());
}

} // namespace
} // namespace missions_test
