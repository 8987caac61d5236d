// The city map in the real level: opened by M, its button or a tap on the minimap, the game frozen behind
// it and every other panel out of the way; pinching zooms it (fingers on one point leave it alone); a tap
// on a job site sets the route and the HUD arrow there, which lasts until the player arrives.
#include "CityPlay.h"
#include "engine/looks/Camera.h"
#include "engine/ui/Navigator.h"
#include "game/camera/MapPick.h"
#include "game/camera/MapScreen.h"
#include "game/missions/MissionArrowTarget.h"
#include "kit/Minimap.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;

struct CityMapTest : CityPlay {
    CityMapTest() : CityPlay(1) {}
    void SetUp() override {
        rt.add_frame_service([r = &rt] { engine::ui::navigator().frame(*r); }); // as the runner does
        load_city();
        press("Car1");
        rt.run_frames(3, kDt);
    }
    game::MapScreen& map() { return *game::MapScreen::Instance; }
    engine::Camera& map_camera() { return *map().mapCamera; }
    void key(engine::Key k) {
        rt.input().queue_key_tap(k);
        rt.frame(kDt);
    }
    void touch(int id, TouchPhase phase, Vec2 ref) { rt.input().queue_touch({id, ref, {0, 0}, phase}); }
    // Where an object shows on the map, in reference-frame points (the camera draws at 1280 x 720).
    Vec2 on_map(const engine::GameObject& g) {
        const engine::Vec3 p = map_camera().world_to_screen_point(g.transform().position());
        return {p.x, p.y};
    }
};

TEST_F(CityMapTest, MOpensTheMapOverTheFrozenGameAndMClosesItAgain) {
    key(engine::Key::M);
    ASSERT_TRUE(map().is_open());
    EXPECT_TRUE(shown(map().panel));
    EXPECT_EQ(rt.time().time_scale, 0.0f);
    EXPECT_EQ(engine::Camera::main(), &map_camera());
    EXPECT_TRUE(map_camera().orthographic);
    EXPECT_FALSE(shown(gm().miniMap)); // the HUD makes way
    key(engine::Key::M);
    EXPECT_FALSE(map().is_open());
    EXPECT_EQ(rt.time().time_scale, 1.0f);
    EXPECT_TRUE(shown(gm().miniMap));
    EXPECT_NE(engine::Camera::main(), &map_camera());
}

TEST_F(CityMapTest, TheMapButtonAndATapOnTheMinimapOpenItTooButNotOverThePauseMenu) {
    press("MapButton");
    rt.frame(kDt);
    EXPECT_TRUE(map().is_open());
    press("CityMapClose");
    rt.frame(kDt);
    EXPECT_FALSE(map().is_open());
    touch(0, TouchPhase::Began, {1280 - 125, 125}); // the minimap's middle
    rt.frame(kDt);
    EXPECT_TRUE(map().is_open());
    touch(0, TouchPhase::Ended, {1280 - 125, 125});
    rt.frame(kDt);
    key(engine::Key::M);
    key(engine::Key::P);
    ASSERT_EQ(rt.time().time_scale, 0.0f);
    key(engine::Key::M);
    EXPECT_FALSE(map().is_open());
}

TEST_F(CityMapTest, TwoFingersPinchTheMapAndTwoOnOnePointLeaveItAlone) {
    key(engine::Key::M);
    const float size = map_camera().orthographic_size;
    touch(0, TouchPhase::Began, {540, 360});
    touch(1, TouchPhase::Began, {740, 360});
    rt.frame(kDt);
    touch(0, TouchPhase::Moved, {440, 360});
    touch(1, TouchPhase::Moved, {840, 360});
    rt.frame(kDt);
    EXPECT_NEAR(map_camera().orthographic_size, size * 0.5f, 1e-3f);
    touch(0, TouchPhase::Moved, {640, 360});
    touch(1, TouchPhase::Moved, {640, 360});
    rt.frame(kDt);
    touch(0, TouchPhase::Moved, {640, 360});
    touch(1, TouchPhase::Moved, {640, 360});
    rt.frame(kDt);
    EXPECT_NEAR(map_camera().orthographic_size, size * 0.5f, 1e-3f);
    EXPECT_TRUE(std::isfinite(map_camera().transform().position().x));
}

TEST_F(CityMapTest, ATapOnAJobSiteSetsTheRouteAndTheArrowUntilThePlayerGetsThere) {
    key(engine::Key::M);
    engine::GameObject* site = rt.find_any("FireMission_0");
    ASSERT_NE(site, nullptr);
    engine::GameObject* marker = rt.find("MapMarker_FireMission_0");
    ASSERT_NE(marker, nullptr);
    const Vec2 at = on_map(*marker);
    touch(0, TouchPhase::Began, at);
    rt.frame(kDt);
    touch(0, TouchPhase::Ended, at);
    rt.frame(kDt);
    EXPECT_EQ(game::MissionArrowTarget::waypoint(), &site->transform());
    EXPECT_TRUE(logs.contains("route to FireMission_0"));
    kit::Minimap* mini = gm().miniMap->get_component<kit::Minimap>();
    EXPECT_GE(mini->route.size(), 2u);
    // The route is drawn on the map.
    EXPECT_TRUE(rt.find("RouteBar") != nullptr);
    key(engine::Key::M);
    EXPECT_TRUE(shown(rt.find("Mission2DArrowPanel"))); // the HUD arrow, back with the HUD
    // Arriving ends the guidance.
    truck().transform().set_position(site->transform().position() + engine::Vec3(5, 1, 0));
    rt.run_frames(3, kDt);
    EXPECT_EQ(game::MissionArrowTarget::waypoint(), nullptr);
}

} // namespace
