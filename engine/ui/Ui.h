// The UI model: plain data on objects, drawn by the desktop front end and pressed by name or position by the
// headless runner. A panel is an object with a UiRect (and usually an Image); elements below it are its
// children. Later siblings draw on top of earlier ones.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Texture; // decoded image shared by reference (engine/ui/Texture.h)

// Where a group sits when the screen is not the 1280 x 720 reference shape: the point (or, for a stretched
// group, the two corners) of the screen its rect keeps its distance to, as shares of the screen (0, 0 top
// left; 1, 1 bottom right). On the reference screen every anchor gives the same place.
struct UiAnchor {
    Vec2 min{0.5f, 0.5f}, max{0.5f, 0.5f};
    static constexpr UiAnchor at(float x, float y) { return {{x, y}, {x, y}}; }
    static constexpr UiAnchor top_left() { return at(0, 0); }
    static constexpr UiAnchor top() { return at(0.5f, 0); }
    static constexpr UiAnchor top_right() { return at(1, 0); }
    static constexpr UiAnchor left() { return at(0, 0.5f); }
    static constexpr UiAnchor centre() { return at(0.5f, 0.5f); }
    static constexpr UiAnchor right() { return at(1, 0.5f); }
    static constexpr UiAnchor bottom_left() { return at(0, 1); }
    static constexpr UiAnchor bottom() { return at(0.5f, 1); }
    static constexpr UiAnchor bottom_right() { return at(1, 1); }
    static constexpr UiAnchor stretch() {
        return {{0, 0}, {1, 1}};
    } // a veil or backdrop over the whole screen
    bool operator==(const UiAnchor&) const = default;
};

// A rectangle in screen pixels (origin top-left, y down) relative to the reference resolution below.
class UiRect final : public Component {
  public:
    UiRect() { ui_part_ = true; }
    UiRect(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) { ui_part_ = true; }
    float x = 0, y = 0, w = 0, h = 0;
    // The group's anchor; unset, the nearest anchor above applies, and the screen's centre without any.
    std::optional<UiAnchor> anchor;
    // The point an image turns about (its object's rotation about the screen's depth axis, degrees
    // clockwise), as shares of the rect: a needle turns about its hub, an arrow about its middle.
    Vec2 pivot{0.5f, 0.5f};
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;
};

// The band of the UI an object and everything below it draws in. Bands draw in this order, each over the
// ones before it, and the hit test sees them the same way; inside a band the draw order holds. An object
// without a band above it is in the Panel band.
class UiLayer final : public Component {
  public:
    enum class Band {
        Hud,    // counters, gauges, the minimap, the driving controls
        Panel,  // screens the player opens: the garage, the menu's pages, the help
        Dialog, // questions and results: calls, mission intros, pause, exit, refuelling
        Veil,   // adverts, fades and loading screens, over everything the game shows
        Flash,  // a white flash of the whole screen, over the veil too
    };
    explicit UiLayer(Band b = Band::Panel, int o = 0) : band(b), order(o) { ui_part_ = true; }
    Band band;
    int order =
        0; // inside the band, higher orders draw over lower ones (a ringing call over a mission's intro)
};

class Text final : public Component {
  public:
    explicit Text(std::string t = {}) : text(std::move(t)) { ui_part_ = true; }
    std::string text;
    Color color = Color::white();
    float font_size = 24.0f;
    enum class Align { Left, Center, Right } align = Align::Center;
};

class Image final : public Component {
  public:
    explicit Image(Color c = Color::white()) : color(c) { ui_part_ = true; }
    Color color;
    float fill_amount = 1.0f; // 0..1, for gauges and bars (filled left to right)
    // How the fill shows: a bar grows left to right, a radial gauge sweeps clockwise from the top.
    enum class FillMethod { Horizontal, Radial } fill_method = FillMethod::Horizontal;
    std::shared_ptr<Texture> texture;
    bool raycast_target = true; // blocks taps to what lies below
};

// One shared opacity and switches for a whole branch of the UI (a screen flash, a fading panel). Groups on
// the object and its parents combine: alphas multiply, and any group that is off wins.
class UiGroup final : public Component {
  public:
    explicit UiGroup(float a = 1.0f) : alpha(a) {}
    float alpha = 1.0f;
    bool interactable = true;    // false: controls below do not react, but still block taps
    bool blocks_raycasts = true; // false: taps pass through everything below, as if it were not there
};

