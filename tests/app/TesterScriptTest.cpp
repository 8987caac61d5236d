// Scripts drive the real city level like a tester: cruise until a call rings, decline it, take the next
// one, drive to the site by road, aim the water cannon at each fire by name and spray it out, on several
// seeds. The script is written line by line as the game answers, the way a bot on standard input would.
#include "app/runner/DriveHooks.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/platform/AppServices.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "kit/VehicleController.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct Tester {
    std::shared_ptr<engine::AppServices> previous =
        engine::set_app_services(std::make_shared<engine::AppServices>(true));
    engine::Runtime rt;
    std::ostringstream out, err;
    std::unique_ptr<app::HeadlessRunner> runner;
    std::string script; // every line sent, for the failure message
    int line = 0;

    explicit Tester(std::uint64_t seed) : rt(seed) {
        rt.set_store(std::make_shared<engine::MemoryStore>());
        scenes::register_all(rt);
        app::GameHooks hooks = app::kit_game_hooks();
        app::add_drive_hooks(hooks);
        runner = std::make_unique<app::HeadlessRunner>(rt, hooks, out, err);
    }
    ~Tester() {
        runner.reset();
        engine::set_app_services(previous);
    }

    bool send(const std::string& text) {
        script += text + "\n";
        return runner->run_line(text, ++line) == app::HeadlessRunner::LineResult::Done;
    }
    game::CALLSYSTEM* calls() const { return game::CALLSYSTEM::Instance_CallingSystem.get(); }
    bool ringing() const {
        engine::GameObject* panel = calls() ? calls()->CallUI_Object.get() : nullptr;
        return panel && panel->active_in_hierarchy();
    }
    // Sends "wait 1" until the condition holds, at most `seconds` times, closing any advert that comes up.
    template <class F> bool wait_for(F&& done, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            if (done()) return true;
            if (!send("wait 1")) return false;
            close_advert();
        }
        return done();
    }
    // A full-screen advert freezes the game until its close button (shown after 2 s) is pressed.
    bool close_advert() {
        bool closed = false;
        for (const char* button : {"AdInterstitialClose", "AdRewardedSkip"})
            if (engine::GameObject* g = rt.find_any(button); g && g->active_in_hierarchy())
                closed = send(std::string("press ") + button) || closed;
        return closed;
    }
    // Drives by road to the object; an advert on the way is closed and the route taken up again.
    bool route(const std::string& name) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (send("route " + name)) return true;
            if (out.str().find("the game froze on the way") == std::string::npos) return false;
            for (int i = 0; i < 4 && !close_advert(); ++i)
                send("wait 1"); // the close button comes after 2 s
        }
        return false;
    }
};

class TesterScript : public ::testing::TestWithParam<int> {};

