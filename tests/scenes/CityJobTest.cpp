// A call from ring to reward on the real city level, and a call that runs out of time.
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/AdNetwork.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"
#include "tests/scenes/CityPlay.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Plays one call on the city level from its ring to its result, then through the advert or
// straight back to play. The fixture loads the level with the advert network on its default
// settings. Play in each test starts with drive_until_call, which picks the vehicle and leaves the
// call ringing; only then is AcceptCall pressed. The reward test goes on to park at the site the
// dispatcher drew and puts its fires out with the water cannon, while the other two let the
// countdown expire.
struct CityFixture : CityPlay {
    CityFixture() : CityPlay(3) {}
    void SetUp() override {
        kit::ads::configure({}); // the network fills every request after its usual delay
        load_city();
    }
    game::CALLSYSTEM& calls() { return *game::CALLSYSTEM::Instance_CallingSystem; }
    void drive_until_call() {
        press("Car1");
        rt.frame(kDt);
        // Choosing the car must leave the game clock at normal speed, because the timed waits that
        // follow are measured on it.
        ASSERT_EQ(rt.time().time_scale, 1.0f);
        ASSERT_TRUE(shown(gm().Tutorial_animatior)); // the first game's hint: drive and wait for a call
        controller().set_input(1.0f, 0.0f, 0.0f);
        ASSERT_TRUE(run_until([&] { return shown(calls().CallUI_Object); }, 20.0));
        rt.frame(kDt);
        EXPECT_FALSE(shown(gm().Tutorial_animatior)) << "the hint goes once the call rings";
        EXPECT_GE(rt.time().time, 5.0); // no call in the first 5 s
        // Shows that the call rang while the truck was really moving, not merely with the throttle
        // input set.
        EXPECT_GT(controller().speed_kmh(), 30.0f);
        // Replaces the drive input, which would otherwise stay in force while the test answers the
        // call.
        controller().set_input(0.0f, 0.0f, 1.0f, true);
    }
    // Puts the stopped truck on the site's approach spot facing the first fire.
    void park_at_site(int site) {
        // Sites are looked up by the dispatcher's own mission number, so job 3 parks at
        // sites.at(3). The site needs at least one fire, since the first one sets the heading.
        const scenes::JobSite& s = scenes::city_layout().sites.at(site);
        Transform& t = truck().transform();
        Vec3 to = s.fires.front().position - s.approach;
        t.set_position(s.approach + Vec3(0, 1.5f, 0));
        t.set_rotation(quat_from_euler({0, yaw_of(to), 0}));
        truck().get_component<Rigidbody>()->set_velocity(Vec3(0));
        // The condition is never true, so this simply plays one second, letting the truck drop
        // from 1.5 m up and settle before it sprays.
        run_until([] { return false; }, 1.0);
    }
};

