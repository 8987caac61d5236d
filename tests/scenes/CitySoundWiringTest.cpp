// The city's sounds follow the game: engines idle, rise and stop with the motor, the siren and the hose
// switch with their controls, fires crackle with their budget, a ringing call rings and the stored switches
// are applied at the level's start.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/effects/CitySound.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/VehicleController.h"
#include "kit/WaterCannon.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Sixty of these steps make one second of game time, so the frame counts in these tests read as
// durations: 30 is half a second, 240 is four seconds.
constexpr float kDt = 1.0f / 60.0f;

// Nothing is loaded until start_city() runs, which lets a test write to the store first. truck()
// and engine_of() follow GameManager::Instance and its current player, so call them only after the
// start.
struct CityWiring : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    Runtime rt{3};
    // The store has to be attached before the scene loads, or the level would start without the
    // stored switches. One frame runs before the Car1 control is looked up, then half a second
    // passes so the chosen vehicle can settle.
    void start_city() {
        AudioListener::reset();
        rt.set_store(store);
        scenes::register_all(rt);
        rt.load_scene(1);
        rt.frame(kDt);
        ui::find_control("Car1")->press();
        rt.run_frames(30, kDt);
    }
    // The listener is static and outlives the fixture. Without this reset, the zero volume left by
    // the stored-switches test would carry over into whatever runs next in the process.
    void TearDown() override { AudioListener::reset(); }
    GameObject& truck() { return game::GameManager::Instance->Current_Player->game_object(); }
    AudioSource& engine_of(GameObject& car) { return *car.get_component<game::EngineSound>()->source; }
};

TEST_F(CityWiring, TheEngineIdlesRisesWithTheThrottleAndStopsWithTheMotor) {
    start_city();
    AudioSource& e = engine_of(truck());
    ASSERT_TRUE(e.clip && e.clip->has_sound());
    EXPECT_TRUE(e.is_playing());
    // The idle pitch is kept as the baseline, so the later check measures a rise: from an idle of
    // 0.7, the driven pitch must pass 1.0.
    float idle = e.pitch;
    EXPECT_NEAR(idle, 0.7f, 0.05f);
    auto* vc = truck().get_component<kit::VehicleController>();
    vc->set_input(1.0f, 0.0f, 0.0f);
    rt.run_frames(240, kDt);
    EXPECT_GT(vc->speed_kmh(), 20.0f);
    EXPECT_GT(e.pitch, idle + 0.3f);
    EXPECT_GT(e.volume, 0.8f);
    vc->kill_motor();
    // The sound follows the motor frame by frame, so one frame has to pass before the source is
    // checked.
    rt.frame(kDt);
    EXPECT_FALSE(e.is_playing());
}

TEST_F(CityWiring, SirenAndHoseFollowTheirControlsAndFiresCrackleWithTheirBudget) {
    start_city();
    AudioSource& siren = *game::GameManager::Instance->Police_SOund;
    ASSERT_TRUE(siren.clip && siren.clip->has_sound());
    // Despite its name this call is a toggle: the first starts the siren, the second stops it.
    // Both are checked with no frame between, so the switch must happen inside the call.
    game::GameManager::Instance->Start_police_sound();
    EXPECT_TRUE(siren.is_playing());
    // As a child of the truck's transform, the siren moves with the vehicle.
    EXPECT_EQ(siren.transform().parent(), &truck().transform());
    game::GameManager::Instance->Start_police_sound();
    EXPECT_FALSE(siren.is_playing());

    auto* vm = rt.find_object_of_type<game::VehicleManager>();
    ASSERT_NE(vm, nullptr);
    auto* hose = truck().get_component_in_children<game::HoseSound>();
    ASSERT_NE(hose, nullptr);
    vm->WaterSpray_ON();
    // Unlike the siren, the hose gets three frames to follow its control, both on and off.
    rt.run_frames(3, kDt);
    EXPECT_TRUE(hose->hiss->is_playing());
    vm->Water_Spray_OFF();
    rt.run_frames(3, kDt);
    EXPECT_FALSE(hose->hiss->is_playing());

    // A fire of a lit site: loud at its full budget, quieter as it shrinks, silent when out.
    game::CALLSYSTEM::Instance_CallingSystem->FireMission.at(1)->set_active(true);
    rt.frame(kDt);
    game::FireSound* fire = nullptr;
    // The loop has no break, so the !fire test is what keeps the first live match instead of the
    // last.
    for (auto& o : rt.scene().objects())
        if (auto* f = o->get_component<game::FireSound>(); f && f->is_live() && !fire) fire = f;
    ASSERT_NE(fire, nullptr);
    ParticleSystem& flames = *fire->fire;
    // The full budget is read before it is changed and must be above zero, or there would be
    // nothing to shrink. A budget of 200, for example, drops to 50 at the quarter step.
    int full = flames.max_particles();
    ASSERT_GT(full, 0);
    EXPECT_TRUE(fire->source->is_playing());
    float loud = fire->source->volume;
    flames.set_max_particles(full / 4);
    rt.frame(kDt);
    EXPECT_LT(fire->source->volume, loud);
    // With no particles left the source must stop altogether, not just play at zero volume.
    flames.set_max_particles(0);
    rt.frame(kDt);
    EXPECT_FALSE(fire->source->is_playing());
}

