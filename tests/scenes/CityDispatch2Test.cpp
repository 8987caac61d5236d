// On the real city level: the second call dispatcher (a job completed by putting out its tagged fires with
// the water cannon, a second one run late, one job paying once), the direction arrow, and running out of
// fuel.
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/Refuel_Script.h"
#include "game/missions/Wate_Particle_Fire.h"
#include "kit/AdNetwork.h"
#include "kit/Minimap.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"
#include "tests/scenes/CityPlay.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct SecondDispatcherCity : CityPlay {
    SecondDispatcherCity() : CityPlay(5) {}
    void SetUp() override {
        // No advert fills, so each result panel closes straight back to play.
        kit::ads::NetworkSettings off;
        off.enabled = false;
        kit::ads::configure(off);
        load_city();
    }
    void TearDown() override { kit::ads::configure({}); }
    game::MisisonCallSystem& d() { return *game::MisisonCallSystem::Instance; }
    void drive_until_call() {
        controller().set_input(1.0f, 0.0f, 0.0f);
        // One task at a time: the first dispatcher's call is declined so that this one's can ring.
        ASSERT_TRUE(run_until(
            [&] {
                if (shown(game::CALLSYSTEM::Instance_CallingSystem->CallUI_Object)) press("declineCall");
                return shown(d().UI_call_Panel);
            },
            60.0));
        controller().set_input(0.0f, 0.0f, 1.0f, true);
    }
    // Stops the truck 14 m from the fire towards the nearest road lane, facing it. A low fire may lie below
    // what the cannon can reach that close, so every other try stands 22 m off; a lamp or tree may stand in
    // the way, so later tries come round the fire a quarter turn at a time.
    void park_by(const Vec3& fire, int attempt) {
        Vec3 lane = scenes::city_layout().nearest_lane_point(fire);
        Vec3 away = lane - fire;
        away.y = 0;
        away = glm::normalize(away);
        for (int i = 0; i < attempt / 2; ++i)
            away = Vec3(away.z, 0, -away.x);
        Vec3 at = fire + away * (attempt % 2 ? 22.0f : 14.0f);
        at.y = lane.y;
        Transform& t = truck().transform();
        t.set_position(at + Vec3(0, 1.5f, 0));
        t.set_rotation(quat_from_euler({0, yaw_of(fire - at), 0}));
        truck().get_component<Rigidbody>()->set_velocity(Vec3(0));
        run_until([] { return false; }, 0.5);
    }
};

TEST_F(SecondDispatcherCity, TaggedFiresPutOutCompleteAJobAndALateOneFails) {
    press("Car1");
    rt.frame(kDt);
    drive_until_call();
    const int job = d().RandomMission_Number;
    press("AcceptCall2");
    GameObject* site = d().Missions_Array[job].get();
    ASSERT_TRUE(site->active_in_hierarchy());
    ASSERT_TRUE(d().accepted);
    rt.frame(kDt);
    EXPECT_TRUE(shown(gm().Directional_Arrow_obj)); // the 3D arrow follows this dispatcher's job

    auto* cannon = truck().get_component_in_children<kit::WaterCannon>();
    ASSERT_NE(cannon, nullptr);
    gm().Vehicle_instance->WaterSpray_ON();
    for (Transform* child : site->transform().children()) {
        GameObject& fire = child->game_object();
        if (!fire.compare_tag("Fire")) continue;
        bool out = false;
        for (int attempt = 0; attempt < 6 && !out; ++attempt) {
            park_by(fire.transform().position(), attempt);
            out = run_until(
                [&] {
                    cannon->aim_at(fire.transform().position());
                    return !fire.active_self();
                },
                8.0);
        }
        ASSERT_TRUE(out) << fire.name();
    }
    gm().Vehicle_instance->Water_Spray_OFF();
    ASSERT_TRUE(run_until([&] { return shown(d().MissionComplete_panel); }, 3.0));
    EXPECT_EQ(d().MisionComplete_text->text, "Job Completed");
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100);
    EXPECT_EQ(gm().CashShow->text, "100");
    EXPECT_FALSE(site->active_self());
    ASSERT_TRUE(run_until([&] { return !shown(d().MissionComplete_panel); }, 6.0));
    EXPECT_EQ(logs.count("Ad Call here KELVO Else"), 1);
    run_until([] { return false; }, 2.0);
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100); // paid once

    // The next call, with its limit cut short, runs late. Back to the start to drive along the road.
    truck().transform().set_position(scenes::city_layout().start_position);
    truck().transform().set_rotation(quat_from_euler({0, scenes::city_layout().start_yaw, 0}));
    truck().get_component<Rigidbody>()->set_velocity(Vec3(0));
    d().waitTime = static_cast<float>(rt.time().time);
    for (auto& record : d().mission_ContainersList)
        record.Mission_TimeLeft = 4;
    drive_until_call();
    EXPECT_NE(d().RandomMission_Number, job);
    press("AcceptCall2");
    const double accepted_at = rt.time().time;
    ASSERT_TRUE(run_until([&] { return shown(d().MissionComplete_panel); }, 6.0));
    EXPECT_NEAR(rt.time().time - accepted_at, 4.0, 0.05);
    EXPECT_EQ(d().MisionComplete_text->text, "Your are Late");
    EXPECT_TRUE(shown(d().sad_Face));
    EXPECT_EQ(store->get_int("Mission_Completed_Counter"), 1);
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100);
}

} // namespace

