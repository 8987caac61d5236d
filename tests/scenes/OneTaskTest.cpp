// One task at a time in the city: a call waits while the other dispatcher's call rings or its job runs, the
// mission rings go out and stay shut during a call job, an unanswered call counts as declined after 20 s, and
// a ring opens only for a vehicle that drove into it.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/StuckHint.h"
#include "game/menu/PlayerSettings.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/TaskGate.h"
#include "kit/AdNetwork.h"
#include "kit/LaneRoute.h"
#include "scenes/CityLayout.h"
#include "scenes/StoryLayout.h"
#include "tests/scenes/CityPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace engine;

struct OneTaskCity : CityPlay {
    OneTaskCity() : CityPlay(3) {}
    void SetUp() override {
        kit::ads::NetworkSettings off;
        off.enabled = false;
        kit::ads::configure(off);
        load_city();
        press("Car1");
        rt.frame(kDt);
    }
    void TearDown() override { kit::ads::configure({}); }
    game::CALLSYSTEM& first() { return *game::CALLSYSTEM::Instance_CallingSystem; }
    game::MisisonCallSystem& second() { return *game::MisisonCallSystem::Instance; }
    game::Mission_Manager& mm() { return *game::Mission_Manager::instance; }
    game::Mission_Panel_system& mps() { return *game::Mission_Panel_system::instance; }

    // Puts the truck on the street x = -40 going north at 50 km/h, back at its south end whenever it
    // nears the north edge, so the dispatchers see a fast vehicle for as long as a test needs.
    void speed_along() {
        Transform& t = truck().transform();
        if (t.position().z > 150.0f || std::abs(t.position().x + 37.0f) > 2.0f) {
            t.set_position(Vec3(-37.0f, 2.0f, -100.0f));
            t.set_rotation(quat_from_euler({0, 0, 0}));
        }
        truck().get_component<Rigidbody>()->set_velocity(Vec3(0, 0, 50.0f / 3.6f));
    }
    bool fast_until(const std::function<bool()>& cond, double seconds) {
        return run_until(
            [&] {
                speed_along();
                return cond();
            },
            seconds);
    }
    // Drives the truck into a ring from 20 m behind it, along its heading.
    void drive_into_ring(int k, double seconds = 6.0) {
        const scenes::StoryMission& m = scenes::story_layout().mission(k);
        const Vec3 fwd(std::sin(glm::radians(m.yaw)), 0, std::cos(glm::radians(m.yaw)));
        Transform& t = truck().transform();
        t.set_position(m.trigger - fwd * 20.0f + Vec3(0, 2.0f, 0));
        t.set_rotation(quat_from_euler({0, m.yaw, 0}));
        truck().get_component<Rigidbody>()->set_velocity(Vec3(0));
        rt.frame(kDt);
        run_until(
            [&] {
                truck().get_component<Rigidbody>()->set_velocity(fwd * 8.0f);
                return shown(mps().MisisonPanels[static_cast<std::size_t>(k - 1)]) ||
                       glm::length(t.position() - m.trigger) < 1.5f;
            },
            seconds);
        truck().get_component<Rigidbody>()->set_velocity(Vec3(0));
    }
    bool part_shown(int k, const char* part) {
        GameObject* ring = mm().MissionPoints[static_cast<std::size_t>(k - 1)].get();
        for (Transform* c : ring->transform().children())
            if (c->game_object().name() == part) return c->game_object().active_self();
        return false;
    }
    bool beam_lit(int k) { return part_shown(k, "Beam"); }
};

TEST_F(OneTaskCity, TheSecondDispatcherWaitsWhileTheFirstsCallRingsAndItsJobRuns) {
    ASSERT_TRUE(fast_until([&] { return shown(first().CallUI_Object); }, 30.0));
    // Ringing: the other dispatcher stays quiet, well past its own wait.
    EXPECT_FALSE(fast_until([&] { return shown(second().UI_call_Panel); }, 15.0));
    press("AcceptCall");
    EXPECT_FALSE(fast_until([&] { return shown(second().UI_call_Panel); }, 40.0));
    EXPECT_TRUE(first().accepted);
    // The job ends late; the other dispatcher may ring once its result panel has closed.
    first().TimeLeft = 0.01f;
    ASSERT_TRUE(run_until([&] { return shown(first().MissionComplete_panel); }, 1.0));
    EXPECT_FALSE(fast_until([&] { return shown(second().UI_call_Panel); }, 4.5));
    EXPECT_TRUE(fast_until([&] { return shown(second().UI_call_Panel); }, 2.0));
    EXPECT_FALSE(shown(first().CallUI_Object));
    // Its buttons show the call keys they answer, as the first dispatcher's do.
    rt.frame(kDt);
    for (auto [label, text] : {std::pair{"AcceptCall2_Label", "Accept [Enter]"},
                               std::pair{"declineCall2_Label", "Decline [Backspace]"}}) {
        GameObject* l = rt.find_any(label);
        ASSERT_NE(l, nullptr) << label;
        EXPECT_EQ(l->get_component<Text>()->text, text);
    }
}

