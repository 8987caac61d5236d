// The sky's camera follow, the flickering light, the body colour, the screen flash, the activation utilities
// and the link opener.
#include "EffectsScene.h"

#include "engine/looks/Light.h"
#include "engine/looks/Material.h"
#include "engine/looks/Shape.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/effects/ActivationUtilities.h"
#include "game/effects/CarColor.h"
#include "game/effects/FlashCamera.h"
#include "game/effects/FlashingSetting.h"
#include "game/effects/LightFlicker.h"
#include "game/effects/OpenURL.h"
#include "game/effects/RealSky.h"

using namespace effects_test;
using engine::Color;
using engine::Material;
using engine::Quat;
using engine::Vec3;

namespace {

// --- the sky ---------------------------------------------------------------------------------------------

class RealSkyTest : public EffectsScene {
  protected:
    // rig and drive_cam point at one object here, so switching the rig off also takes the driving
    // camera off. walk_cam is a child of walker and is active only while the walker is.
    GameObject *rig = nullptr, *drive_cam = nullptr, *walker = nullptr, *walk_cam = nullptr, *sky = nullptr;
    game::RealSky* rs = nullptr;

    // The scene starts in the driving state: rig on, walker off. The two cameras get clearly
    // different yaws, 30 and -80 degrees, so the sky's yaw alone tells which one was copied.
    void SetUp() override {
        EffectsScene::SetUp();
        rig = &obj("Drovik_camera");
        drive_cam = rig;
        drive_cam->set_tag("MainCamera");
        drive_cam->transform().set_euler_angles({10, 30, 0});
        walker = &obj("FPS_Player", nullptr, false);
        walk_cam = &obj("WalkerCamera", walker);
        walk_cam->transform().set_euler_angles({0, -80, 0});
        sky = &obj("Sky");
        rs = &sky->add_component<game::RealSky>();
        rs->Drovik_camera = drive_cam;
        rs->FPSCamera = walk_cam;
        rs->Drovik_CamerObjParent = rig;
        rs->playerFPS = walker;
    }
    // The yaw is read back in degrees from 0 to 360, which is why the tests expect 280 for a
    // camera set to -80.
    float sky_yaw() const { return sky->transform().euler_angles().y; }
};

// Pins the order inside a frame: the sky first copies the camera it already holds and only then
// chooses the one for the next frame. Choosing first would make the sky turn one frame earlier,
// and the checks right after each switch would fail.
TEST_F(RealSkyTest, CopiesTheDrivingCameraAndTheWalkingOneFromTheFrameAfterTheSwitch) {
    frames(1);
    EXPECT_NEAR(sky_yaw(), 30.0f, 0.01f);
    EXPECT_NEAR(sky->transform().euler_angles().x, 10.0f, 0.01f);
    // The player steps out: the rig goes off, the walker comes on.
    rig->set_active(false);
    walker->set_active(true);
    frames(1); // still the driving camera's rotation; the walking camera is picked for the next frame
    EXPECT_NEAR(sky_yaw(), 30.0f, 0.01f);
    frames(1);
    EXPECT_NEAR(sky_yaw(), 360.0f - 80.0f, 0.01f);
    // No switch happens here, so the walking camera's new yaw shows in the very next frame: -60
    // reads as 300.
    walk_cam->transform().set_euler_angles({0, -60, 0});
    frames(1);
    EXPECT_NEAR(sky_yaw(), 300.0f, 0.01f);
    // Back in: one frame on the walker's last rotation, then the driving camera.
    walker->set_active(false);
    rig->set_active(true);
    frames(1);
    EXPECT_NEAR(sky_yaw(), 300.0f, 0.01f);
    frames(1);
    EXPECT_NEAR(sky_yaw(), 30.0f, 0.01f);
}

// Having the walker on is not enough to change cameras; the rig must be off as well. Three frames
// are run because a wrong choice would show in the yaw only one frame later.
TEST_F(RealSkyTest, WithBothTheWalkerAndTheRigOnItKeepsItsCamera) {
    frames(1);
    walker->set_active(true); // both on
    for (int f = 0; f < 3; ++f) {
        frames(1);
        EXPECT_EQ(rs->mainCamera.get(), drive_cam);
        EXPECT_NEAR(sky_yaw(), 30.0f, 0.01f);
    }
}

TEST_F(RealSkyTest, ALostCameraIsLookedUpByItsTagAgain) {
    // The spare carries the same tag but is created after the rig, so the first lookup still finds
    // the driving camera. Once that one is destroyed, the spare is the only match left.
    GameObject& spare = obj("SpareCamera");
    spare.set_tag("MainCamera");
    spare.transform().set_euler_angles({0, 120, 0});
    walker->set_active(true); // both on: the sky keeps the camera it has
    frames(1);
    EXPECT_EQ(rs->mainCamera.get(), drive_cam); // the first active one tagged "MainCamera"
    rs->Drovik_CamerObjParent = &spare;         // the rig stays on while its camera goes
    rt.scene().destroy(*drive_cam);
    frames(1); // gone: looked up again, no rotation this frame
    EXPECT_EQ(rs->mainCamera.get(), &spare);
    // The 30 is left over from the destroyed camera: the frame that looks up a new one copies
    // nothing, and the spare's 120 arrives a frame later.
    EXPECT_NEAR(sky_yaw(), 30.0f, 0.01f);
    frames(1);
    EXPECT_NEAR(sky_yaw(), 120.0f, 0.01f);
}

// --- the flickering light --------------------------------------------------------------------------------

using LightFlickerTest = EffectsScene;

// The light dips below its base and never rises above it: base 2 less a depth of 0.5 gives the
// lower bound of 1.5. Both the base and the light itself are picked up from the object when the
// component is added, so the light has to be added first.
TEST_F(LightFlickerTest, BaseTwoDepthHalfStaysWithinOneAndAHalfToTwoAndMoves) {
    GameObject& g = obj("Flame");
    auto& light = g.add_component<engine::Light>(engine::Light::Type::Point, Color::white(), 2.0f);
    auto& fl = g.add_component<game::LightFlicker>();
    EXPECT_EQ(fl.baseIntensity, 2.0f);
    EXPECT_EQ(fl.lightComp.get(), &light);
    // Both start outside the possible range, so the first sample replaces each of them.
    float lo = 9.0f, hi = -9.0f;
    for (int f = 0; f < 600; ++f) {
        frames(1);
        lo = std::min(lo, light.intensity);
        hi = std::max(hi, light.intensity);
        ASSERT_GE(light.intensity, 1.5f);
        ASSERT_LE(light.intensity, 2.0f);
    }
    EXPECT_GT(hi - lo, 0.1f); // it does flicker
    // Switching the flicker off leaves the light at its last intensity; it does not go back to the
    // base.
    fl.flicker = false;
    const float held = light.intensity;
    frames(10);
    EXPECT_EQ(light.intensity, held);
}

// --- the body colour -------------------------------------------------------------------------------------

using CarColorTest = EffectsScene;

// One shape to paint: the reference is the name of the material that marks the body, and painted
// is the slot expected to take the car's colour. When several slots match, the last wins; when
// none does, slot 0 is painted.
struct CarColorCase {
    const char* what;
    std::vector<const char*> materials; // names of the shape's materials, in slot order
    const char* reference;
    int painted;
};

TEST_F(CarColorTest, FindsTheBodyAmongTheShapesOwnCopies) {
    // "TrafficVehicleBodyPaint" is exactly 23 characters long, so the variants ending in A and B
    // differ only in the 24th and still count as the same paint.
    const CarColorCase cases[] = {
        // Long names: the first 23 characters of the texts are of the name itself.
        {"long names, last match wins",
         {"CarWindowGlassTintedDark", "TrafficVehicleBodyPaint", "TrafficVehicleBodyPaint"},
         "TrafficVehicleBodyPaint",
         2},
        {"a long name alike in its first 23 characters",
         {"Chrome", "TrafficVehicleBodyPaintB"},
         "TrafficVehicleBodyPaintA",
         1},
        // Short names never reach 23 alike characters: the copy is known by the name it was made from.
        {"short name", {"Glass", "Paint", "Chrome"}, "Paint", 1},
        {"no match paints material 0", {"Glass", "Chrome", "Rim"}, "Paint", 0},
        {"no match among long names paints material 0",
         {"CarWindowGlassTintedDark", "ChromeBumperPolishedSteel"},
         "TrafficVehicleBodyPaint",
         0},
    };
    for (const CarColorCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& g = obj(c.what);
        std::vector<std::shared_ptr<Material>> mats;
        for (const char* n : c.materials)
            mats.push_back(Material::make(n, Color(0.5f, 0.5f, 0.5f, 1.0f)));
        auto& shape = g.add_component<engine::Shape>(engine::Shape::Kind::Box, Vec3(1.0f), mats[0]);
        // The first material went to the constructor as slot 0; the rest follow as slots 1 and up,
        // so index i in mats is also the slot number.
        shape.extra_materials.assign(mats.begin() + 1, mats.end());
        auto& cc = g.add_component<game::CarColor>();
        cc.car_color = Color(0.1f, 0.6f, 0.2f, 1.0f);
        cc.car_main_color = Material::make(c.reference);
        // The colour and the reference are filled in after the component is added, so the search
        // that uses them has to wait for this first frame.
        frames(1);
        EXPECT_EQ(cc.car_renderer.get(), &shape);
        EXPECT_EQ(cc.mat_index, c.painted);
        for (std::size_t i = 0; i < mats.size(); ++i) {
            // Painting goes to the shape's own copy of the material. The shared one must keep its
            // grey, or every other shape using it would change colour too.
            EXPECT_EQ(shape.own_material(i)->color(),
                      int(i) == c.painted ? cc.car_color : Color(0.5f, 0.5f, 0.5f, 1.0f))
                << i;
            EXPECT_EQ(mats[i]->color(), Color(0.5f, 0.5f, 0.5f, 1.0f)) << "the shared material stays";
        }
        cc.car_color = Color(0.9f, 0.1f, 0.1f, 1.0f); // set every frame
        frames(1);
        EXPECT_EQ(shape.own_material(std::size_t(c.painted))->color(), cc.car_color);
    }
}

// The rule needs 23 equal characters, so a text that ends earlier fails even against itself: the
// two "Body (Material) " texts are identical and still do not match.
TEST(CarColorRuleTest, TextsShorterThanTheComparedLengthNeverMatch) {
    EXPECT_TRUE(game::CarColor::same_start("TrafficVehicleBodyPaint (Instance) (Material) ",
                                           "TrafficVehicleBodyPaint (Material) "));
    EXPECT_FALSE(game::CarColor::same_start("Paint (Instance) (Material) ", "Paint (Material) "));
    EXPECT_FALSE(game::CarColor::same_start("Body (Material) ", "Body (Material) ")); // 16 characters
}

// --- the screen flash ------------------------------------------------------------------------------------

class FlashCameraTest : public EffectsScene {
  protected:
    engine::UiGroup* group = nullptr;
    game::FlashCamera* fc = nullptr;
    void SetUp() override {
        EffectsScene::SetUp();
        GameObject& white = obj("Flash");
        group = &white.add_component<engine::UiGroup>(0.0f);
        fc = &obj("FlashCamera").add_component<game::FlashCamera>();
        fc->myCG = group;
    }
};

// The fade takes alpha down by 1 per second of game time: 25 frames of 0.02 s leave 0.5. After the
// second knock, 49 frames (0.98 s) leave about 0.02, so the flash is still on, and two more frames
// carry it past the end whatever the rounding.
TEST_F(FlashCameraTest, AKnockFlashesFullAndFadesToExactlyNothingInOneSecond) {
    frames(3);
    EXPECT_EQ(group->alpha, 0.0f);
    fc->MineHit();
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(fc->flash);
    frames(25, 0.02f); // half a second
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    fc->MineHit(); // a second knock starts again at full
    EXPECT_EQ(group->alpha, 1.0f);
    frames(49, 0.02f);
    EXPECT_TRUE(fc->flash);
    EXPECT_GT(group->alpha, 0.0f);
    frames(2, 0.02f);
    EXPECT_FALSE(fc->flash);
    EXPECT_EQ(group->alpha, 0.0f);
    // Uneven frames overshoot below zero: clamped to exactly 0.
    fc->MineHit();
    // Four steps of 0.3 go 0.7, 0.4, 0.1 and then -0.2, which has to end as 0.
    frames(4, 0.3f);
    EXPECT_FALSE(fc->flash);
    EXPECT_EQ(group->alpha, 0.0f);
}

// Only the peak changes. The fade is scaled with it, so half the peak is left after half a second
// and nothing after 51 frames. The setting is written to this fixture's own store, so it does not
// carry over into other tests.
TEST_F(FlashCameraTest, ReduceFlashingMakesTheFlashFaintOverTheSameSecond) {
    game::FlashingSetting::set_reduced(true);
    fc->MineHit();
    EXPECT_EQ(group->alpha, game::FlashCamera::kFaintPeak);
    frames(25, 0.02f);
    EXPECT_NEAR(group->alpha, game::FlashCamera::kFaintPeak * 0.5f, 1e-4f);
    EXPECT_TRUE(fc->flash);
    frames(26, 0.02f);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(fc->flash);
}

TEST_F(FlashCameraTest, TheFlashHoldsWhileTheGameIsFrozen) {
    fc->MineHit();
    rt.set_time_scale(0.0f);
    // Fifty frames of 0.02 s would be the whole fade, but at time scale 0 no game time passes and
    // alpha stays at its peak.
    frames(50);
    EXPECT_EQ(group->alpha, 1.0f);
}

// --- activation utilities --------------------------------------------------------------------------------

using ActivationTest = EffectsScene;

// The object is already off when the component is added, so the timer cannot start before the
// first switch-on.
TEST_F(ActivationTest, InstnewRunsItsEmptyTimerEachTimeItIsEnabled) {
    GameObject& g = obj("Joystick", nullptr, false);
    auto& t = g.add_component<game::instnew>();
    t.ti = 0.5f;
    EXPECT_FALSE(t.timer_running());
    g.set_active(true);
    EXPECT_TRUE(t.timer_running());
    // 30 frames of 0.02 s make 0.6 s, just past the 0.5 set above.
    frames(30);
    EXPECT_FALSE(t.timer_running());
    g.set_active(false);
    g.set_active(true);
    EXPECT_TRUE(t.timer_running());
}

TEST_F(ActivationTest, EnablaShowsItsObjectAtTheFirstFrame) {
    GameObject& shown = obj("Controls", nullptr, false);
    // The target is assigned after the component is added, so showing it must wait for the first
    // frame; nothing may happen on adding.
    obj("Shower").add_component<game::enabla>().o1 = &shown;
    EXPECT_FALSE(shown.active_self());
    frames(1);
    EXPECT_TRUE(shown.active_self());
}

TEST_F(ActivationTest, EnabledeactHidesTheRefuelObjectEachTimeItComesOn) {
    GameObject& refuel = obj("RefuelPanel");
    GameObject& panel = obj("MissionPanel", nullptr, false);
    panel.add_component<game::enabledeact>().refuel = &refuel;
    EXPECT_TRUE(refuel.active_self());
    panel.set_active(true);
    EXPECT_FALSE(refuel.active_self());
    // Shown again by hand, to prove that the panel acts only at the moment it comes on: going off
    // changes nothing, and coming on a second time hides the object again.
    refuel.set_active(true);
    panel.set_active(false);
    EXPECT_TRUE(refuel.active_self()); // hiding the panel leaves it
    panel.set_active(true);
    EXPECT_FALSE(refuel.active_self());
}

TEST_F(ActivationTest, OndisabledDestroysItsObjectWhenItOrAParentIsHidden) {
    GameObject& a = obj("Hint");
    a.add_component<game::ondisabled>();
    GameObject& parent = obj("Panel");
    GameObject& b = obj("HintInPanel", &parent);
    b.add_component<game::ondisabled>();
    // The checks go through these references because they read as null once the object is
    // destroyed, while a and b themselves may not be used after that.
    engine::Ref<GameObject> ra = &a, rb = &b;
    frames(1);
    a.set_active(false);
    EXPECT_TRUE(ra.get() != nullptr); // gone at the end of the frame, not at once
    frames(1);
    EXPECT_EQ(ra.get(), nullptr);
    // Only the parent is switched off here; the child goes inactive with it, and that alone is
    // enough to destroy the child. The parent carries no such component and stays in the scene.
    parent.set_active(false);
    frames(1);
    EXPECT_EQ(rb.get(), nullptr);
    EXPECT_NE(rt.find_any("Panel"), nullptr);
}

// --- the link opener -------------------------------------------------------------------------------------

TEST_F(ActivationTest, OpenTabOpensHttpAndHttpsAddressesOnly) {
    auto& services = engine::app_services();
    // The services are shared by the process and may already hold addresses from elsewhere, so the
    // test counts from the present size rather than from zero.
    const std::size_t before = services.opened_urls().size();
    auto& link = obj("Link").add_component<game::OpenURL>();
    link.OpenTab("https://sirencity.games/help");
    link.OpenTab("http://sirencity.games/");
    // Addresses with other schemes are dropped without being recorded, so four calls add just two
    // entries.
    link.OpenTab("file:///etc/passwd");
    link.OpenTab("javascript:alert(1)");
    ASSERT_EQ(services.opened_urls().size(), before + 2);
    EXPECT_EQ(services.opened_urls()[before], "https://sirencity.games/help");
    EXPECT_EQ(services.opened_urls()[before + 1], "http://sirencity.games/");
}

} // namespace
