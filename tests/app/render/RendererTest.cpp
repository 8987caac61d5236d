// The world renderer on small fixed scenes drawn offscreen: shapes land where the camera projects them, the
// sun's shadow darkens the ground, flames add light, what lies outside the view is culled and draws nothing,
// and the quality level changes what is drawn.
#include "app/render/Renderer.h"
#include "app/render/OffscreenContext.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Camera.h"
#include "engine/looks/LensFlare.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/ParticleSystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using app::render::OffscreenContext;
using app::render::Renderer;

namespace {

// Each test builds a small scene in its own Runtime, aims the main camera, draws through a fresh
// Renderer and judges the result by pixel colours and the renderer's counters. One GL context is
// shared by the whole suite, while the runtime, renderer and camera are rebuilt per test. World
// points are turned into pixels by the camera itself, so a check fails if drawing and projection
// disagree. The counters describe the latest draw, so they have to be read before the next one.
constexpr int kW = 192, kH = 108;

// Colour channels run from 0 to 1. The luma weights add up to 1, so white gives 1 and a grey gives
// its own level, which lets brightness be compared across different hues.
struct Rgb {
    float r, g, b;
    float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

class RendererTest : public ::testing::Test {
  protected:
    // Takes ownership out of the smart pointer into a raw static, which TearDownTestSuite deletes.
    // A failed creation leaves ctx_ null, and SetUp checks that again before using it.
    static void SetUpTestSuite() {
        std::string error;
        ctx_ = OffscreenContext::create(kW, kH, error).release();
        ASSERT_NE(ctx_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete ctx_;
        ctx_ = nullptr;
    }
    // The context has to be current before the renderer is initialised, since init works against
    // the current GL context. The camera's pixel size must equal the size passed to draw_world, or
    // at_world would look up the wrong pixels.
    void SetUp() override {
        ASSERT_NE(ctx_, nullptr);
        ctx_->make_current();
        std::string error;
        ASSERT_TRUE(renderer.init(error)) << error;
        GameObject& cam = rt.scene().create("Camera");
        cam.set_tag("MainCamera");
        camera = &cam.add_component<Camera>();
        camera->pixel_width = kW;
        camera->pixel_height = kH;
    }

    // Only the rotation matters for the callers' light direction: the default pitch of 50 degrees
    // points the light downwards.
    GameObject& sun(Vec3 euler = {50, 30, 0}) {
        GameObject& s = rt.scene().create("Sun");
        s.transform().set_euler_angles(euler);
        s.add_component<Light>(Light::Type::Directional);
        return s;
    }
    // The object's name also names its material, and the tests use it with rt.find. The returned
    // object belongs to the runtime's scene.
    GameObject& shape(const std::string& name, Shape::Kind kind, Vec3 pos, Vec3 size, Color c,
                      Material::Surface surface = Material::Surface::Opaque) {
        GameObject& g = rt.scene().create(name);
        g.transform().set_position(pos);
        auto m = Material::make(name, c);
        m->surface = surface;
        g.add_component<Shape>(kind, size, m);
        return g;
    }
    void look(Vec3 from, Vec3 at) {
        camera->transform().set_position(from);
        camera->transform().look_at(at);
    }
    // Draws the scene as it stands without advancing time, so a test can change an object or the
    // quality and draw again. The context is bound first so that the world lands in the surface
    // read_pixels reads.
    Picture draw() {
        ctx_->bind();
        renderer.draw_world(rt, kW, kH);
        return ctx_->read_pixels();
    }
    // The mean colour of a 3 × 3 block around a pixel, 0..1.
    static Rgb at(const Picture& p, int x, int y) {
        Rgb sum{0, 0, 0};
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int px = std::clamp(x + dx, 0, p.width - 1), py = std::clamp(y + dy, 0, p.height - 1);
                const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(py) * p.width + px) * 4];
                sum.r += c[0] / 255.0f;
                sum.g += c[1] / 255.0f;
                sum.b += c[2] / 255.0f;
                ++n;
            }
        return {sum.r / n, sum.g / n, sum.b / n};
    }
    // A positive z means the point lies in front of the camera. The checks are EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value; after a failure the sampling
    // still goes on, and at clamps the position into the picture.
    Rgb at_world(const Picture& p, Vec3 world) const {
        Vec3 s = camera->world_to_screen_point(world);
        EXPECT_GT(s.z, 0.0f);
        EXPECT_TRUE(s.x >= 0 && s.x < kW && s.y >= 0 && s.y < kH) << to_string(world) << " off screen";
        return at(p, static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // Shared by the suite and outlives each test's renderer, whose destructor therefore runs while
    // the context still exists.
    static OffscreenContext* ctx_;
    Runtime rt{1};
    Renderer renderer;
    // Points at a component owned by rt's scene, so it must not be used once that object is gone.
    Camera* camera = nullptr;
};

OffscreenContext* RendererTest::ctx_ = nullptr;

TEST_F(RendererTest, BoxOnGroundIsDrawnWhereTheCameraProjectsIt) {
    sun();
    shape("Ground", Shape::Kind::Plane, {0, 0, 0}, {60, 1, 60}, {0.3f, 0.6f, 0.3f, 1});
    shape("Box", Shape::Kind::Box, {2, 1, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    look({0, 4, -10}, {0, 0.5f, 0});
    rt.frame(0.02f);
    Picture p = draw();
    ASSERT_EQ(p.width, kW);

    // The box is 2 deep and centred on z = 0, so its near face lies at z = -1 for a camera
    // standing at z = -10.
    Rgb box = at_world(p, {2, 1, -1}); // the box's face towards the camera
    EXPECT_GT(box.r, box.g * 2.0f);
    EXPECT_GT(box.r, box.b * 2.0f);
    Rgb ground = at_world(p, {-3, 0, -2});
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(ground.g, ground.b);
    Rgb sky = at(p, kW / 2, 2); // the top row looks over the ground into the sky
    EXPECT_GT(sky.b, sky.r);
    // Two shapes were made, the ground and the box; the sun and the camera carry no Shape and do
    // not count.
    EXPECT_EQ(renderer.stats().instances, 2);
    EXPECT_GT(renderer.stats().draw_calls, 0);

    // Moved out of the way, the box stops covering that pixel.
    rt.find("Box")->transform().set_position({-40, 1, 0});
    Picture q = draw();
    // The same pixel now shows what was behind the box. The ray from (0, 4, -10) through (2, 1,
    // -1) meets y = 0 at about (2.7, 0, 2), which is on the green ground, so green beats red.
    Rgb after = at_world(q, {2, 1, -1});
    EXPECT_LT(after.r, after.g);
}

TEST_F(RendererTest, SunShadowIsDarkerThanLitGroundAndQualityChangesIt) {
    sun({50, 30, 0});
    shape("Ground", Shape::Kind::Plane, {0, 0, 0}, {80, 1, 80}, {0.6f, 0.6f, 0.6f, 1});
    shape("Pole", Shape::Kind::Box, {0, 1.5f, 0}, {0.6f, 3, 0.6f}, {0.5f, 0.5f, 0.5f, 1});
    look({0, 12, -8}, {0, 0, 1.5f});
    rt.frame(0.02f);
    // The sun shines along its forward: the pole's shadow falls that way along the ground.
    Vec3 fwd = quat_from_euler({50, 30, 0}) * kForward;
    Vec3 along = glm::normalize(Vec3(fwd.x, 0, fwd.z));
    // The pole is 3 high and the sun is pitched 50 degrees, so its shadow reaches about 3 / tan
    // 50° = 2.5 along the ground. A point 1.8 out is inside the shadow and clear of the pole's 0.3
    // half width.
    Vec3 in_shadow = along * 1.8f;
    // Swapping x and z and negating one gives a horizontal direction at right angles to the
    // shadow. The lit point is thus as far from the pole as the shaded one but outside its shadow.
    Vec3 across(-along.z, 0, along.x);
    Vec3 lit = across * 1.8f;

    constexpr int kHigh = 4;
    renderer.set_quality(kHigh);
    Picture p = draw();
    EXPECT_EQ(renderer.stats().shadow_size, app::render::quality_level(kHigh).shadow_size);
    // Guards the brightness comparison: with no shadow map the two points would be lit alike and
    // the next check would fail for a misleading reason.
    ASSERT_GT(renderer.stats().shadow_size, 0);
    float shade = at_world(p, in_shadow).luma(), sunny = at_world(p, lit).luma();
    EXPECT_LT(shade, sunny * 0.8f) << "shadow " << shade << " lit " << sunny;

    // A level without shadows lights both alike; the highest uses a larger map.
    const int plain = app::render::kDefaultQuality;
    ASSERT_EQ(app::render::quality_level(plain).shadow_size, 0);
    renderer.set_quality(plain);
    Picture flat = draw();
    EXPECT_EQ(renderer.stats().shadow_size, 0);
    EXPECT_NEAR(at_world(flat, in_shadow).luma(), at_world(flat, lit).luma(), 0.05f);
    renderer.set_quality(app::render::kQualityLevels - 1);
    Picture fine = draw();
    EXPECT_GT(renderer.stats().shadow_size, app::render::quality_level(kHigh).shadow_size);
    EXPECT_LT(at_world(fine, in_shadow).luma(), at_world(fine, lit).luma() * 0.8f);
    // A level past the end is held at the highest one rather than refused.
    renderer.set_quality(99);
    EXPECT_EQ(renderer.quality(), app::render::kQualityLevels - 1);
}

// The sun's map is kept from frame to frame: what stands still is not drawn again, yet every frame shows the
// shadows a map drawn from nothing would, as casters move, come and go and the camera moves on.
TEST_F(RendererTest, TheKeptSunMapShowsWhatAFreshOneWouldAndRedrawsOnlyWhatChanged) {
    sun({50, 30, 0});
    shape("Ground", Shape::Kind::Plane, {0, 0, 0}, {120, 1, 120}, {0.6f, 0.6f, 0.6f, 1});
    for (int i = 0; i < 6; ++i)
        shape("Block" + std::to_string(i), Shape::Kind::Box, {-9.0f + 3.5f * i, 1.5f, 4.0f}, {1.5f, 3, 1.5f},
              {0.5f, 0.5f, 0.5f, 1});
    for (int i = 0; i < 3; ++i) // beyond the first frame's map
        shape("Far" + std::to_string(i), Shape::Kind::Box, {44.0f + 4.0f * i, 1.5f, 4.0f}, {1.5f, 3, 1.5f},
              {0.5f, 0.5f, 0.5f, 1});
    GameObject& car = shape("Car", Shape::Kind::Box, {-4, 0.8f, -1}, {2, 1.6f, 4}, {0.8f, 0.1f, 0.1f, 1});
    GameObject& pole =
        shape("Pole", Shape::Kind::Cylinder, {5, 2, -2}, {0.4f, 4, 0.4f}, {0.3f, 0.3f, 0.3f, 1});
    look({0, 14, -14}, {0, 0, 1});
    rt.frame(0.02f);
    const int top = app::render::kQualityLevels - 1;
    renderer.set_quality(top);
    const int side = app::render::quality_level(top).shadow_size;

    // Pixels whose largest channel differs by more than a few levels from a fresh renderer's picture.
    auto differs_from_fresh = [&](const Picture& kept) {
        Renderer fresh;
        std::string error;
        EXPECT_TRUE(fresh.init(error)) << error;
        fresh.set_quality(top);
        ctx_->bind();
        fresh.draw_world(rt, kW, kH);
        EXPECT_EQ(fresh.stats().shadow_redrawn, side * side);
        const Picture p = ctx_->read_pixels();
        int n = 0;
        for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p.rgba[i + c]) - int(kept.rgba[i + c])) > 6) {
                    ++n;
                    break;
                }
        return n;
    };

    Picture first = draw();
    EXPECT_EQ(renderer.stats().shadow_redrawn, side * side) << "a new map is drawn whole";
    Picture still = draw();
    EXPECT_EQ(renderer.stats().shadow_redrawn, 0) << "nothing moved";
    EXPECT_EQ(still.rgba, first.rgba);

    // The car drives on: only the cells under it, before and after, are drawn again.
    const Vec3 fwd = quat_from_euler({50, 30, 0}) * kForward;
    const Vec3 along = glm::normalize(Vec3(fwd.x, 0, fwd.z));
    const Vec3 old_shade = Vec3(-4, 0, -1) + along * 2.6f;
    car.transform().set_position({-9, 0.8f, -1});
    Picture moved = draw();
    EXPECT_GT(renderer.stats().shadow_redrawn, 0);
    EXPECT_LT(renderer.stats().shadow_redrawn, side * side / 10);
    EXPECT_EQ(differs_from_fresh(moved), 0);
    EXPECT_GT(at_world(moved, old_shade).luma(), at_world(first, old_shade).luma() + 0.08f)
        << "the car's old shadow is gone";

    // A caster switched off takes its shadow along; brought back and turned, it shadows again.
    pole.set_active(false);
    Picture gone = draw();
    EXPECT_GT(renderer.stats().shadow_redrawn, 0);
    EXPECT_EQ(differs_from_fresh(gone), 0);
    pole.set_active(true);
    pole.transform().set_euler_angles({0, 0, 30});
    Picture back = draw();
    EXPECT_EQ(differs_from_fresh(back), 0);
    EXPECT_NE(back.rgba, gone.rgba);

    // The camera moving on uncovers strips of the map, where blocks the first map did not hold stand.
    for (float x : {25.0f, 50.0f}) {
        look({x, 14, -14}, {x, 0, 1});
        draw();
        EXPECT_GT(renderer.stats().shadow_redrawn, side * side / 10);
        EXPECT_LT(renderer.stats().shadow_redrawn, side * side / 2);
    }
    Picture on = draw();
    EXPECT_EQ(differs_from_fresh(on), 0);

    // A jump far away draws the map whole again, as does a change of its size.
    look({300, 14, -14}, {300, 0, 1});
    draw();
    EXPECT_EQ(renderer.stats().shadow_redrawn, side * side);
    renderer.set_quality(top - 1);
    draw();
    const int smaller = app::render::quality_level(top - 1).shadow_size;
    EXPECT_EQ(renderer.stats().shadow_redrawn, smaller * smaller);
}

// Shapes are lit with or without the shadow look-up by where they stand: one inside the shadowed square
// is shaded by what stands between it and the sun.
TEST_F(RendererTest, AShapeInAnothersShadowIsDarkerThanOneInTheSun) {
    sun({50, 30, 0});
    shape("Ground", Shape::Kind::Plane, {0, 0, 0}, {100, 1, 100}, {0.6f, 0.6f, 0.6f, 1});
    shape("Tower", Shape::Kind::Box, {0, 4, 0}, {2, 8, 2}, {0.5f, 0.5f, 0.5f, 1});
    const Vec3 fwd = quat_from_euler({50, 30, 0}) * kForward;
    const Vec3 along = glm::normalize(Vec3(fwd.x, 0, fwd.z)), across(-along.z, 0, along.x);
    const Vec3 shaded = along * 3.5f + Vec3(0, 0.5f, 0), sunny = across * 3.5f + Vec3(0, 0.5f, 0);
    shape("Shaded", Shape::Kind::Box, shaded, {1, 1, 1}, {0.9f, 0.9f, 0.9f, 1});
    shape("Sunny", Shape::Kind::Box, sunny, {1, 1, 1}, {0.9f, 0.9f, 0.9f, 1});
    look({0, 10, -9}, {0, 0, 1});
    rt.frame(0.02f);
    const Vec3 top(0, 0.5f, 0); // the boxes' tops face the sun
    for (int level : {app::render::kQualityLevels - 2, app::render::kQualityLevels - 1}) {
        renderer.set_quality(level);
        Picture p = draw();
        EXPECT_LT(at_world(p, shaded + top).luma(), at_world(p, sunny + top).luma() * 0.8f) << level;
    }
}

// There is no sun here and the backdrop is unlit and nearly black, so brightness gained in the
// picture comes from the flames.
TEST_F(RendererTest, FlamesAddLightAndFollowTheParticleShare) {
    shape("Backdrop", Shape::Kind::Box, {0, 2, 4}, {20, 10, 1}, {0.05f, 0.05f, 0.06f, 1},
          Material::Surface::Unlit);
    look({0, 1.5f, -5}, {0, 1.5f, 0});
    GameObject& fire = rt.scene().create("Fire");
    fire.transform().set_position({0, 0.5f, 0});
    fire.transform().set_euler_angles({-90, 0, 0}); // emits upwards
    auto& flames = fire.add_component<ParticleSystem>();
    flames.look = ParticleSystem::Look::Flame;
    flames.emission_rate = 300.0f;
    flames.lifetime = 1.0f;
    flames.start_speed = 1.5f;
    flames.spread_degrees = 15.0f;
    flames.start_size = 0.6f;
    flames.start_color = Color(1.0f, 0.55f, 0.1f, 1.0f);
    flames.end_color = Color(0.6f, 0.1f, 0.05f, 0.0f);
    flames.end_size_scale = 0.4f;
    // Thirty frames of 1/30 s make one second. At 300 particles a second with a one second
    // lifetime, that gives roughly 300 alive, well above the 100 asked for.
    rt.run_frames(30, 1.0f / 30.0f);
    ASSERT_GT(flames.particle_count(), 100);

    renderer.set_quality(app::render::kQualityLevels - 1);
    Picture burning = draw();
    // Kept in a variable because the next draw replaces the stats.
    const int all = renderer.stats().particles;
    EXPECT_GT(all, 100);
    renderer.set_quality(0);
    // Drawn only to refresh the stats. The lowest level must draw fewer than half of the
    // particles, yet still some.
    draw();
    EXPECT_LT(renderer.stats().particles, all * 0.5f);
    EXPECT_GT(renderer.stats().particles, 0);

    fire.set_active(false);
    // Back to the level used for the burning picture, so that the two pictures differ by the
    // flames and not by the quality.
    renderer.set_quality(app::render::kQualityLevels - 1);
    Picture dark = draw();
    EXPECT_EQ(renderer.stats().particles, 0);
    Rgb hot = at_world(burning, {0, 1.0f, 0}), cold = at_world(dark, {0, 1.0f, 0});
    EXPECT_GT(hot.luma(), cold.luma() + 0.25f);
    // Fire light is warm: over the picture, the flames add far more red than blue.
    double red = 0, blue = 0;
    // Steps by 4 because a pixel is four bytes, RGBA. The byte differences are computed as int, so
    // a pixel that got darker subtracts properly instead of wrapping round.
    for (std::size_t i = 0; i < burning.rgba.size(); i += 4) {
        red += burning.rgba[i] - dark.rgba[i];
        blue += burning.rgba[i + 2] - dark.rgba[i + 2];
    }
    EXPECT_GT(red, blue * 1.5);
}

// The programs a level's frames may use are readied one a frame, each drawn once before any batch needs it.
class ReadyingTest : public RendererTest {
  protected:
    void base() {
        sun();
        shape("Ground", Shape::Kind::Plane, {0, 0, 0}, {60, 1, 60}, {0.4f, 0.4f, 0.4f, 1});
        shape("Tower", Shape::Kind::Box, {-4, 4, 6}, {5, 8, 5}, {0.7f, 0.6f, 0.5f, 1},
              Material::Surface::Facade);
        shape("Pane", Shape::Kind::Box, {0, 1, 1}, {1.5f, 1.5f, 0.1f}, {0.4f, 0.6f, 0.8f, 0.4f},
              Material::Surface::Glass);
        shape("Pill", Shape::Kind::Capsule, {2, 1, -1}, {0.6f, 2, 0.6f}, {0.9f, 0.9f, 0.2f, 1});
        look({0, 3, -8}, {0, 1, 2});
        rt.frame(0.02f);
    }
    // Two lamps by the shapes, a pool and a fire.
    void more() {
        for (Vec3 at : {Vec3(0, 2, -2), Vec3(2, 2, 0)}) {
            GameObject& lamp = rt.scene().create("Lamp");
            lamp.transform().set_position(at);
            lamp.add_component<Light>(Light::Type::Point, Color(1, 0.8f, 0.6f), 2.0f).range = 8.0f;
        }
        shape("Pool", Shape::Kind::Box, {4, 0.05f, 2}, {4, 0.1f, 4}, {0.1f, 0.3f, 0.5f, 0.8f},
              Material::Surface::Water);
        GameObject& fire = rt.scene().create("Fire");
        fire.transform().set_position({-1, 0.5f, 0});
        fire.transform().set_euler_angles({-90, 0, 0});
        auto& flames = fire.add_component<ParticleSystem>();
        flames.look = ParticleSystem::Look::Flame;
        flames.emission_rate = 100.0f;
        flames.start_size = 0.5f;
        rt.run_frames(10, 1.0f / 30.0f);
    }
    const app::render::RenderStats& stats() const { return renderer.stats(); }
};

// What the fuller scene adds draws programs the first one did not.
TEST_F(ReadyingTest, TheFullerSceneNeedsProgramsTheFirstDidNotDraw) {
    base();
    draw();
    EXPECT_GT(stats().programs_first_used, 0); // the first frame draws its programs unreadied
    EXPECT_EQ(stats().programs_readied, 0);
    more();
    draw();
    EXPECT_EQ(stats().programs_readied, 1);
    EXPECT_GT(stats().programs_first_used, 0);
}

// Once readying is done, lamps coming on, water and a fire find every program they draw readied; a shape
// with a texture brings the textured looks into the readying.
TEST_F(ReadyingTest, OnceDoneTheSceneFindsEveryProgramItComesToDrawReadied) {
    base();
    draw();
    EXPECT_GT(stats().programs_first_used, 0);
    EXPECT_GT(stats().programs_unready, 10);
    int frames = 0;
    while (stats().programs_unready > 0 && frames < 200) {
        const int before = stats().programs_unready;
        draw();
        ++frames;
        EXPECT_EQ(stats().programs_readied, 1);
        EXPECT_EQ(stats().programs_first_used, 0);
        EXPECT_EQ(stats().programs_unready, before - 1);
    }
    EXPECT_EQ(stats().programs_unready, 0);
    EXPECT_GT(frames, 10);

    more();
    draw();
    EXPECT_EQ(stats().lamps, 2);
    EXPECT_GT(stats().particles, 0);
    EXPECT_EQ(stats().programs_first_used, 0);
    EXPECT_EQ(stats().programs_readied, 0);

    GameObject& sign = shape("Sign", Shape::Kind::Box, {1, 1.5f, 0}, {1, 0.6f, 0.1f}, {1, 1, 1, 1});
    auto picture = std::make_shared<Texture>();
    picture->width = picture->height = 2;
    picture->rgba.assign(16, 200);
    sign.get_component<Shape>()->material->main_texture = picture;
    draw();
    EXPECT_EQ(stats().programs_first_used, 1);
    EXPECT_GT(stats().programs_unready, 5);
}

TEST_F(RendererTest, FlamesStayHiddenBehindWhatStandsBeforeThemAtTheHighestLevel) {
    // The highest level draws the flames at half resolution over a copy of the world's depth.
    shape("Backdrop", Shape::Kind::Box, {0, 2, 4}, {20, 10, 1}, {0.05f, 0.05f, 0.06f, 1},
          Material::Surface::Unlit);
    shape("Wall", Shape::Kind::Box, {-1.5f, 1.5f, -1.0f}, {3, 6, 0.2f}, {0.1f, 0.1f, 0.5f, 1},
          Material::Surface::Unlit); // before the fire's left half
    look({0, 1.5f, -5}, {0, 1.5f, 0});
    GameObject& fire = rt.scene().create("Fire");
    fire.transform().set_position({0, 0.5f, 0});
    fire.transform().set_euler_angles({-90, 0, 0});
    auto& flames = fire.add_component<ParticleSystem>();
    flames.look = ParticleSystem::Look::Flame;
    flames.emission_rate = 300.0f;
    flames.lifetime = 1.0f;
    flames.start_speed = 1.5f;
    flames.spread_degrees = 15.0f;
    flames.start_size = 0.6f;
    flames.start_color = Color(1.0f, 0.55f, 0.1f, 1.0f);
    flames.end_color = Color(0.6f, 0.1f, 0.05f, 0.0f);
    rt.run_frames(30, 1.0f / 30.0f);
    renderer.set_quality(app::render::kQualityLevels - 1);
    Picture burning = draw();
    fire.set_active(false);
    Picture dark = draw();
    const Vec3 on_wall{-0.25f, 1.0f, -1.1f}, beside{0.1f, 1.2f, 0.0f};
    const Rgb hidden = at_world(burning, on_wall), wall = at_world(dark, on_wall);
    EXPECT_NEAR(hidden.r, wall.r, 0.02f);
    EXPECT_NEAR(hidden.b, wall.b, 0.02f);
    EXPECT_GT(at_world(burning, beside).luma(), at_world(dark, beside).luma() + 0.15f);
}

TEST_F(RendererTest, ShapesOutsideTheViewAreCulledAndDrawNothing) {
    sun();
    look({0, 2, 0}, {0, 2, 10});
    // The reference picture is taken before any shape exists but with the same sun and view, as it
    // is later compared byte for byte.
    Picture empty = draw();
    shape("Behind", Shape::Kind::Box, {0, 2, -8}, {3, 3, 3}, {1, 0, 0, 1});
    shape("FarLeft", Shape::Kind::Sphere, {-60, 2, 5}, {2, 2, 2}, {1, 0, 0, 1});
    shape("Ahead", Shape::Kind::Cylinder, {0, 2, 12}, {1, 1, 1}, {1, 1, 0, 1});
    rt.frame(0.02f);
    Picture p = draw();
    // The camera looks along +z from (0, 2, 0). "Behind" sits at z = -8 and "FarLeft" is 60 to the
    // side but only 5 ahead, so those two are culled and "Ahead" alone is drawn.
    EXPECT_EQ(renderer.stats().culled, 2);
    EXPECT_EQ(renderer.stats().instances, 1);
    rt.find("Ahead")->set_active(false);
    Picture q = draw();
    EXPECT_EQ(renderer.stats().instances, 0);
    EXPECT_EQ(q.rgba, empty.rgba); // the culled shapes left no pixel behind
    // Shows that the comparison above can tell pictures apart: the visible cylinder did change
    // pixels.
    EXPECT_NE(p.rgba, empty.rgba);
}

TEST_F(RendererTest, EveryKindAndSurfaceDrawsAndGlowsLight) {
    sun();
    shape("Ground", Shape::Kind::Plane, {0, 0, 0}, {60, 1, 60}, {0.4f, 0.4f, 0.4f, 1});
    shape("Tower", Shape::Kind::Box, {-4, 4, 6}, {5, 8, 5}, {0.7f, 0.6f, 0.5f, 1}, Material::Surface::Facade);
    shape("Pane", Shape::Kind::Box, {0, 1, 1}, {1.5f, 1.5f, 0.1f}, {0.4f, 0.6f, 0.8f, 0.4f},
          Material::Surface::Glass);
    shape("Pool", Shape::Kind::Box, {4, 0.05f, 2}, {4, 0.1f, 4}, {0.1f, 0.3f, 0.5f, 0.8f},
          Material::Surface::Water);
    shape("Pill", Shape::Kind::Capsule, {2, 1, -1}, {0.6f, 2, 0.6f}, {0.9f, 0.9f, 0.2f, 1});
    GameObject& lens = shape("Lens", Shape::Kind::Sphere, {-1.5f, 1, -1}, {0.4f, 0.4f, 0.4f}, {0.2f, 0, 0, 1},
                             Material::Surface::Unlit);
    lens.get_component<Shape>()->material->set_color(Material::kEmissionColor, Color(1, 0, 0, 1));
    GameObject& lamp = rt.scene().create("Lamp");
    lamp.transform().set_position({0, 2, -2});
    lamp.add_component<Light>(Light::Type::Point, Color(1, 0.5f, 0.2f), 2.0f).range = 8.0f;
    look({0, 3, -8}, {0, 1, 2});
    rt.frame(0.02f);
    Picture p = draw();
    // Ground, Tower, Pane, Pool, Pill and Lens make six. The directional sun is not counted among
    // the lamps, so the point light is the only one.
    EXPECT_EQ(renderer.stats().instances, 6);
    EXPECT_EQ(renderer.stats().lamps, 1);
    // The sphere is 0.4 across and centred on z = -1, so z = -1.2 is its point nearest the camera
    // side. Its base red is just 0.2, so a reading above 0.7 has to come from the emission colour.
    Rgb red = at_world(p, {-1.5f, 1, -1.2f});
    EXPECT_GT(red.r, 0.7f); // emissive, unlit
    EXPECT_LT(red.g, 0.3f);

    // A lens flare brightens its spot.
    Rgb before = at_world(p, {1, 2.5f, -3});
    GameObject& flare = rt.scene().create("Flare");
    flare.transform().set_position({1, 2.5f, -3});
    flare.add_component<LensFlare>(Color(0.3f, 0.5f, 1.0f), 1.0f);
    Picture glow = draw();
    EXPECT_GT(at_world(glow, {1, 2.5f, -3}).b, before.b + 0.2f);

    // Objects destroyed between frames simply stop being drawn.
    rt.scene().destroy(lens);
    rt.scene().destroy(flare);
    rt.frame(0.02f);
    draw();
    // Six less the lens leaves five; the flare has no Shape and never counted as an instance.
    EXPECT_EQ(renderer.stats().instances, 5);
}

} // namespace