TEST_F(CityFixture, AnsweredCallPaysOneHundredDiamondsAndRelightsTheSite) {
    drive_until_call();
    // The dispatcher draws the job, so the site, its active flag and the parking spot below all
    // follow from this number rather than a fixed one.
    int job = calls().RandomMission;
    ASSERT_GE(job, 1);
    ASSERT_LE(job, 4);
    GameObject* ring_hint = rt.find_any("RingHintPanel");
    ASSERT_NE(ring_hint, nullptr);
    EXPECT_FALSE(ring_hint->active_in_hierarchy()) << "no mission hint over a ringing call";
    press("AcceptCall");
    GameObject* site = calls().FireMission[job].get();
    ASSERT_TRUE(site->active_in_hierarchy()); // the site lights
    EXPECT_TRUE(gm().FireMissionActive[job]);
    EXPECT_EQ(calls().TimeTrailMission1Text->text, "Time Left:120");
    rt.frame(kDt);
    // A frame of the countdown has passed and the text must still read 120, not drop to 119 at the
    // first fraction of a second.
    EXPECT_EQ(calls().TimeTrailMission1Text->text, "Time Left:120");
    EXPECT_FALSE(ring_hint->active_in_hierarchy()) << "nor while the job runs";

    park_at_site(job);
    auto* cannon = truck().get_component_in_children<kit::WaterCannon>();
    ASSERT_NE(cannon, nullptr);
    gm().Vehicle_instance->WaterSpray_ON();
    for (Transform* child : site->transform().children()) {
        GameObject& fire = child->game_object();
        // Children without flames give null and are passed over, as is SiteLight, which is not a
        // fire to put out.
        ParticleSystem* flames = game::Wate_Particle_Fire::fire_of(fire);
        if (!flames || fire.name() == "SiteLight") continue;
        EXPECT_EQ(flames->max_particles(), 1500);
        ASSERT_TRUE(run_until(
            [&] {
                // The condition also does the aiming: it is repeated as the wait runs, so the
                // cannon keeps tracking the fire while the truck or nozzle moves.
                cannon->aim_at(fire.transform().position());
                // Water wears a fire down through its particle limit: it starts at 1500 and counts
                // as out at 0.
                return flames->max_particles() == 0;
            },
            40.0))
            << fire.name();
        EXPECT_TRUE(logs.contains("Water collide with " + fire.name()));
    }
    // The last fire out raised JobDone; the dispatcher serves it on its next frame.
    ASSERT_TRUE(run_until([&] { return !calls().accepted; }, 1.0));
    // Taken as soon as the dispatcher drops the accepted job, so that the two-second pause before
    // the result panel can be measured from it.
    double served = rt.time().time;
    gm().Vehicle_instance->Water_Spray_OFF();
    EXPECT_FALSE(game::CALLSYSTEM::JobDone);
    ASSERT_TRUE(run_until([&] { return shown(calls().MissionComplete_panel); }, 3.0));
    EXPECT_NEAR(rt.time().time - served, 2.0, 0.05);
    EXPECT_EQ(calls().MisionComplete_text->text, "Job Completed");
    EXPECT_TRUE(shown(calls().Smily_face));
    EXPECT_FALSE(shown(calls().sad_Face));
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100);
    EXPECT_EQ(gm().CashShow->text, "100");
    double shown_at = rt.time().time;
    ASSERT_TRUE(run_until([&] { return !shown(calls().MissionComplete_panel); }, 6.0));
    EXPECT_NEAR(rt.time().time - shown_at, 5.0, 0.05);
    EXPECT_FALSE(site->active_self()); // switched off, its fires relit for next time
    for (auto& f : calls().Reset_) {
        EXPECT_EQ(f->max_particles(), 1500);
        EXPECT_TRUE(f->is_playing());
    }

    // The result panel closed through the loading-advert panel: an interstitial had loaded by now, so the
    // loading panel covers the screen for 3 s, then the advert freezes the game until the player closes it.
    EXPECT_EQ(logs.count("Ad Call here KELVO"), 1);
    GameObject* loading = rt.find_any("LoadingAdvert");
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->active_self());
    EXPECT_FALSE(gm().miniMap->active_self());
    ASSERT_TRUE(run_until([] { return kit::ads::full_screen_showing(); }, 3.1));
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    rt.frame(kDt);
    EXPECT_TRUE(logs.contains("HandleAdOpened event received"));
    // The advert has stopped the game clock, so the wait is bounded by a number of frames instead,
    // ending early once the close button exists.
    for (int i = 0; i < 150 && !ui::find_control(kit::ads::kInterstitialClose); ++i)
        rt.frame(kDt); // the close button shows after 2 s of real time
    press(kit::ads::kInterstitialClose);
    rt.frame(kDt);
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_TRUE(logs.contains("HandleAdClosed event received"));
    ASSERT_TRUE(run_until([&] { return !loading->active_self(); }, 0.5));
    EXPECT_TRUE(gm().miniMap->active_self());
    rt.frame(kDt);
    EXPECT_TRUE(ring_hint->active_in_hierarchy()) << "the mission hint is back with the job over";
}

TEST_F(CityFixture, CountdownRunningOutShowsLateAndCountsTheFailure) {
    // The counter is compared with its value before the call, so the check is for exactly one more
    // failure.
    int before = store->get_int("Mission_Completed_Counter");
    drive_until_call();
    press("AcceptCall");
    double accepted_at = rt.time().time;
    // Nobody goes to the site, so the 120 s limit expires; 125 s leaves a small margin. Unlike a
    // completed job, the late result appears at once, without the two-second pause.
    ASSERT_TRUE(run_until([&] { return shown(calls().MissionComplete_panel); }, 125.0));
    EXPECT_NEAR(rt.time().time - accepted_at, 120.0, 0.05);
    EXPECT_EQ(calls().MisionComplete_text->text, "Your are Late");
    EXPECT_TRUE(shown(calls().sad_Face));
    EXPECT_FALSE(shown(calls().Smily_face));
    EXPECT_FALSE(shown(calls().time_Panel));
    EXPECT_EQ(store->get_int("Mission_Completed_Counter"), before + 1);
    EXPECT_EQ(store->get_int("total_diamond_collected"), 0);
}

TEST_F(CityFixture, WithoutAnAdvertTheResultPanelClosesStraightBackToPlay) {
    // Replaces the settings from SetUp, so that no advert is ready when the result panel closes.
    kit::ads::NetworkSettings off;
    off.enabled = false;
    kit::ads::configure(off);
    drive_until_call();
    press("AcceptCall");
    ASSERT_TRUE(run_until([&] { return shown(calls().MissionComplete_panel); }, 125.0));
    ASSERT_TRUE(run_until([&] { return !shown(calls().MissionComplete_panel); }, 6.0));
    EXPECT_TRUE(logs.contains("HandleFailedToReceiveAd event received with message: No fill"));
    EXPECT_EQ(logs.count("Ad Call here KELVO Else"), 1);
    // The count takes whole messages: the "Else" line logged once above does not add to this one,
    // which marks the path with an advert.
    EXPECT_EQ(logs.count("Ad Call here KELVO"), 0);
    EXPECT_TRUE(gm().miniMap->active_self());
    EXPECT_FALSE(rt.find_any("LoadingAdvert")->active_self());
    double before = rt.time().time;
    rt.run_frames(60, kDt);
    // Sixty frames should add about a second of game time; a clock left frozen would add none.
    EXPECT_GT(rt.time().time, before + 0.9); // play goes on
    EXPECT_FALSE(kit::ads::full_screen_showing());
    kit::ads::configure({});
}

} // namespace
