// The demo bot completes a paid job on the real city level for several seeds, driving all the way.
#include "app/runner/DemoPilot.h"
#include "CityStart.h"
#include "app/runner/LaneDriver.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "kit/VehicleController.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace engine;

namespace {

// Lets the automated drivers play the real city level inside the test process and checks where
// they get to. run_pilot builds a runtime for one seed, puts a DemoPilot into the loaded scene and
// steps fixed frames until the pilot is finished or time is up, returning its events and diamonds
// in a PilotRun. The lane test works one level lower: it steers the fire engine with a LaneDriver
// around a body placed on its route.
struct PilotRun {
    bool finished = false;
    double seconds = 0.0;
    std::vector<std::string> events;
    int diamonds = 0;
};

PilotRun run_pilot(std::uint64_t seed, double limit_seconds) {
    Runtime rt(seed);
    rt.set_store(std::make_shared<MemoryStore>());
    scenes::register_all(rt);
    rt.load_scene(1);
    PilotRun run;
    auto& pilot = rt.scene().create("DemoPilot").add_component<app::DemoPilot>();
    pilot.on_event = [&](const std::string& e) {
        run.events.push_back(e);
        if (std::getenv("SIREN_PILOT_TRACE")) std::cerr << rt.time().time << " " << e << "\n";
    };
    const float dt = 1.0f / 60.0f;
    bool trace = std::getenv("SIREN_PILOT_TRACE") != nullptr;
    // The limit is on real time since startup, because game time stands still while the garage is
    // open and would never reach it if the pilot got stuck there.
    while (rt.time().realtime_since_startup < limit_seconds && !pilot.finished()) {
        rt.frame(dt);
        auto* gm = game::GameManager::Instance.get();
        // Every 120 frames is every two seconds of simulated time.
        if (trace && gm && gm->Current_Player && rt.time().frame_count % 120 == 0) {
            Transform& t = *gm->Current_Player;
            std::cerr << "  t=" << rt.time().time << " pos " << to_string(t.position()) << " yaw "
                      << t.euler_angles().y << "\n";
        }
    }
    run.finished = pilot.finished();
    run.seconds = rt.time().time;
    // Read before the runtime goes away at the return; without a game manager the count stays 0.
    if (auto* gm = game::GameManager::Instance.get()) run.diamonds = gm->total_diamond_collected;
    return run;
}

class DemoPilotSeeds : public ::testing::TestWithParam<int> {};

TEST_P(DemoPilotSeeds, CompletesAPaidJobWithinFiveMinutes) {
    PilotRun run = run_pilot(GetParam(), 300.0);
    std::string timeline;
    for (auto& e : run.events)
        timeline += e + "\n";
    // The joined events are printed on failure, so the last one shows how far the pilot got.
    ASSERT_TRUE(run.finished) << timeline;
    EXPECT_GE(run.diamonds, 100);
}

// Range leaves out its end, so these are the seeds 1 to 12.
INSTANTIATE_TEST_SUITE_P(Seeds, DemoPilotSeeds, ::testing::Range(1, 13));

} // namespace

namespace {

// A car left standing in the fire engine's lane: the driver waits a little, backs off and goes round it.
TEST(LaneDriverTest, ABodyThatStaysInTheLaneIsDrivenRound) {
    Runtime rt(3);
    // No traffic, so the parked body is the only vehicle the driver has to deal with.
    Transform* player = city_start::in_the_fire_engine(rt, 0);
    ASSERT_NE(player, nullptr);
    const float dt = city_start::kFrame;
    Transform& car = *player;
    auto* vc = car.game_object().get_component<kit::VehicleController>();
    ASSERT_NE(vc, nullptr);

    // The height is dropped so that a truck pitched on its springs doesn't tilt the goal or the
    // parking spot out of the road plane.
    const Vec3 forward = glm::normalize(Vec3(car.forward().x, 0.0f, car.forward().z));
    const Vec3 goal = car.position() + forward * 90.0f;
    app::LaneDriver driver;
    driver.plan_to(car, goal);
    ASSERT_FALSE(driver.empty());

    // The parked car: a body on the route some 18 m ahead, that nothing will move.
    const kit::LaneGraph& lanes = scenes::city_layout().lanes;
    const Vec3 ahead = car.position() + forward * 18.0f;
    const auto spot = app::LaneDriver::nearest_spot(lanes, ahead, &forward);
    ASSERT_GE(spot.lane, 0);
    const auto& pts = lanes.lanes[spot.lane].points;
    // Interpolates within the segment: t = 0.25 is a quarter of the way from its first point to
    // its second.
    const Vec3 at = pts[spot.segment] + (pts[spot.segment + 1] - pts[spot.segment]) * spot.t;
    GameObject& parked = rt.scene().create("ParkedCar");
    // 1.4 is half the box's height of 2.8, so its underside rests at lane level.
    parked.transform().set_position(at + Vec3(0.0f, 1.4f, 0.0f));
    parked.transform().set_euler_angles(Vec3(0.0f, car.euler_angles().y, 0.0f));
    parked.add_component<Rigidbody>().set_kinematic(true);
    parked.add_component<BoxCollider>(Vec3(2.0f, 2.8f, 4.8f)); // a van

    float left = 1e9f;
    bool waited = false;
    // Up to 3600 frames, one simulated minute, ending early once 8 m or less remain; left starts
    // huge so that the loop is entered.
    for (int f = 0; f < 60 * 60 && left > 8.0f; ++f) {
        // The controls are set before the frame that applies them.
        left = driver.follow(car, *vc, rt.scene(), dt, 40.0f, rt.random());
        rt.frame(dt);
        if (glm::length(car.position() - at) < 10.0f && vc->speed_kmh() < 1.0f) waited = true;
    }
    EXPECT_TRUE(waited) << "the driver should stop behind the body first";
    EXPECT_LE(left, 8.0f) << "stuck behind the parked car at " << to_string(car.position());
    // Measured along the starting heading, so the truck must be well past the body, not merely
    // beside it.
    EXPECT_GT(glm::dot(car.position() - at, forward), 20.0f) << to_string(car.position());
}

} // namespace
