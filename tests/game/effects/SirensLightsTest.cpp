// The siren lights: the front pair's turns, the rear chain's steps, the switch, game time and the setting.
#include "EffectsScene.h"

#include "engine/looks/LensFlare.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "game/effects/FlashingSetting.h"
#include "game/effects/SirensLights.h"
#include "game/gameplay/GameManager.h"

#include <array>
#include <string>

using namespace effects_test;
using engine::LensFlare;

namespace {

class SirensLightsTest : public EffectsScene {
  protected:
    game::GameManager* gm = nullptr;
    game::SirensLights* sl = nullptr;
    GameObject* glows = nullptr;
    // Left, right, rear 1..3.
    std::array<LensFlare*, 5> flare{};
    std::array<engine::Light*, 5> lamp{};

    void SetUp() override {
        EffectsScene::SetUp();
        // A controller that only holds the siren switch: its object stays off, so none of its hooks run.
        gm = &obj("GameManager", nullptr, false).add_component<game::GameManager>();
        game::GameManager::Instance = gm;
    }
    void TearDown() override { game::GameManager::Instance.reset(); }

    void build(float waitt, std::array<bool, 3> rear) {
        GameObject& car = obj("Car");
        glows = &obj("Glows", &car);
        for (int i = 0; i < 5; ++i) {
            GameObject& g = obj("Glow" + std::to_string(i), glows);
            flare[i] = &g.add_component<LensFlare>();
            lamp[i] = &g.add_component<engine::Light>();
            game::set_flare_lit(*flare[i], false); // dark until the first flip
        }
        obj("Body", &car); // a later child: never touched
        sl = &car.add_component<game::SirensLights>();
        sl->LeftFlares = {flare[0]};
        sl->RigthFlares = {flare[1]};
        sl->RL1 = {flare[2]};
        sl->RL2 = {flare[3]};
        sl->RL3 = {flare[4]};
        sl->waitt = waitt;
        sl->Rear_flare_1 = rear[0];
        sl->Rear_flare_2 = rear[1];
        sl->Rear_flare_3 = rear[2];
    }
    // Which of the five glows are on, as "LR123" letters, dash for off.
    std::string lit() const {
        std::string s = "-----";
        const char names[] = "LR123";
        for (int i = 0; i < 5; ++i) {
            if (flare[i]->enabled()) s[i] = names[i];
            if (sl->glow_fade() == 0.0f) {
                EXPECT_EQ(lamp[i]->enabled(), flare[i]->enabled()) << "the lamp follows its glow " << i;
            }
        }
        return s;
    }
};

TEST_F(SirensLightsTest, FrontAlternatesFromTheLeftAndTheRearChainStepsFromItsFlag) {
    build(0.1f, {false, true, false}); // the chain starts at step 2
    gm->Start_Seiran = true;
    // Frames of 0.02 s: first frame at t = 0 sets both deadlines to 0.1; the first flip comes on the first
    // frame after 0.1 (strictly later), then every 0.1 s after the frame that flipped.
    std::vector<std::string> seen;
    std::vector<int> at;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        if (seen.empty() || seen.back() != lit()) {
            seen.push_back(lit());
            at.push_back(f);
        }
    }
    for (std::size_t i = 2; i < at.size(); ++i) // a flip every waitt (five or six frames of 0.02 s)
        EXPECT_TRUE(at[i] - at[i - 1] == 5 || at[i] - at[i - 1] == 6) << at[i] - at[i - 1];
    const std::vector<std::string> expected = {"-----", "L--2-", "-R--3", "L-1--", "-R-2-", "L---3", "-R1--"};
    ASSERT_GE(seen.size(), expected.size());
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
}

TEST_F(SirensLightsTest, ZeroWaitFlipsTheFrontAndStepsTheRearEveryFrame) {
    build(0.0f, {true, false, false});
    gm->Start_Seiran = true;
    frames(1); // first frame: deadlines at now
    std::vector<std::string> seen;
    for (int f = 0; f < 6; ++f) {
        frames(1);
        seen.push_back(lit());
    }
    const std::vector<std::string> expected = {"L-1--", "-R-2-", "L---3", "-R1--", "L--2-", "-R--3"};
    EXPECT_EQ(seen, expected);
}

TEST_F(SirensLightsTest, WithoutARearFlagTheRearGroupsAreNeverSwitched) {
    build(0.0f, {false, false, false});
    game::set_flare_lit(*flare[2], true); // rear as the scene left it: 1 and 3 on, 2 off
    game::set_flare_lit(*flare[4], true);
    gm->Start_Seiran = true;
    for (int f = 0; f < 10; ++f) {
        frames(1);
        EXPECT_TRUE(flare[2]->enabled());
        EXPECT_FALSE(flare[3]->enabled());
        EXPECT_TRUE(flare[4]->enabled());
    }
}

