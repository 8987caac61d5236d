// The level list's district preview: a small model of each district, side by side far from the showroom,
// and the camera that stands over the chosen one while the list is up (a finger turns it).
#include "engine/looks/Camera.h"
#include "engine/looks/Shape.h"
#include "game/camera/DistrictPreview.h"
#include "game/camera/RotateCameraByTouchYOnly.h"
#include "game/menu/MainMenu.h"
#include "scenes/Builders.h"
#include "scenes/MenuScene.h"

#include <cstdlib>
#include <string>

namespace scenes {

using namespace engine;

namespace {

constexpr float kSpacing = 200.0f; // between the models, far east of the showroom
constexpr float kFirstX = 600.0f;
constexpr float kSize = 90.0f; // each model's plate

// A colour that varies a little from block to block, the same on every run.
Color shade(Color c, int i) {
    const float f = 0.85f + 0.05f * float((i * 7) % 5);
    return Color(c.r * f, c.g * f, c.b * f, 1.0f);
}

void district(Scene& s, int index, Transform& parent) {
    struct Character {
        Color ground, wall;
        float low, high;
    };
    static const Character kinds[] = {
        {Color(0.35f, 0.36f, 0.38f, 1), Color(0.75f, 0.72f, 0.66f, 1), 6, 22}, // Harbour City
        {Color(0.32f, 0.28f, 0.24f, 1), Color(0.78f, 0.52f, 0.36f, 1), 4, 9},  // Old Town
        {Color(0.30f, 0.30f, 0.30f, 1), Color(0.55f, 0.57f, 0.60f, 1), 5, 10}, // Industrial Park
        {Color(0.30f, 0.45f, 0.25f, 1), Color(0.90f, 0.88f, 0.80f, 1), 3, 6},  // Hill Suburbs
        {Color(0.34f, 0.40f, 0.30f, 1), Color(0.80f, 0.80f, 0.84f, 1), 4, 14}, // Airport
    };
    const Character& c = kinds[index];
    const Vec3 at(kFirstX + kSpacing * float(index), 0.0f, 0.0f);
    GameObject& root = s.create("District" + std::to_string(index + 1), &parent);
    root.transform().set_position(at);
    make_box(s, "DistrictGround", Vec3(0, -0.5f, 0), {kSize, 1.0f, kSize},
             Material::make("PreviewGround", c.ground), false, &root.transform());
    for (int gx = 0; gx < 5; ++gx)
        for (int gz = 0; gz < 5; ++gz) {
            // The middle stays open, a square the camera looks across from its middle.
            if (std::abs(gx - 2) <= 1 && std::abs(gz - 2) <= 1) continue;
            const int i = gx * 5 + gz;
            const float h = c.low + (c.high - c.low) * float((i * 37) % 11) / 10.0f;
            const Vec3 p((float(gx) - 2.0f) * 17.0f, h * 0.5f, (float(gz) - 2.0f) * 17.0f);
            auto m = Material::make("PreviewBlock", shade(c.wall, i));
            if (index == 2 && i % 3 == 0) { // tanks among the sheds
                make_box(s, "Tank", p, {9, h, 9}, Material::make("PreviewTank", Color(0.8f, 0.82f, 0.85f, 1)),
                         false, &root.transform())
                    .get_component<Shape>()
                    ->kind = Shape::Kind::Cylinder;
                continue;
            }
            make_box(s, "Block", p, {12, h, 12}, m, false, &root.transform());
        }
    if (index == 0) // the harbour's water along one side
        make_box(s, "Water", Vec3(0, -0.4f, kSize * 0.5f + 10), {kSize, 0.5f, 20},
                 Material::make("PreviewWater", Color(0.15f, 0.3f, 0.5f, 1)), false, &root.transform());
    if (index == 4) // the runway
        make_box(s, "Runway", Vec3(0, 0.05f, -kSize * 0.5f + 6), {kSize, 0.1f, 10},
                 Material::make("PreviewRunway", Color(0.12f, 0.12f, 0.13f, 1)), false, &root.transform());
}

} // namespace

void build_district_preview(Scene& s, game::MainMenu& menu, GameObject& level_list, Camera& showroom) {
    GameObject& models = s.create("DistrictModels");
    GameObject& ctl = s.create("DistrictPreview");
    auto& preview = ctl.add_component<game::DistrictPreview>();
    for (int i = 0; i < 5; ++i) {
        district(s, i, models.transform());
        GameObject& spot = s.create("DistrictView" + std::to_string(i + 1), &models.transform());
        spot.transform().set_position({kFirstX + kSpacing * float(i), 12.0f, 0.0f});
        preview.viewpoints.push_back(&spot.transform());
    }
    GameObject& cam_obj = s.create("DistrictPreviewCamera");
    cam_obj.set_tag("MainCamera"); // the main camera while it is on; the showroom's is off then
    auto& cam = cam_obj.add_component<Camera>();
    cam.clear_color = Color(0.45f, 0.6f, 0.8f, 1);
    cam.far_clip = 400.0f;
    cam_obj.transform().set_position({kFirstX, 12.0f, 0.0f});
    cam_obj.add_component<game::RotateCameraByTouchYOnly>().cam = &cam;
    cam_obj.set_active(false);
    preview.levelList = &level_list;
    preview.previewCamera = &cam;
    preview.showroomCamera = &showroom;
    game::MainMenu* m = &menu;
    preview.chosen = [m] { return m->currentLevelNumber; };
}

} // namespace scenes