TEST_F(OneTaskCity, AnUnansweredCallIsDeclinedAfterTwentySecondsAndTheOtherMayRingThen) {
    ASSERT_TRUE(fast_until([&] { return shown(first().CallUI_Object); }, 30.0));
    const double rang = rt.time().time;
    ASSERT_TRUE(fast_until([&] { return !shown(first().CallUI_Object); }, 25.0));
    EXPECT_NEAR(rt.time().time - rang, game::TaskGate::kRingSeconds, 0.05);
    EXPECT_FALSE(first().MissionCalled);
    EXPECT_TRUE(fast_until([&] { return shown(second().UI_call_Panel); }, 1.0));
}

TEST_F(OneTaskCity, RingsGoOutAndStayShutWhileACallJobRuns) {
    EXPECT_TRUE(beam_lit(3));
    ASSERT_TRUE(fast_until([&] { return shown(first().CallUI_Object); }, 30.0));
    rt.frame(kDt);
    EXPECT_TRUE(mm().rings_dimmed()); // a ringing call already shuts them
    press("AcceptCall");
    rt.frame(kDt);
    EXPECT_FALSE(beam_lit(3));
    EXPECT_FALSE(part_shown(3, "Ring")) << "a shut ring leaves the road, no dark stain of it";
    drive_into_ring(3);
    EXPECT_FALSE(shown(mps().MisisonPanels[2]));
    EXPECT_GE(logs.count("MissionTrigger_3 is closed for now"), 1);
    // The job over, the ring lights again but opens only once the truck has left it and comes back.
    first().TimeLeft = 0.01f;
    ASSERT_TRUE(
        run_until([&] { return !shown(first().MissionComplete_panel) && !first().MissionCalled; }, 8.0));
    rt.frame(kDt);
    EXPECT_TRUE(beam_lit(3));
    EXPECT_TRUE(part_shown(3, "Ring"));
    EXPECT_FALSE(shown(mps().MisisonPanels[2]));
    drive_into_ring(3);
    EXPECT_TRUE(shown(mps().MisisonPanels[2]));
}

TEST_F(OneTaskCity, ARingThatComesBackOnRoundTheVehicleStaysShutUntilItLeaves) {
    ASSERT_TRUE(shown(gm().Tutorial_animatior)); // the first game's hint about calls
    drive_into_ring(4);
    ASSERT_TRUE(shown(mps().MisisonPanels[3]));
    rt.frame(kDt);
    EXPECT_FALSE(shown(gm().Tutorial_animatior)); // a story mission opened: the hint about calls goes
    press("Mission_cancel");
    // As after a result: the rings go while a mission runs and come back with the vehicle standing in one.
    mm().Misison_Objects(true, 3);
    run_until([] { return false; }, 0.5);
    mm().Misison_Objects(false, 3);
    run_until([] { return false; }, 1.0);
    EXPECT_FALSE(shown(mps().MisisonPanels[3]));
    drive_into_ring(4);
    EXPECT_TRUE(shown(mps().MisisonPanels[3]));
}