TEST_F(SirensLightsTest, EmptyGroupsSwitchNothing) {
    build(0.0f, {true, false, false});
    sl->LeftFlares.clear();
    sl->RL2.clear();
    gm->Start_Seiran = true;
    frames(8);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_TRUE(sl->Rear_flare_1 || sl->Rear_flare_2 || sl->Rear_flare_3);
}

TEST_F(SirensLightsTest, StopLigthingLightsAllFiveUntilTheNextFlip) {
    build(0.1f, {true, false, false});
    gm->Start_Seiran = true;
    frames(8); // one flip and one step have happened
    ASSERT_NE(lit(), "LR123");
    sl->StopLigthing();
    EXPECT_EQ(lit(), "LR123");
    frames(1);
    EXPECT_EQ(lit(), "LR123"); // the deadlines are still ahead
    frames(5);
    EXPECT_NE(lit(), "LR123");
}

TEST_F(SirensLightsTest, SwitchOffHidesTheGlowsAndKeepsTheStateAndTheFirstFlipComesAtOnceAfter) {
    build(0.1f, {true, false, false});
    frames(3);
    EXPECT_FALSE(glows->active_self()); // off from the start
    gm->Start_Seiran = true;
    frames(7);
    EXPECT_TRUE(glows->active_self());
    const std::string before = lit();
    const bool front = sl->Light_flare;
    const float xtime = sl->xtime;
    gm->Start_Seiran = false;
    frames(20);
    EXPECT_FALSE(glows->active_self());
    EXPECT_EQ(sl->Light_flare, front);
    EXPECT_EQ(sl->xtime, xtime);
    EXPECT_EQ(lit(), before);
    gm->Start_Seiran = true;
    frames(1);
    EXPECT_TRUE(glows->active_self());
    EXPECT_NE(sl->Light_flare, front); // the deadline passed while off
}

TEST_F(SirensLightsTest, TheLightsFreezeWithGameTime) {
    build(0.1f, {true, false, false});
    gm->Start_Seiran = true;
    frames(8);
    const std::string held = lit();
    rt.set_time_scale(0.0f);
    for (int f = 0; f < 30; ++f) {
        frames(1);
        EXPECT_EQ(lit(), held);
    }
    rt.set_time_scale(1.0f);
    frames(6);
    EXPECT_NE(lit(), held);
}

TEST_F(SirensLightsTest, LensesLightWithTheirGlow) {
    build(0.1f, {true, false, false});
    std::array<engine::Shape*, 5> lens{};
    for (int i = 0; i < 5; ++i) {
        lens[i] = &flare[i]->game_object().add_component<engine::Shape>();
        lens[i]->visible = false; // dark, as its glow
    }
    gm->Start_Seiran = true;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(lens[i]->visible, flare[i]->enabled()) << i;
    }
}

TEST_F(SirensLightsTest, WithReduceFlashingTheLampLightsEaseWithTheirGlows) {
    game::FlashingSetting::set_reduced(true);
    build(0.6f, {true, false, false});
    for (auto* l : lamp)
        l->intensity = 2.0f;
    gm->Start_Seiran = true;
    frames(1);
    EXPECT_FALSE(lamp[0]->enabled());
    frames(32); // the first flip: the left glow on, its light coming up over the fade
    ASSERT_TRUE(flare[0]->enabled());
    EXPECT_GT(lamp[0]->intensity, 0.0f);
    EXPECT_LT(lamp[0]->intensity, 2.0f);
    frames(24);
    EXPECT_FLOAT_EQ(lamp[0]->intensity, 2.0f);
    frames(8); // flipped to the right: the left light dies away, not at once
    ASSERT_FALSE(flare[0]->enabled());
    EXPECT_TRUE(lamp[0]->enabled());
    EXPECT_GT(lamp[0]->intensity, 0.0f);
    frames(24); // faded out before the next flip
    EXPECT_FALSE(lamp[0]->enabled());
}

TEST_F(SirensLightsTest, ReduceFlashingGivesTheGlowsASlowFade) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        game::FlashingSetting::set_reduced(reduced);
        build(0.1f, {true, false, false});
        frames(1);
        for (LensFlare* f : flare)
            EXPECT_EQ(f->fade_seconds, reduced ? game::SirensLights::kGentleFade : 0.0f);
    }
    EXPECT_EQ(store->get_int("ReduceFlashing", -1), 1);
}

TEST(FlashingSettingTest, OffUntilThePlayerTurnsItOn) {
    engine::Runtime rt{1};
    auto store = std::make_shared<engine::MemoryStore>();
    rt.set_store(store);
    EXPECT_FALSE(game::FlashingSetting::reduced());
    game::FlashingSetting::set_reduced(true);
    EXPECT_TRUE(game::FlashingSetting::reduced());
    EXPECT_EQ(store->get_int("ReduceFlashing", 0), 1);
}

} // namespace
