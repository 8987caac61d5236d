// The gamepad shakes for the player's own knocks and for deep water, never for steady driving, a respawn or
// while the stored vibration switch is off.
#include "game/gameplay/CityRumble.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/VehicleController.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct CityRumble : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    Runtime rt{3};
    void start_city() {
        rt.set_store(store);
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(kDt);
        ui::find_control("Car1")->press();
        rt.run_frames(30, kDt);
        app_services().take_rumble();
    }
    GameObject& truck() { return game::GameManager::Instance->Current_Player->game_object(); }
    Rigidbody& body() { return *truck().get_component<Rigidbody>(); }
    // Drives on for a while, then returns the strongest shake asked for meanwhile.
    float strongest_after(int frames) {
        app_services().take_rumble();
        rt.run_frames(frames, kDt);
        return app_services().take_rumble().strength;
    }
};

TEST(PadRumbleStrength, GrowsWithTheKnockFromTheThreshold) {
    game::PadRumble r;
    struct Case {
        float dv, lo, hi;
    } cases[] = {{0.5f, 0, 0}, {2.5f, 0, 0}, {3.0f, 0.25f, 0.35f}, {8.0f, 0.7f, 0.85f}, {40.0f, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_GE(r.knock_strength(c.dv), c.lo) << c.dv;
        EXPECT_LE(r.knock_strength(c.dv), c.hi) << c.dv;
    }
}

TEST_F(CityRumble, DrivingIsQuietAKnockAndDeepWaterShake) {
    start_city();
    auto* vc = truck().get_component<kit::VehicleController>();
    vc->set_input(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(strongest_after(120), 0.0f) << "speeding up on the road is no knock";
    ASSERT_GT(vc->speed_kmh(), 15.0f);

    body().set_velocity(Vec3(0.0f)); // stopped dead, as against a wall
    float knock = strongest_after(2);
    EXPECT_GT(knock, 0.25f);

    rt.run_frames(30, kDt);
    vc->kill_motor(); // what deep water does to the motor
    EXPECT_GE(strongest_after(2), 0.8f);
}

TEST_F(CityRumble, NoShakeForARespawnOrWithVibrationOff) {
    start_city();
    auto* vc = truck().get_component<kit::VehicleController>();
    vc->set_input(1.0f, 0.0f, 0.0f);
    rt.run_frames(120, kDt);
    Transform& t = truck().transform();
    t.set_position(t.position() + Vec3(40.0f, 0.0f, 0.0f)); // put somewhere else by hand
    body().set_velocity(Vec3(0.0f));
    EXPECT_EQ(strongest_after(2), 0.0f);

    store->set_int("VibrationActive", 1);
    vc->set_input(1.0f, 0.0f, 0.0f);
    rt.run_frames(90, kDt);
    const int asked = app_services().rumble_count();
    body().set_velocity(Vec3(0.0f));
    vc->kill_motor();
    rt.run_frames(10, kDt);
    EXPECT_EQ(app_services().rumble_count(), asked);
}

// A hard knock flashes the screen white, vibration on or off; a light one and steady driving do not.
TEST_F(CityRumble, AHardKnockFlashesTheScreenWhiteEvenWithVibrationOff) {
    start_city();
    store->set_int("VibrationActive", 1);
    GameObject* sheet = rt.find_any("ScreenFlash");
    ASSERT_NE(sheet, nullptr);
    auto* group = sheet->get_component<UiGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(ui::group_alpha(*sheet), 0.0f);
    auto* vc = truck().get_component<kit::VehicleController>();
    vc->set_input(1.0f, 0.0f, 0.0f);
    rt.run_frames(150, kDt);
    EXPECT_EQ(group->alpha, 0.0f) << "driving is no knock";
    ASSERT_GT(vc->speed_kmh(), 25.0f); // above the hard knock's 6 m/s
    body().set_velocity(Vec3(0.0f));   // stopped dead against a wall
    rt.run_frames(2, kDt);
    EXPECT_GT(group->alpha, 0.9f);
    EXPECT_EQ(app_services().take_rumble().strength, 0.0f); // no shake with vibration off
    rt.run_frames(70, kDt);                                 // gone within its second
    EXPECT_EQ(group->alpha, 0.0f);
}

} // namespace