// A ring's intro names its mission once: the animated title flies in where the panel's heading sits, the
// heading takes over as it fades, and never are both up at once. The hint about the rings stands aside.
TEST_F(OneTaskCity, AMissionsIntroShowsItsTitleOnce) {
    GameObject* ring_hint = rt.find_any("RingHintPanel");
    ASSERT_NE(ring_hint, nullptr);
    EXPECT_TRUE(ring_hint->active_in_hierarchy());
    const std::string title = scenes::story_layout().mission(4).title;
    // The places the mission's name shows at (one where the fading title lies over the heading).
    auto titles_up = [&] {
        std::set<std::pair<int, int>> at;
        for (GameObject* g : ui::live_elements())
            if (const Text* t = g->get_component<Text>();
                t && t->text == title && t->color.a > 0.0f && g->active_in_hierarchy())
                if (const UiRect* r = g->get_component<UiRect>())
                    at.insert({int(std::lround(r->x)), int(std::lround(r->y))});
        return int(at.size());
    };
    drive_into_ring(4);
    ASSERT_TRUE(shown(mps().MisisonPanels[3]));
    rt.frame(kDt);
    EXPECT_EQ(titles_up(), 1);
    EXPECT_FALSE(ring_hint->active_in_hierarchy()) << "no ring hint over the mission's own panel";
    int most = 0, frames_up = 0;
    for (int i = 0; i < 240; ++i) {
        rt.frame(kDt);
        const int up = titles_up();
        most = std::max(most, up);
        frames_up += up > 0;
    }
    EXPECT_EQ(most, 1) << "the title shows once at a time";
    EXPECT_EQ(frames_up, 240) << "and without a gap";
    bool heading_up = false; // the panel's own heading holds the name once the title has played
    for (Transform* c : mps().MisisonPanels[3]->transform().children())
        heading_up =
            heading_up || (c->game_object().name() == "IntroTitle" && c->game_object().active_self());
    EXPECT_TRUE(heading_up);
    press("Mission_cancel");
    rt.frame(kDt);
    EXPECT_TRUE(ring_hint->active_in_hierarchy());
}

// A city with edges: the barrier on land holds a vehicle on full throttle; after 5 s standing still the hint
// offers "Back to the road", which puts it on the nearest lane facing along it.
TEST_F(OneTaskCity, AVehicleHeldByTheCitysEdgeGetsBackToTheRoad) {
    Transform& t = truck().transform();
    t.set_position(Vec3(-215.0f, 2.0f, 0.0f));
    t.set_rotation(quat_from_euler({0, 270, 0})); // facing the west barrier
    controller().set_input(1.0f, 0.0f, 0.0f);
    GameObject* hint = rt.find_any("StuckHintPanel");
    ASSERT_NE(hint, nullptr);
    run_until([] { return false; }, 3.0);
    EXPECT_GT(t.position().x, -226.0f); // the barrier holds
    EXPECT_FALSE(hint->active_self());
    ASSERT_TRUE(run_until([&] { return hint->active_self(); }, 6.0));
    press("back_to_road");
    EXPECT_FALSE(hint->active_self());
    const Vec3 lane = scenes::city_layout().nearest_lane_point(t.position());
    EXPECT_LT(glm::length(Vec3(lane.x - t.position().x, 0, lane.z - t.position().z)), 1.0f);
    EXPECT_EQ(logs.count("Back to the road"), 1);
}

// A vehicle wedged on a car in its lane, or boxed in by a queue, would land back where it stood: the way back
// takes the nearest lane point no other vehicle covers.
TEST_F(OneTaskCity, BackToTheRoadSkipsALanePointAnotherVehicleCovers) {
    Transform& t = truck().transform();
    auto* stuck = rt.find_any("StuckHint")->get_component<game::StuckHint>();
    ASSERT_NE(stuck, nullptr);
    const Vec3 from(-215.0f, 2.0f, 0.0f);
    auto flat = [](Vec3 v) { return glm::length(Vec3(v.x, 0, v.z)); };
    t.set_position(from);
    rt.frame(kDt);
    stuck->back_to_road();
    const Vec3 first = t.position();
    ASSERT_LT(flat(first - from), 60.0f);
    GameObject& blocker = rt.scene().create("CarOnTheLane");
    blocker.transform().set_position(first - Vec3(0, 1.2f, 0));
    blocker.add_component<BoxCollider>(Vec3(1.9f, 1.4f, 4.4f));
    blocker.add_component<Rigidbody>(1200.0f).set_kinematic(true);
    t.set_position(from);
    rt.frame(kDt);
    stuck->back_to_road();
    EXPECT_GT(flat(t.position() - first), game::StuckHint::kClearRadius);
    EXPECT_LT(flat(t.position() - from), 80.0f); // still one of the nearest
    rt.scene().destroy(blocker);
    t.set_position(from);
    rt.frame(kDt);
    stuck->back_to_road();
    EXPECT_LT(flat(t.position() - first), 0.5f); // with the lane clear again, the nearest point
}

