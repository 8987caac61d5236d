// Materials shared by reference, private material copies, and the camera's screen mappings.
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/looks/Material.h"
#include "engine/looks/Shape.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Shapes are given a shared material and its colours are changed and read back through each of
// them, then one shape takes private copies. The camera tests place cameras in a scene and map
// between pixels, rays and world points in both directions, with and without perspective. Expected
// values come from plain geometry on a 1280 by 720 screen or from the inverse mapping, so an error
// in one direction shows as a mismatch. The last part switches cameras on and off to see which one
// is found as the main one.
void expect_near(const Vec3& a, const Vec3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

TEST(MaterialSharing, ColoursAreSharedByEveryShapeThatUsesTheMaterial) {
    Runtime rt;
    auto rims = Material::make("Rims", Color(0.2f, 0.2f, 0.2f));
    auto& front =
        rt.scene().create("front").add_component<Shape>(Shape::Kind::Cylinder, Vec3(0.6f, 0.2f, 0.6f), rims);
    auto& back =
        rt.scene().create("back").add_component<Shape>(Shape::Kind::Cylinder, Vec3(0.6f, 0.2f, 0.6f), rims);

    // Set once on the material and read through both shapes. The name "_Color" and the plain
    // color() getter reach the same value.
    rims->set_color("_Color", Color(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(front.material->color(), Color(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(back.material->get_color("_Color"), Color(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_FALSE(rims->has_color("_TintColor"));
    // A colour that was never set reads as white, so only has_color can tell it from a stored
    // white.
    EXPECT_EQ(rims->get_color("_TintColor"), Color::white());

    // A shape's own copies leave the shared material and the other shapes alone.
    auto own = front.own_materials();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->name, "Rims (Instance)");
    EXPECT_EQ(own[0]->color(), Color(0.7f, 0.7f, 0.7f, 1.0f));
    // Changed after the copy was taken: the shared material must keep its 0.7 grey, which shows
    // that the copy has its own colour storage.
    own[0]->set_color(Color::red());
    EXPECT_EQ(front.own_materials()[0], own[0]); // copied once only
    EXPECT_EQ(rims->color(), Color(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(back.material, rims);
    EXPECT_EQ(rims->describe(), "Rims (Material)");
}

struct CameraFixture : ::testing::Test {
    Runtime rt;
    // Adds a new object on each call, so the loops below leave their first camera live beside the
    // second; they use the returned reference and never look the camera up.
    Camera& camera(const std::string& name, Vec3 pos, Vec3 euler) {
        GameObject& g = rt.scene().create(name);
        g.transform().set_position(pos);
        g.transform().set_euler_angles(euler);
        return g.add_component<Camera>();
    }
};

TEST_F(CameraFixture, TheScreenCentreLooksAlongTheCameraForward) {
    for (bool ortho : {false, true}) {
        Camera& cam = camera("cam", {3, 12, -8}, {30, 45, 0});
        cam.orthographic = ortho;
        Ray r = cam.screen_point_to_ray({640, 360});
        expect_near(r.direction, cam.transform().forward(), 1e-5f, ortho ? "ortho direction" : "direction");
        // Rays start on the near plane and not at the camera, so the origin lies near_clip ahead
        // along forward.
        expect_near(r.origin, cam.transform().position() + cam.transform().forward() * cam.near_clip, 1e-4f,
                    "origin on the near plane");
    }
}

TEST_F(CameraFixture, ScreenAxesPointRightAndDown) {
    Camera& cam = camera("cam", {0, 0, 0}, {0, 0, 0});
    // Pixel (0, 0) is the top left corner. Screen y grows downwards while world y grows upwards,
    // hence a negative x but a positive y.
    Vec3 top_left = cam.screen_point_to_ray({0, 0}).direction;
    EXPECT_LT(top_left.x, 0.0f);
    EXPECT_GT(top_left.y, 0.0f);
    // The point is level with the camera and 10 units ahead, so y stays at the middle row, 360,
    // and z returns the depth of 10.
    Vec3 ahead_right = cam.world_to_screen_point({1, 0, 10});
    EXPECT_GT(ahead_right.x, 640.0f);
    EXPECT_FLOAT_EQ(ahead_right.y, 360.0f);
    EXPECT_FLOAT_EQ(ahead_right.z, 10.0f);
    // The vertical field of view spans the screen height: the top edge at 30 degrees up.
    Vec3 top = cam.world_to_screen_point({0, std::tan(glm::radians(30.0f)) * 10.0f, 10});
    EXPECT_NEAR(top.y, 0.0f, 1e-3f);
}

TEST_F(CameraFixture, WorldToScreenAndBackRoundTrip) {
    const Vec3 points[] = {{5, 2, 20}, {-40, 0, 3}, {0, -3, 100}, {12, 30, 8}};
    for (bool ortho : {false, true}) {
        Camera& cam = camera("cam", {1, 6, -10}, {15, -20, 0});
        cam.orthographic = ortho;
        cam.orthographic_size = 12.0f;
        for (const Vec3& p : points) {
            Vec3 s = cam.world_to_screen_point(p);
            expect_near(cam.screen_to_world_point(s), p, 1e-3f, "round trip");
            // The ray through that pixel passes the point, at the depth the mapping reports.
            Ray r = cam.screen_point_to_ray({s.x, s.y});
            // The distance along the ray to the spot nearest p. If the ray missed p, point_at
            // would return that nearest spot and the comparison would fail.
            float along = glm::dot(p - r.origin, r.direction);
            expect_near(r.point_at(along), p, 1e-3f, "ray passes the point");
            // The renderer's matrices put the point at the same pixel.
            Vec4 clip = cam.projection_matrix() * cam.view_matrix() * Vec4(p, 1.0f);
            // Dividing by w gives coordinates from -1 to 1. They are scaled to pixels below with y
            // flipped, so (0, 0) becomes (640, 360).
            Vec2 ndc = Vec2(clip) / clip.w;
            EXPECT_NEAR((ndc.x + 1.0f) * 0.5f * 1280.0f, s.x, 1e-2f);
            EXPECT_NEAR((1.0f - ndc.y) * 0.5f * 720.0f, s.y, 1e-2f);
        }
    }
}

TEST_F(CameraFixture, MainIsTheTaggedLiveCameraElseTheFirstLiveOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& minimap = camera("minimap", {0, 100, 0}, {90, 0, 0});
    Camera& drive = camera("drive", {0, 2, -5}, {0, 0, 0});
    // Neither camera is tagged yet, so the one created first wins.
    EXPECT_EQ(Camera::main(), &minimap);
    drive.game_object().set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), &drive);
    // The tag stays on the disabled camera, but being live comes first, so the choice falls back
    // to the untagged one.
    drive.set_enabled(false);
    EXPECT_EQ(Camera::main(), &minimap);
    minimap.game_object().set_active(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
