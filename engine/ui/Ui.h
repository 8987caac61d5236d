// The UI model: plain data on objects, drawn by the desktop front end and pressed by name or position by the
// headless runner. A panel is an object with a UiRect (and usually an Image); elements below it are its
// children. Later siblings draw on top of earlier ones.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture; // decoded image shared by reference (engine/ui/Texture.h)

// A rectangle in screen pixels (origin top-left, y down) relative to the reference resolution below.
class UiRect final : public Component {
  public:
    UiRect() = default;
    UiRect(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) {}
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;
};

class Text final : public Component {
  public:
    explicit Text(std::string t = {}) : text(std::move(t)) {}
    std::string text;
    Color color = Color::white();
    float font_size = 24.0f;
    enum class Align { Left, Center, Right } align = Align::Center;
};

class Image final : public Component {
  public:
    explicit Image(Color c = Color::white()) : color(c) {}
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
// Draw order: the active scene's root objects in creation order, each followed by its children depth-first,
// then the persistent scene the same way. Active, not-dying objects only; later ones draw on top.
std::vector<GameObject*> draw_order();
// The opacity the front end draws an object with: the product of the enabled UiGroups on it and its parents.
float group_alpha(const GameObject& obj);
} // namespace ui

} // namespace engine