// With a job running, the way back to the road does not leave the vehicle facing away from it: of the free
// lane points near the nearest, it takes the one the drive to the site is shortest from, here the lane
// beside the one the vehicle stood on, running the other way.
TEST_F(OneTaskCity, WithAJobRunningBackToTheRoadFacesTheWayToTheSite) {
    ASSERT_TRUE(fast_until([&] { return shown(first().CallUI_Object); }, 30.0));
    press("AcceptCall");
    rt.frame(kDt);
    const Vec3 site =
        first().FireMission[static_cast<std::size_t>(first().RandomMission)]->transform().position();
    const kit::LaneGraph& g = gm().traffic_system->graph;
    auto* world = rt.scene().find_system<PhysicsWorld>();
    ASSERT_NE(world, nullptr);
    Transform& t = truck().transform();
    auto drive = [&](Vec3 from, Vec3 heading) {
        const std::vector<Vec3> r = kit::shortest_route(g, from, heading, site, 1e6f); // onwards
        float sum = r.empty() ? 1e9f : 0.0f;
        for (std::size_t i = 1; i < r.size(); ++i)
            sum += glm::length(r[i] - r[i - 1]);
        return sum;
    };
    // A lane point whose lane runs away from the site while the lane beside it, both free, runs towards it.
    Vec3 from(0), beside(0);
    bool found = false;
    for (std::size_t a = 0; a < g.lanes.size() && !found; ++a)
        for (std::size_t i = 0; i + 1 < g.lanes[a].points.size() && !found; ++i)
            for (std::size_t b = 0; b < g.lanes.size() && !found; ++b)
                for (std::size_t j = 0; j + 1 < g.lanes[b].points.size() && !found; ++j) {
                    const Vec3 p = g.lanes[a].points[i], q = g.lanes[b].points[j];
                    const Vec3 pa = g.lanes[a].points[i + 1] - p, qb = g.lanes[b].points[j + 1] - q;
                    if (glm::length(q - p) > 7.0f || glm::dot(pa, qb) >= 0.0f) continue;
                    if (drive(p, pa) < drive(q, qb) + 150.0f) continue;
                    if (!game::StuckHint::clear_of_vehicles(*world, p, t) ||
                        !game::StuckHint::clear_of_vehicles(*world, q, t))
                        continue;
                    from = p;
                    beside = q;
                    found = true;
                }
    ASSERT_TRUE(found);
    auto* stuck = rt.find_any("StuckHint")->get_component<game::StuckHint>();
    t.set_position(from + Vec3(0, 2.0f, 0));
    rt.frame(kDt);
    stuck->back_to_road();
    EXPECT_LT(glm::length(Vec3(t.position().x - beside.x, 0, t.position().z - beside.z)), 0.5f);
    // Without a goal it is the nearest free point, the one it stood on.
    stuck->goal = nullptr;
    t.set_position(from + Vec3(0, 2.0f, 0));
    rt.frame(kDt);
    stuck->back_to_road();
    EXPECT_LT(glm::length(Vec3(t.position().x - from.x, 0, t.position().z - from.z)), 0.5f);
}

// The hint's key comes from the controls table: T by default, shown on the button, and once rebound the new
// key does it and T no longer does.
TEST_F(OneTaskCity, TheBackToTheRoadKeyIsTheControlsTables) {
    rt.add_frame_service([r = &rt] { engine::ui::navigator().frame(*r); }); // as the runner does
    GameObject* hint = rt.find_any("StuckHintPanel");
    ASSERT_NE(hint, nullptr);
    auto* label = rt.find_any("back_to_road_Label");
    ASSERT_NE(label, nullptr);
    auto stuck_at_the_edge = [&] {
        Transform& t = truck().transform();
        t.set_position(Vec3(-215.0f, 2.0f, 0.0f));
        t.set_rotation(quat_from_euler({0, 270, 0}));
        controller().set_input(1.0f, 0.0f, 0.0f);
        return run_until([&] { return hint->active_self(); }, 9.0);
    };
    const struct {
        Key bound, tapped;
        bool moves;
    } cases[] = {{Key::T, Key::T, true}, {Key::J, Key::T, false}, {Key::J, Key::J, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(key_label(c.tapped));
        rt.bindings().set(Action::BackToRoad, 0, c.bound);
        ASSERT_TRUE(stuck_at_the_edge());
        rt.frame(kDt);
        EXPECT_EQ(label->get_component<Text>()->text, "Back to the road [" + key_label(c.bound) + "]");
        const int before = logs.count("Back to the road");
        rt.input().queue_key_tap(c.tapped);
        rt.frame(kDt);
        rt.frame(kDt);
        EXPECT_EQ(logs.count("Back to the road") - before, c.moves ? 1 : 0);
        EXPECT_EQ(hint->active_self(), !c.moves);
    }
    EXPECT_NE(game::PlayerSettings::controls_text(rt.bindings()).find("Back to the road (when stuck): J"),
              std::string::npos);
}

} // namespace