// Anything a tap can press. Only live controls (active object, enabled) and interactable ones react.
class Selectable : public Component {
  public:
    Selectable() { ui_part_ = true; }
    bool interactable = true;
    // A tap at a point inside the control's rect, or a press by name, ends up here.
    virtual void press() = 0;
};

class Button final : public Selectable {
  public:
    std::vector<std::function<void()>> on_click;
    void add_listener(std::function<void()> f) { on_click.push_back(std::move(f)); }
    void press() override;
};

class Toggle final : public Selectable {
  public:
    bool is_on() const { return on_; }
    // Sets the state; listeners hear about a change only (like a player's tap would cause).
    void set_is_on(bool on);
    void set_is_on_without_notify(bool on) { on_ = on; }
    std::vector<std::function<void(bool)>> on_value_changed;
    void add_listener(std::function<void(bool)> f) { on_value_changed.push_back(std::move(f)); }
    // A tap flips the toggle; in a group, a tap on an "on" toggle leaves it on.
    void press() override;
    int group = -1; // toggles of one group under the same parent: turning one on turns the others off

  private:
    bool on_ = false;
};

class Slider final : public Selectable {
  public:
    float min_value = 0.0f, max_value = 1.0f;
    float value() const { return value_; }
    void set_value(float v); // clamped; listeners hear about a change only
    void set_value_without_notify(float v);
    std::vector<std::function<void(float)>> on_value_changed;
    void add_listener(std::function<void(float)> f) { on_value_changed.push_back(std::move(f)); }
    void press() override {}
    // Sets the value from a tap at p inside the rect (left = min, right = max).
    void press_at(Vec2 p);

  private:
    float value_ = 0.0f;
};

// Hit test and presses over the live UI of the runtime's scenes.
namespace ui {
// The topmost live, interactable control under the point, or null; raycast-target images above it block.
Selectable* hit_test(Vec2 screen_point);
// Presses the control under the point, as a tap would. Returns the control pressed, or null.
Selectable* tap(Vec2 screen_point);
// The live control on an active object of that name, or null.
Selectable* find_control(const std::string& object_name);
// Every live UI object (with a UiRect, Text or Image), in draw order.
std::vector<GameObject*> live_elements();
// Draw order of the UI's elements (objects with a rect, text, image, control, layer or Modal): band by band
// (UiLayer), and in a band the active scene's root objects in creation order, each followed by its children
// depth-first, then the persistent scene the same way. Active, not-dying objects only; later ones draw on
// top. Objects without a UI part are not in it.
std::vector<GameObject*> draw_order();
// The same list without a copy, kept between calls: it stays valid until an object is made, destroyed,
// switched, re-parented or given a UI part, so walk a copy (draw_order) where a press may do that.
const std::vector<GameObject*>& elements();
// The band an object draws in: the nearest UiLayer on it or above it.
UiLayer::Band band_of(const GameObject& obj);
// The band and the order inside it, as draw_order sorts by.
std::pair<UiLayer::Band, int> layer_of(const GameObject& obj);

// The screen the UI is laid out on, in reference pixels: 1280 x 720 unless the front end says otherwise. A
// window of another shape is wider or taller than that (the UI's scale fits the reference screen inside
// it), and anchored groups move out to their edges.
struct Screen {
    float width = UiRect::kReferenceWidth, height = UiRect::kReferenceHeight;
};
Screen screen();
void set_screen(Screen s);
// The screen size in reference pixels of a window of width x height pixels, and the scale from reference
// pixels to the window's: texts and rects keep their shape and their size relative to the window.
Screen screen_for_window(int width, int height);
float scale_for_window(int width, int height);
// A rect as it lies on the current screen, after its anchor: the element's own, or the nearest above it.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
};
Box place(const UiRect& rect, const UiAnchor& anchor, Screen s);
// The object's own rect placed on the current screen; the object must have a UiRect.
Box screen_box(const GameObject& obj);
// The anchor that applies to an object: its rect's, else the nearest set one above it (along a side where
// that one stretches, its middle), else the centre.
UiAnchor anchor_of(const GameObject& obj);
// An anchor by the name a scene file gives it: "top-left", "top", "top-right", "left", "centre", "right",
// "bottom-left", "bottom", "bottom-right", "stretch", "stretch-top", "stretch-bottom"; none for another word.
std::optional<UiAnchor> anchor_named(std::string_view name);
// The opacity the front end draws an object with: the product of the enabled UiGroups on it and its parents.
float group_alpha(const GameObject& obj);
} // namespace ui

} // namespace engine
