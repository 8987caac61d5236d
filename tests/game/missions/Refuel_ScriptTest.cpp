// The refuelling station: draining only while driving outside missions, the panel at empty, filling to GO,
// the gauge limits, and the buttons and advert sequence.
#include "MissionScene.h"

#include "game/core/VehicleHold.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/Refuel_Script.h"

#include <cmath>

namespace missions_test {
namespace {

using game::Refuel_Script;

// Adds a refuelling station to the mission scene, along with the gauges, panels and game manager
// fields it reads. The vehicle counts as driven from the start, so the tank drains as soon as
// frames run.
class RefuelTest : public MissionScene {
  protected:
    Refuel_Script* fuel = nullptr;
    engine::Image* needle = nullptr;
    engine::Image* refuel_needle = nullptr;
    GameObject* panel = nullptr;
    GameObject* go = nullptr;
    GameObject* loading = nullptr;
    GameObject* minimap = nullptr;
    // The answer given to the station when it asks for an advert. It is read at the moment of
    // asking, so a test can change it after SetUp.
    bool advert = false;

    void SetUp() override {
        // Has to come first: the lines below use the game manager, vehicle and dispatcher that it
        // creates.
        MissionScene::SetUp();
        // Switched off so that no job call comes in during the long runs and disturbs the panels
        // or the vehicle.
        calls->game_object().set_active(false);
        engine::Scene& s = rt.scene();
        gm->PlayerIsInCar = true;
        gm->Current_Player = &vehicle->game_object().transform();
        minimap = &s.create("miniMap");
        gm->miniMap = minimap;
        GameObject& vm_obj = s.create("VehicleManager");
        // Kept inactive because only its CurrentPlayer field is needed.
        vm_obj.set_active(false);
        auto& vm = vm_obj.add_component<game::VehicleManager>();
        vm.CurrentPlayer = gm->Current_Player;
        gm->Vehicle_instance = &vm;
        needle = &s.create("FuelNeedle").add_component<engine::Image>();
        panel = &s.create("RefuelPanel");
        refuel_needle = &s.create("RefuelNeedle", *panel).add_component<engine::Image>();
        go = &s.create("GO", *panel);
        loading = &s.create("Loading");
        for (GameObject* g : {panel, go, loading})
            g->set_active(false);
        GameObject& obj = s.create("Refuel_Script");
        fuel = &obj.add_component<Refuel_Script>();
        fuel->FuelNeedle = needle;
        fuel->RefuelNeedle = refuel_needle;
        fuel->RefuelPanel = panel;
        fuel->Refuel_GO_BUTTON = go;
        fuel->LoadingAdvert = loading;
        s.signal<game::AdvertLoaded>().connect([this](game::AdvertLoaded& q) { q.loaded = advert; });
    }
    // The needle's angle, read back from its rotation into -180..180.
    float needle_angle(engine::Image* img) {
        // The gauge turns by negative z, so the sign is flipped before wrapping. A stored z of 240
        // gives -240; floor((-240 + 180) / 360) is -1, and adding 360 yields 120.
        float a = -img->game_object().transform().local_euler_angles().z;
        return a - std::floor((a + 180.0f) / 360.0f) * 360.0f;
    }
    float drag() { return game::VehicleHold::drag(gm->Current_Player.get()); }
};

// The tank starts at 120, loses one degree per second and is empty at -70, hence 190 s. The first
// 100 s lead to 20, the 80 s in a mission or on foot cost nothing, and another 89.9 s stop just
// short of empty.
TEST_F(RefuelTest, ATankLasts190SecondsOfDrivingOutsideMissions) {
    run_for(100.0f);
    gm->IsMissionIsActive = true; // a mission does not count
    run_for(50.0f);
    gm->IsMissionIsActive = false;
    gm->PlayerIsInCar = false; // nor walking
    run_for(30.0f);
    gm->PlayerIsInCar = true;
    EXPECT_NEAR(fuel->thisAngleFUel, 20.0f, 0.1f);
    EXPECT_FALSE(panel->active_self());
    run_for(89.9f);
    EXPECT_FALSE(panel->active_self());
    const double opened = run_until([&] { return panel->active_self(); }, 1.0f);
    EXPECT_GT(opened, 0.0);
    EXPECT_FLOAT_EQ(drag(), 200.0f);
    EXPECT_FALSE(minimap->active_self());
}

TEST_F(RefuelTest, TheGaugeNeverShowsMoreThan120DrainingNor70Filling) {
    fuel->thisAngleFUel = 400.0f;
    rt.frame(kFrame);
    EXPECT_FLOAT_EQ(fuel->FuelX, 120.0f);
    EXPECT_NEAR(needle_angle(needle), 120.0f, 0.01f);
    EXPECT_FLOAT_EQ(needle->fill_amount, 1.0f); // the needle is a whole picture that turns
    // A hair above empty, so the next frame's drain of 0.02 crosses -70 and starts the filling.
    // One second at 50 degrees then brings the needle to about -20.
    fuel->thisAngleFUel = -69.99f;
    run_until([&] { return fuel->refuelBool; }, 1.0f);
    run_for(1.0f);
    EXPECT_NEAR(needle_angle(needle), -20.0f, 1.5f); // 50 degrees a second
    // One filling frame adds 50 * 0.02 = 1 degree, which would give 70.5, so the cap at 70 must
    // act. The flag is cleared to keep the station filling.
    fuel->thisAngleFUel = 69.5f;
    fuel->refuelBool2 = false;
    rt.frame(kFrame);
    EXPECT_FLOAT_EQ(fuel->FuelX, 70.0f);
    EXPECT_NEAR(needle_angle(refuel_needle), 70.0f, 0.01f);
}

// Filling covers the 140 degrees from -70 to 70 at 50 degrees a second, which is the 2.8 s. The
// button then has to clear refuelBool as well as the panels, or the tank would not start to drain
// again.
TEST_F(RefuelTest, GoShowsAbout2Point8SecondsAfterThePanelOpensAndGivesTheControlsBack) {
    fuel->thisAngleFUel = -69.9f;
    ASSERT_GT(run_until([&] { return panel->active_self(); }, 1.0f), 0.0);
    const double opened = now();
    ASSERT_GT(run_until([&] { return go->active_self(); }, 4.0f), 0.0);
    EXPECT_NEAR(now() - opened, 2.8, 0.05);
    EXPECT_TRUE(fuel->refuelBool2);
    logs.clear();
    fuel->Refuel_ToGamePlay();
    EXPECT_EQ(logs.count("Testing GO Button"), 1);
    EXPECT_EQ(advert_shows, 1);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(go->active_self());
    EXPECT_FALSE(fuel->refuelBool);
    EXPECT_FLOAT_EQ(drag(), 0.0f); // released
    const float level = fuel->thisAngleFUel;
    run_for(1.0f);
    EXPECT_NEAR(fuel->thisAngleFUel, level - 1.0f, 0.05f); // draining again
}

TEST_F(RefuelTest, DoneReleasesTheVehicleAndLeavesTheMinimapHidden) {
    // Starts at empty; 3 s is longer than the 2.8 s fill, so the station has finished when the
    // button is pressed.
    fuel->thisAngleFUel = -70.0f;
    run_for(3.0f);
    fuel->RefeulDone();
    EXPECT_EQ(logs.count("Testing GO Button 2"), 1);
    EXPECT_FLOAT_EQ(drag(), 0.0f);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(minimap->active_self());
}

// This path leaves a drag of 0.05, unlike the two buttons and the advert path, which end at 0, and
// it brings the minimap back.
TEST_F(RefuelTest, WithoutAnAdvertTheContinueStepFreesTheVehicleGently) {
    minimap->set_active(false);
    fuel->refuelBool = true;
    fuel->ShowLoading_Advert();
    EXPECT_FALSE(loading->active_self());
    EXPECT_FLOAT_EQ(drag(), 0.05f);
    EXPECT_TRUE(minimap->active_self());
    EXPECT_FALSE(fuel->refuelBool);
}

TEST_F(RefuelTest, WithAnAdvertTheLoadingPanelShowsForThreeSecondsAndAFifth) {
    advert = true;
    minimap->set_active(false);
    // A drag that none of the station's own steps sets in these tests, so finding 0 at the end
    // proves the sequence released the vehicle.
    game::VehicleHold::set_drag(gm->Current_Player.get(), 250.0f);
    fuel->ShowLoading_Advert();
    rt.frame(kFrame);
    EXPECT_TRUE(loading->active_self());
    // With the frame above this makes 3.12 s, still inside the 3.2 s sequence; the next 0.2 s
    // reach 3.32 s, just past its end.
    run_for(3.1f);
    EXPECT_TRUE(loading->active_self());
    run_for(0.2f);
    EXPECT_FALSE(loading->active_self());
    EXPECT_TRUE(minimap->active_self());
    EXPECT_FLOAT_EQ(drag(), 0.0f);
}

// The second station does not take over the static instance, but it still gets a full tank of its
// own at 120.
TEST_F(RefuelTest, TheFirstStationStaysTheInstance) {
    auto& later = rt.scene().create("Second").add_component<Refuel_Script>();
    EXPECT_EQ(Refuel_Script::instance.get(), fuel);
    EXPECT_FLOAT_EQ(later.thisAngleFUel, 120.0f);
}

} // namespace
} // namespace missions_test
