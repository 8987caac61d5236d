// The F3 frame-time overlay finds a place in the city that covers nothing the HUD shows, at every window
// shape, and stays on the screen.
#include "app/desktop/UiDrawer.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace engine;

// Loads the city once and changes only the screen between passes, so the same HUD objects are
// measured at each window shape against a 190 by 90 panel.
TEST(OverlaySpot, CoversNothingOfTheHudAtAnyShape) {
    Runtime rt{1};
    rt.set_store(std::make_shared<MemoryStore>());
    scenes::register_all(rt);
    rt.load_scene(1);
    rt.frame(1.0f / 60.0f);
    for (auto [w, h] : {std::pair{800, 600}, {1280, 720}, {1920, 1200}, {2560, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ui::set_screen(ui::screen_for_window(w, h));
        const ui::Box spot = app::desktop::overlay_spot(190.0f, 90.0f);
        EXPECT_GE(spot.x, 0.0f);
        EXPECT_GE(spot.y, 0.0f);
        EXPECT_LE(spot.x + spot.w, ui::screen().width);
        EXPECT_LE(spot.y + spot.h, ui::screen().height);
        for (GameObject* g : ui::draw_order()) {
            if (ui::band_of(*g) != UiLayer::Band::Hud || !g->get_component<UiRect>()) continue;
            const auto* img = g->get_component<Image>();
            const auto* text = g->get_component<Text>();
            // An element counts as visible when its image has some alpha or its text is not empty;
            // a fully transparent image without text may lie under the panel.
            if (!(img && img->color.a > 0.0f) && !(text && !text->text.empty())) continue;
            const ui::Box b = ui::screen_box(*g);
            // The comparisons are strict, so boxes that only touch pass: a spot ending at x = 200
            // beside an element starting at 200 gives 200 < 200, no overlap.
            const bool overlap =
                spot.x < b.x + b.w && b.x < spot.x + spot.w && spot.y < b.y + b.h && b.y < spot.y + spot.h;
            EXPECT_FALSE(overlap) << g->name();
        }
    }
    // The screen is shared state that outlives the test; without this the 2560x1080 shape would
    // carry over into later tests in the same process.
    ui::set_screen({});
}

} // namespace
