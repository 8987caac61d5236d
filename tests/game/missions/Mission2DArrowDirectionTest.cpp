// The HUD direction arrow: distance in whole metres, the bearing copied to the arrow, no target, no label,
// and what the arrow guides to.
#include "game/missions/Mission2DArrowDirection.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/MisisonCallSystem.h"
#include "game/missions/MissionArrowTarget.h"
#include "kit/Minimap.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::Vec3;
using game::Mission2DArrowDirection;
using game::MissionArrowTarget;

// The fixture wires one arrow to a player, a goal, an image and a label, and leaves the target
// empty for each test to choose. Tests place the goal or turn the player, run one frame, and read
// the image's z angle and the label text. The last test adds the component that picks the target
// from whichever dispatcher has an accepted job.
struct ArrowTest : ::testing::Test {
    engine::Runtime rt{1};
    game::GameManager* gm = nullptr;
    GameObject* player = nullptr;
    GameObject* pivot = nullptr;
    GameObject* arrow_img = nullptr;
    engine::Text* label = nullptr;
    Mission2DArrowDirection* arrow = nullptr;
    GameObject* goal = nullptr;

    void SetUp() override {
        engine::Scene& s = rt.scene();
        GameObject& gm_obj = s.create("GameManager");
        // The manager's object is switched off before the component is added, so its own frames
        // take no part, and the test sets Instance itself.
        gm_obj.set_active(false);
        gm = &gm_obj.add_component<game::GameManager>();
        game::GameManager::Instance = gm;
        player = &s.create("Player");
        gm->Current_Player = &player->transform();
        // The pivot is a child of the player, so turning the player also turns the point from
        // which the arrow takes its heading.
        pivot = &s.create("Pivot", *player);
        arrow_img = &s.create("Arrow");
        label = &s.create("Distance").add_component<engine::Text>();
        goal = &s.create("Goal");
        GameObject& obj = s.create("Mission2DArrowDirection");
        arrow = &obj.add_component<Mission2DArrowDirection>();
        arrow->CharacterCamPositionPoint = &pivot->transform();
        arrow->Arrow = &arrow_img->transform();
        arrow->DistanceText = label;
    }
    float arrow_z() {
        float z = arrow_img->transform().local_euler_angles().z;
        // Negative angles are moved into the range used by the expected bearings, so -90 reads as
        // 270.
        return z < 0 ? z + 360.0f : z;
    }
};

TEST_F(ArrowTest, DistanceIsWholeMetresWithTheFractionDropped) {
    // The fraction of 125.9 tells dropping from rounding, which would give 126.
    goal->transform().set_position({0, 0, 125.9f});
    arrow->target = &goal->transform();
    rt.frame(0.02f);
    EXPECT_EQ(label->text, "125m");
    EXPECT_EQ(Mission2DArrowDirection::distance_text(0.99f), "0m");
}

// The bearing is in degrees clockwise from the vehicle's heading, where yaw 0 faces +z and +x lies
// to the right.
struct BearingCase {
    float player_yaw;
    Vec3 goal;
    float bearing;
};
class ArrowBearingTest : public ArrowTest, public ::testing::WithParamInterface<BearingCase> {};

TEST_P(ArrowBearingTest, TheArrowShowsTheBearingFromTheVehiclesHeading) {
    player->transform().set_euler_angles({0, GetParam().player_yaw, 0});
    goal->transform().set_position(GetParam().goal);
    arrow->target = &goal->transform();
    rt.frame(0.02f);
    // Shifting by half a degree before the wrap keeps a reading just under 360 close to 0. For
    // example, 359.8 becomes 360.3, wraps to 0.3 and ends as -0.2, within the tolerance of bearing
    // 0.
    EXPECT_NEAR(std::fmod(arrow_z() + 0.5f, 360.0f) - 0.5f, GetParam().bearing, 0.5f);
    EXPECT_NEAR(arrow_img->transform().local_euler_angles().x, 0.0f, 1e-3f);
}