TEST_F(CityWiring, CallsRingAndPickupsResultsAndButtonsSoundOnTheInterface) {
    start_city();
    auto& calls = *game::CALLSYSTEM::Instance_CallingSystem;
    AudioSource& ring = *rt.find_any("CallRing")->get_component<AudioSource>();
    // A ring that is not spatial sounds the same wherever the listener stands, as an interface
    // sound should.
    EXPECT_FALSE(ring.spatial);
    calls.CallUI_Object->set_active(true);
    rt.frame(kDt);
    EXPECT_TRUE(ring.is_playing());
    calls.CallUI_Object->set_active(false);
    rt.frame(kDt);
    EXPECT_FALSE(ring.is_playing());

    // Lists clip names in the order they were played, so one comparison checks order, repeats and
    // stray sounds together.
    auto heard = [] {
        std::vector<std::string> names;
        for (const SoundEvent& e : AudioSource::recent_one_shots())
            names.push_back(e.clip);
        return names;
    };
    // Drops one-shots from the start and the ringing, which would otherwise come first in the
    // list.
    AudioSource::clear_recent_sounds();
    rt.find("Diamond_0")->set_active(false);
    rt.frame(kDt);
    // The faces are set before the panel opens, because the one showing decides between success
    // and failure. The panel is then hidden for a frame so that its second opening counts as a new
    // one.
    calls.Smily_face->set_active(true);
    calls.sad_Face->set_active(false);
    calls.MissionComplete_panel->set_active(true);
    rt.frame(kDt);
    calls.MissionComplete_panel->set_active(false);
    rt.frame(kDt);
    calls.Smily_face->set_active(false);
    calls.sad_Face->set_active(true);
    calls.MissionComplete_panel->set_active(true);
    rt.frame(kDt);
    // No frame follows the press, so the click must be played by the press itself.
    ui::find_control("PoliceLight")->press();
    EXPECT_EQ(heard(), (std::vector<std::string>{"diamond_chime", "success", "failure", "click"}));
}

TEST_F(CityWiring, WaterLandingOnAFireSpattersWhereItLands) {
    start_city();
    const scenes::JobSite& site = scenes::city_layout().sites.at(0);
    game::CALLSYSTEM::Instance_CallingSystem->FireMission.at(site.index)->set_active(true);
    Transform& t = truck().transform();
    // The truck is put at the site's approach point, facing the fire. It starts 1.5 units up with
    // its velocity cleared, and the 60 frames give it a second to drop and come to rest.
    Vec3 to = site.fires.front().position - site.approach;
    t.set_position(site.approach + Vec3(0, 1.5f, 0));
    t.set_rotation(quat_from_euler({0, yaw_of(to), 0}));
    truck().get_component<Rigidbody>()->set_velocity(Vec3(0));
    rt.run_frames(60, kDt);
    auto* hose = truck().get_component_in_children<game::HoseSound>();
    ASSERT_NE(hose, nullptr);
    truck().get_component_in_children<kit::WaterCannon>()->aim_at(site.fires.front().position);
    rt.find_object_of_type<game::VehicleManager>()->WaterSpray_ON();
    AudioSource& spatter = *hose->spatter;
    // Water needs time to fly, so this waits up to 300 frames, five seconds, and stops at the
    // first spatter. The assertion after it catches a wait that ran out.
    for (int i = 0; i < 300 && !spatter.is_playing(); ++i)
        rt.frame(kDt);
    ASSERT_TRUE(spatter.is_playing());
    // It sounds out there by the fire, not at the nozzle.
    float from_fire = distance(spatter.transform().position(), site.fires.front().position);
    float from_truck = distance(spatter.transform().position(), t.position());
    EXPECT_LT(from_fire, from_truck);
    rt.find_object_of_type<game::VehicleManager>()->Water_Spray_OFF();
    // Half a second lets water already in the air come down before silence is expected.
    rt.run_frames(30, kDt);
    EXPECT_FALSE(spatter.is_playing());
}

TEST_F(CityWiring, StoredSwitchesSetTheListenerAndTheMusicAtTheStart) {
    // A stored 1 means switched off for both keys, hence the zero volume and the muted music
    // below. They must be written before start_city(), since they are applied as the level starts.
    store->set_int("AudioActive", 1);
    store->set_int("MusicActive", 1);
    start_city();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    GameObject* music = rt.find_any("LevelMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->get_component<AudioSource>()->mute);
    // Muted music keeps playing silently; it is not stopped.
    EXPECT_TRUE(music->get_component<AudioSource>()->is_playing());
}

} // namespace
