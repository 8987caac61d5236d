// Where the 1280 x 720 reference UI lies in a window: one uniform scale that fits the reference screen
// inside the window, from its top-left corner; the rest of a wider or taller window is where anchored groups
// move out to (engine::ui::screen). Pointer positions go back through the same mapping.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace app::desktop {

struct UiView {
    float scale = 1.0f;
    engine::ui::Screen screen;
    float width = engine::UiRect::kReferenceWidth, height = engine::UiRect::kReferenceHeight; // the window

    static UiView fit(int width, int height) {
        UiView v;
        v.width = static_cast<float>(std::max(width, 1));
        v.height = static_cast<float>(std::max(height, 1));
        v.scale = engine::ui::scale_for_window(width, height);
        v.screen = engine::ui::screen_for_window(width, height);
        return v;
    }
    engine::Vec2 to_pixels(engine::Vec2 ref) const { return {ref.x * scale, ref.y * scale}; }
    engine::Vec2 to_reference(engine::Vec2 px) const { return {px.x / scale, px.y / scale}; }
};

} // namespace app::desktop