TEST_P(TesterScript, CruisesDeclinesTakesTheNextCallDrivesThereAndPutsTheFiresOut) {
    Tester t(static_cast<std::uint64_t>(GetParam()));
    auto trace = [&] {
        return t.script + t.out.str().substr(t.out.str().size() > 3000 ? t.out.str().size() - 3000 : 0);
    };
    ASSERT_TRUE(t.send("scene 1"));
    ASSERT_TRUE(t.send("press Car1")) << trace();
    ASSERT_TRUE(t.send("cruise on")) << trace();
    // Cruising keeps to the lanes at 40 to 50 km/h (slower only in turns), above the speed calls need.
    float top = 0.0f;
    auto ringing = [&] {
        if (auto* g = game::GameManager::Instance.get())
            if (auto* vc = g->Current_Player->game_object().get_component<kit::VehicleController>())
                top = std::max(top, vc->speed_kmh());
        return t.ringing();
    };
    ASSERT_TRUE(t.wait_for(ringing, 120)) << "no first call\n" << trace();
    const int first = t.calls()->RandomMission;
    ASSERT_TRUE(t.send("press declineCall")) << trace();
    // The next call rings 25 s later at the earliest, while the cruise keeps the speed above the threshold.
    ASSERT_TRUE(t.wait_for(ringing, 120)) << "no second call\n" << trace();
    EXPECT_GE(top, 40.0f);
    EXPECT_LE(top, 50.0f);
    ASSERT_TRUE(t.send("press AcceptCall")) << trace();
    const int job = t.calls()->RandomMission;
    EXPECT_NE(job, first); // a call never repeats the one before

    ASSERT_TRUE(t.route("FireMission_" + std::to_string(job))) << trace();
    auto* gm = game::GameManager::Instance.get();
    ASSERT_TRUE(gm);
    const int diamonds = gm->total_diamond_collected;
    ASSERT_TRUE(t.send("spray on")) << trace();
    for (const scenes::FireSpot& fire : scenes::city_layout().sites.at(job).fires) {
        ASSERT_TRUE(t.send("aim \"" + fire.name + "\"")) << trace();
        engine::GameObject* obj = t.rt.find_any(fire.name);
        ASSERT_TRUE(obj) << fire.name;
        auto* flames = obj->get_component_in_children<engine::ParticleSystem>(true);
        ASSERT_TRUE(flames) << fire.name;
        auto out = [&] { return flames->max_particles() == 0; };
        // A fire behind the cannon's turning range: back up a few metres, as a tester would, and try again.
        if (!t.wait_for(out, 12)) {
            ASSERT_TRUE(t.send("drive -0.6 0 0"));
            ASSERT_TRUE(t.send("wait 3"));
            ASSERT_TRUE(t.send("drive 0 0 1"));
        }
        EXPECT_TRUE(t.wait_for(out, 30)) << fire.name << " still burns\n" << trace();
    }
    ASSERT_TRUE(t.send("spray off"));
    ASSERT_TRUE(t.send("aim off"));
    EXPECT_TRUE(t.wait_for([&] { return gm->total_diamond_collected >= diamonds + 100; }, 10))
        << "the job was not paid\n"
        << trace();
}

INSTANTIATE_TEST_SUITE_P(Seeds, TesterScript, ::testing::Range(1, 6));