// The expected value is the goal's world bearing minus the player's yaw. A goal at -z lies at 180,
// so a player facing 90 sees it at 90; a goal at +z seen from yaw 180 wraps from -180 to 180.
INSTANTIATE_TEST_SUITE_P(Headings, ArrowBearingTest,
                         ::testing::Values(BearingCase{0, {0, 0, 50}, 0}, BearingCase{0, {50, 0, 0}, 90},
                                           BearingCase{0, {-50, 0, 0}, 270}, BearingCase{90, {50, 0, 0}, 0},
                                           BearingCase{90, {0, 0, -50}, 90},
                                           BearingCase{180, {0, 0, 50}, 180}));

TEST_F(ArrowTest, WithoutATargetTheArrowAndLabelKeepTheirLastState) {
    goal->transform().set_position({50, 0, 0});
    arrow->target = &goal->transform();
    rt.frame(0.02f);
    const float z = arrow_z();
    arrow->target = nullptr;
    // With a live target this turn would move the arrow from 90 to 45, so an unchanged angle
    // proves that the update was skipped.
    player->transform().set_euler_angles({0, 45, 0});
    rt.frame(0.02f);
    EXPECT_FLOAT_EQ(arrow_z(), z);
    EXPECT_EQ(label->text, "50m");
}

TEST_F(ArrowTest, WithoutALabelTheArrowStillTurns) {
    // The label object still exists but the arrow no longer refers to it, so its text must remain
    // empty.
    arrow->DistanceText = nullptr;
    goal->transform().set_position({50, 0, 0});
    arrow->target = &goal->transform();
    rt.frame(0.02f);
    EXPECT_NEAR(arrow_z(), 90.0f, 0.5f);
    EXPECT_EQ(label->text, "");
}

TEST_F(ArrowTest, TheLastArrowCreatedIsTheInstance) {
    // SetUp has already created one arrow, so this one has to replace it as the instance.
    auto& second = rt.scene().create("Second").add_component<Mission2DArrowDirection>();
    EXPECT_EQ(Mission2DArrowDirection::Instance.get(), &second);
}

TEST_F(ArrowTest, TheArrowGuidesToARunningJobAndHidesWithout) {
    GameObject& panel = rt.scene().create("ArrowPanel");
    auto& picker = rt.scene().create("Picker").add_component<MissionArrowTarget>();
    picker.arrow = arrow;
    picker.panel = &panel;
    // No dispatcher has an accepted job yet, so the picker must clear the target and hide the
    // panel.
    rt.frame(0.02f);
    EXPECT_FALSE(panel.active_self());
    EXPECT_EQ(arrow->target.get(), nullptr);

    GameObject& calls_obj = rt.scene().create("CALLSYSTEM");
    calls_obj.set_active(false); // its own frames are not under test
    auto& calls = calls_obj.add_component<game::CALLSYSTEM>();
    game::CALLSYSTEM::Instance_CallingSystem = &calls;
    GameObject& site = rt.scene().create("Site");
    // Slot 0 is left null and job 1 is chosen, so the target is right only if the job number is
    // used directly as the index.
    calls.FireMission = {nullptr, &site};
    calls.RandomMission = 1;
    calls.accepted = true;
    rt.frame(0.02f);
    EXPECT_TRUE(panel.active_self());
    EXPECT_EQ(arrow->target.get(), &site.transform());

    // The first dispatcher's job must end here, so that the second one alone has a job to guide
    // to.
    calls.accepted = false;
    GameObject& second_obj = rt.scene().create("MisisonCallSystem");
    second_obj.set_active(false);
    auto& second = second_obj.add_component<game::MisisonCallSystem>();
    game::MisisonCallSystem::Instance = &second;
    GameObject& site2 = rt.scene().create("Site2");
    // The job number is left untouched, and the target comes from entry 0, the sole entry in the
    // list.
    second.Missions_Array = {&site2};
    second.accepted = true;
    rt.frame(0.02f);
    EXPECT_EQ(arrow->target.get(), &site2.transform());

    second.accepted = false;
    rt.frame(0.02f);
    EXPECT_FALSE(panel.active_self());
    // The static pointer outlives this test's runtime, so it is cleared before the component it
    // points to is destroyed.
    game::CALLSYSTEM::Instance_CallingSystem = nullptr;
}

} // namespace