namespace {

// A red glow in front of a grey wall, by day or at dusk: how much redder it makes its middle and its halo.
struct GlowSeen {
    float heart, halo;
};

class GlowTest : public RendererTest {
  protected:
    GlowSeen seen(Vec3 sun_euler) {
        sun(sun_euler);
        shape("Wall", Shape::Kind::Box, {0, 2, 4}, {12, 6, 0.5f}, {0.6f, 0.6f, 0.62f, 1});
        shape("Ground", Shape::Kind::Plane, {0, 0, 0}, {60, 1, 60}, {0.4f, 0.4f, 0.4f, 1});
        look({0, 1.5f, -6}, {0, 1.5f, 0});
        rt.frame(0.02f);
        const Picture bare = draw();
        GameObject& g = rt.scene().create("Glow");
        g.transform().set_position({0, 1.5f, 0});
        flare = &g.add_component<LensFlare>(Color(1.0f, 0.1f, 0.05f, 1.0f), 1.0f);
        const Picture lit = draw();
        const Vec3 heart(0, 1.5f, 0), halo(0.35f, 1.5f, 0);
        return {at_world(lit, heart).r - at_world(bare, heart).r,
                at_world(lit, halo).r - at_world(bare, halo).r};
    }
    LensFlare* flare = nullptr;
};

TEST_F(GlowTest, ASirenGlowReadsByDayAndAtDusk) {
    for (Vec3 sun_euler : {Vec3(50, 30, 0), Vec3(4, 30, 0)}) {
        SCOPED_TRACE(to_string(sun_euler));
        for (const auto& o : rt.scene().objects())
            if (o->name() != "Camera") rt.scene().destroy(*o);
        rt.frame(0.02f);
        const GlowSeen s = seen(sun_euler);
        EXPECT_GT(s.heart, 0.3f);
        EXPECT_GT(s.halo, 0.1f);
    }
}

TEST_F(GlowTest, AFadingGlowEasesOnAndOffOverGameTime) {
    seen({50, 30, 0});
    const Vec3 heart(0.35f, 1.5f, 0); // in the halo, of a dim glow: a bright one saturates even half lit
    flare->color = Color(0.3f, 0.03f, 0.02f, 1.0f);
    flare->set_enabled(false);
    flare->fade_seconds = 0.5f;
    rt.frame(0.02f);
    const float dark = at_world(draw(), heart).r;
    flare->set_enabled(true);
    draw(); // first seen: starts dark
    rt.frame(0.25f);
    const float half = at_world(draw(), heart).r;
    rt.frame(0.3f);
    const float full = at_world(draw(), heart).r;
    EXPECT_GT(half, dark + 0.05f);
    EXPECT_GT(full, half + 0.05f);
    EXPECT_EQ(at_world(draw(), heart).r, full); // drawing again without a frame changes nothing
    flare->set_enabled(false);
    rt.frame(0.25f);
    const float going = at_world(draw(), heart).r;
    EXPECT_LT(going, full - 0.05f);
    EXPECT_GT(going, dark + 0.05f);
    rt.frame(0.3f);
    EXPECT_NEAR(at_world(draw(), heart).r, dark, 0.01f);
}

} // namespace