float flat_distance(const engine::Vec3& a, const engine::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// How far p is from the nearest lane of the city's roads.
float distance_to_lanes(const engine::Vec3& p) {
    float best = 1e9f;
    for (const kit::Lane& lane : scenes::city_layout().lanes.lanes)
        for (std::size_t i = 0; i + 1 < lane.points.size(); ++i) {
            engine::Vec3 a = lane.points[i], ab = lane.points[i + 1] - a;
            ab.y = 0.0f;
            float len2 = glm::dot(ab, ab);
            float u = len2 > 0.0f ? glm::dot(engine::Vec3(p.x - a.x, 0.0f, p.z - a.z), ab) / len2 : 0.0f;
            u = std::fmin(1.0f, std::fmax(0.0f, u));
            best = std::fmin(best, flat_distance(p, a + ab * u));
        }
    return best;
}

// goto a building: the vehicle stands on the road at the asked distance (or the road point nearest it),
// facing the building, and stays on the ground.
TEST(CityGoto, PlacesOnTheNearestRoadPointFacingTheTarget) {
    Tester t(3);
    ASSERT_TRUE(t.send("scene 1"));
    ASSERT_TRUE(t.send("press Car1"));
    auto* gm = game::GameManager::Instance.get();
    ASSERT_TRUE(gm);
    for (const char* building : {"Building_0", "Building_7", "Building_20"}) {
        SCOPED_TRACE(building);
        engine::GameObject* target = t.rt.find_any(building);
        ASSERT_TRUE(target);
        ASSERT_TRUE(t.send(std::string("goto ") + building + " 25")) << t.out.str();
        const engine::Vec3 car = gm->Current_Player->position();
        EXPECT_LT(distance_to_lanes(car), 0.5f) << engine::to_string(car);
        const engine::Vec3 centre = target->transform().position();
        EXPECT_NEAR(flat_distance(car, centre), 25.0f, 3.0f);
        engine::Vec3 to = centre - car, ahead = gm->Current_Player->forward();
        EXPECT_NEAR(std::fabs(engine::delta_angle(engine::yaw_of(ahead), engine::yaw_of(to))), 0.0f, 1.0f);
        // It settles on the road, not inside the building or under the ground.
        ASSERT_TRUE(t.send("wait 3"));
        const engine::Vec3 settled = gm->Current_Player->position();
        EXPECT_LT(distance_to_lanes(settled), 3.0f) << engine::to_string(settled);
        EXPECT_GT(settled.y, 0.3f);
        EXPECT_LT(settled.y, 3.0f);
    }
}

// No one stays under the city: below 20 m under the seabed the vehicle, and the walker, are put back.
TEST(CityFalls, AVehicleOrWalkerFarBelowTheGroundIsPutBackAtTheRespawnPoint) {
    Tester t(2);
    ASSERT_TRUE(t.send("scene 1"));
    ASSERT_TRUE(t.send("press Car1"));
    auto* gm = game::GameManager::Instance.get();
    ASSERT_TRUE(gm);
    const engine::Vec3 respawn = gm->ResetandRespwan_Point->position();
    engine::Transform& car = *gm->Current_Player;
    car.set_position({300.0f, -20.0f, 300.0f}); // under the city, but not yet far below the seabed
    ASSERT_TRUE(t.send("frames 1"));
    EXPECT_LT(car.position().y, -20.0f);
    car.set_position({300.0f, -40.0f, 300.0f});
    ASSERT_TRUE(t.send("frames 1"));
    EXPECT_LT(flat_distance(car.position(), respawn), 0.5f);
    EXPECT_NE(t.out.str().find("fell below the city; back to the respawn point"), std::string::npos);
    ASSERT_TRUE(t.send("wait 2"));
    EXPECT_GT(car.position().y, 0.3f);

    ASSERT_TRUE(t.send("press GetInCAR")); // step out
    engine::Transform& walker = *gm->FPS_Player;
    ASSERT_TRUE(walker.game_object().active_in_hierarchy());
    walker.set_position({300.0f, -60.0f, 300.0f});
    ASSERT_TRUE(t.send("frames 1"));
    EXPECT_LT(flat_distance(walker.position(), respawn), 0.5f);
}

} // namespace

namespace {

// On foot the get-in is offered only within reach of the vehicle: its button and the G key.
TEST(CityGetIn, TheButtonAndTheKeyAnswerOnlyWithinReach) {
    Tester t(4);
    ASSERT_TRUE(t.send("scene 1"));
    ASSERT_TRUE(t.send("press Car1"));
    auto* gm = game::GameManager::Instance.get();
    ASSERT_TRUE(gm);
    ASSERT_TRUE(t.send("press GetInCAR")); // out
    ASSERT_FALSE(gm->PlayerIsInCar);
    engine::Transform& walker = *gm->FPS_Player;
    const engine::Vec3 car = gm->Current_Player->position();
    walker.set_position({car.x + 20.0f, walker.position().y, car.z});
    ASSERT_TRUE(t.send("frames 1"));
    EXPECT_FALSE(t.send("press GetInCAR")); // hidden out of reach
    ASSERT_TRUE(t.send("key G"));
    ASSERT_TRUE(t.send("frames 1"));
    EXPECT_FALSE(gm->PlayerIsInCar);
    EXPECT_TRUE(walker.game_object().active_in_hierarchy());
    EXPECT_FALSE(gm->drovik_canvus->active_self()); // the driving controls stay off on foot

    walker.set_position({car.x + 3.0f, walker.position().y, car.z});
    ASSERT_TRUE(t.send("frames 1"));
    ASSERT_TRUE(t.send("key G"));
    ASSERT_TRUE(t.send("frames 1"));
    EXPECT_TRUE(gm->PlayerIsInCar);
    EXPECT_FALSE(walker.game_object().active_in_hierarchy());
    EXPECT_TRUE(gm->drovik_canvus->active_self());
}

} // namespace
