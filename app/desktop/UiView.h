// Where the 1280 x 720 reference UI lies in a window: one uniform scale, centred, so panels keep their shape
// and texts their proportions at any size. Pointer positions go back through the same mapping.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace app::desktop {

struct UiView {
    float scale = 1.0f;
    float offset_x = 0.0f, offset_y = 0.0f;
    float width = engine::UiRect::kReferenceWidth, height = engine::UiRect::kReferenceHeight; // the window

    static UiView fit(int width, int height) {
        UiView v;
        const float w = static_cast<float>(std::max(width, 1));
        const float h = static_cast<float>(std::max(height, 1));
        v.width = w;
        v.height = h;
        v.scale = std::min(w / engine::UiRect::kReferenceWidth, h / engine::UiRect::kReferenceHeight);
        v.offset_x = (w - engine::UiRect::kReferenceWidth * v.scale) * 0.5f;
        v.offset_y = (h - engine::UiRect::kReferenceHeight * v.scale) * 0.5f;
        return v;
    }
    engine::Vec2 to_pixels(engine::Vec2 ref) const {
        return {offset_x + ref.x * scale, offset_y + ref.y * scale};
    }
    engine::Vec2 to_reference(engine::Vec2 px) const {
        return {(px.x - offset_x) / scale, (px.y - offset_y) / scale};
    }
};

} // namespace app::desktop