namespace {

TEST_F(SecondDispatcherCity, TheArrowsBearingAndDistanceFollowTheVehicle) {
    press("Car1");
    rt.frame(kDt);
    GameObject* panel = rt.find_any("Mission2DArrowPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->active_in_hierarchy()); // nowhere to go yet
    drive_until_call();
    press("AcceptCall2");
    const Vec3 site = d().Missions_Array[d().RandomMission_Number]->transform().position();
    auto* distance = rt.find_any("DistanceText")->get_component<Text>();
    Transform& arrow = rt.find_any("Mission2DArrow")->transform();
    auto bearing = [&] {
        float z = arrow.local_euler_angles().z;
        return z < 0 ? z + 360.0f : z;
    };
    auto metres = [&] { return std::stoi(distance->text); };
    auto place = [&](const Vec3& at, float yaw) {
        truck().transform().set_position(at + Vec3(0, 1.5f, 0));
        truck().transform().set_rotation(quat_from_euler({0, yaw, 0}));
        truck().get_component<Rigidbody>()->set_velocity(Vec3(0));
        rt.run_frames(3, kDt);
    };
    // 100 m south of the site, facing north, then east: the arrow turns a quarter back.
    place(site + Vec3(0, 0, -100), 0.0f);
    EXPECT_TRUE(panel->active_in_hierarchy());
    EXPECT_NEAR(metres(), 100, 2);
    EXPECT_LT(std::min(bearing(), 360.0f - bearing()), 3.0f);
    place(site + Vec3(0, 0, -100), 90.0f);
    EXPECT_NEAR(bearing(), 270.0f, 3.0f);
    // The HUD shows it as a picture turned by that bearing, not as a character.
    EXPECT_NE(rt.find_any("Mission2DArrow")->get_component<Image>()->texture, nullptr);
    // Nearer, the number falls.
    place(site + Vec3(0, 0, -30), 90.0f);
    EXPECT_NEAR(metres(), 30, 2);
    // The minimap's route runs along the roads to the site.
    auto* map = gm().miniMap->get_component<kit::Minimap>();
    ASSERT_FALSE(map->route.empty());
    EXPECT_LT(glm::length(map->route.back() - site), 25.0f);
}

} // namespace

namespace {

TEST_F(SecondDispatcherCity, RunningOutOfFuelOpensTheRefuellingPanelAndGoGivesTheControlsBack) {
    press("Car1");
    rt.frame(kDt);
    game::Refuel_Script& fuel = *game::Refuel_Script::instance;
    GameObject* gauge = rt.find_any("FuelGauge");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->active_in_hierarchy());
    fuel.thisAngleFUel = -66.0f; // most of the tank already driven
    controller().set_input(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(run_until([&] { return shown(fuel.RefuelPanel); }, 6.0));
    EXPECT_FLOAT_EQ(game::VehicleHold::drag(gm().Current_Player.get()), 200.0f);
    EXPECT_FALSE(gm().miniMap->active_self());
    ASSERT_TRUE(run_until([&] { return ui::find_control("Refuel_ToGamePlay") != nullptr; }, 3.5));
    press("Refuel_ToGamePlay");
    rt.frame(kDt);
    EXPECT_FALSE(shown(fuel.RefuelPanel));
    EXPECT_FLOAT_EQ(game::VehicleHold::drag(gm().Current_Player.get()), 0.0f);
    const float level = fuel.thisAngleFUel;
    EXPECT_GT(level, 69.0f);
    run_until([] { return false; }, 4.0); // the loading panel closes (no advert fills here)
    EXPECT_TRUE(gm().miniMap->active_self());
    EXPECT_GT(controller().speed_kmh(), 5.0f); // driving again
    EXPECT_LT(fuel.thisAngleFUel, level);
}

} // namespace
