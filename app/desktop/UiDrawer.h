// Draws the runtime's UI model over the world with Dear ImGui draw lists: panels with their colours, fills
// and textures, texts in DejaVu Sans, buttons with hover, pressed and disabled looks, toggles, sliders and
// the minimap. It reads the model and never changes it; what the model does not hold is not drawn (apart from
// the frame-time overlay the player asks for with F3, drawn over everything where it hides nothing of the
// HUD).
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Runtime;
class Selectable;
} // namespace engine

namespace app::desktop {

// What the pointer does, for the looks of the control under it (reference-resolution coordinates).
struct PointerLook {
    bool present = false; // a mouse pointer is inside the window
    engine::Vec2 point{0.0f};
    const engine::Selectable* pressed = nullptr; // the control the left button went down on and still holds
    const engine::Selectable* focused = nullptr; // the keyboard and gamepad highlight on a panel
};

class UiDrawer {
  public:
    UiDrawer();
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // Needs a current OpenGL 3.3 core context; the font is DejaVu Sans. False, with a message, when the
    // drawer cannot serve.
    bool init(std::string& error);
    // Draws the UI of the runtime's scenes (and the overlay lines, top left, when not empty) into the bound
    // framebuffer of width x height pixels.
    void draw(engine::Runtime& rt, int width, int height, const PointerLook& pointer,
              const std::vector<std::string>& overlay = {});

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Where the F3 overlay's box of w x h reference pixels goes on the current screen: a place by the left or the
// right edge that covers nothing the HUD shows, else the bottom middle.
engine::ui::Box overlay_spot(float w, float h);

// The font file the drawer loads: DejaVu Sans from fonts-dejavu-core.
const char* ui_font_path();
// Whether the drawer's baked font holds this character; anything else draws as a question mark.
bool ui_font_covers(char32_t c);

} // namespace app::desktop
