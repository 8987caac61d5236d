// Box, trigger and UI helpers for building scenes in code.
#include "scenes/Builders.h"

#include "scenes/Content.h"

#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"

namespace scenes {

using namespace engine;

// Looks each material up by name in the "palette" group of the look book. The names here become
// the fields that named() searches, so a new material needs a line here and an entry in that
// method's list, or named() returns null for it.
Palette Palette::make() {
    const LookBook& book = content().looks;
    auto look = [&book](const char* name) { return book.make("palette", name); };
    Palette p;
    p.road = look("Road");
    p.ground = look("Ground");
    p.building = look("Building");
    p.glass = look("Glass");
    p.water = look("Water");
    p.grass = look("Grass");
    p.trunk = look("Trunk");
    p.leaves = look("Leaves");
    p.diamond = look("Diamond");
    p.fire_red = look("FireRed");
    p.police_blue = look("PoliceBlue");
    p.white = look("White");
    p.dark = look("Dark");
    p.yellow = look("Yellow");
    p.green = look("Green");
    p.orange = look("Orange");
    return p;
}

// Walks pointers to the fields, so no shared_ptr is copied until one matches. Empty fields are
// skipped before their name is read, and the match is exact, against the material's own name
// rather than the field's.
std::shared_ptr<Material> Palette::named(const std::string& name) const {
    for (const auto* m : {&road, &ground, &building, &glass, &water, &grass, &trunk, &leaves, &diamond,
                          &fire_red, &police_blue, &white, &dark, &yellow, &green, &orange})
        if (*m && (*m)->name == name) return *m;
    return nullptr;
}

// With a parent, `centre` is an offset in the parent's space; without one it is a world position.
// A caller holding a world point must subtract the parent's position first, as the fire sites do.
// The one `size` feeds both shape and collider, so what is seen and what is hit agree.
GameObject& make_box(Scene& s, const std::string& name, const Vec3& centre, const Vec3& size,
                     std::shared_ptr<Material> mat, bool solid, Transform* parent) {
    GameObject& g = s.create(name, parent);
    if (parent)
        g.transform().set_local_position(centre);
    else
        g.transform().set_position(centre);
    g.add_component<Shape>(Shape::Kind::Box, size, std::move(mat));
    if (solid) g.add_component<BoxCollider>(size);
    return g;
}

// Follows make_box's rule for `centre`, but adds no Shape, so nothing is drawn.
GameObject& make_trigger(Scene& s, const std::string& name, const Vec3& centre, const Vec3& size,
                         Transform* parent) {
    GameObject& g = s.create(name, parent);
    if (parent)
        g.transform().set_local_position(centre);
    else
        g.transform().set_position(centre);
    auto& c = g.add_component<BoxCollider>(size);
    c.set_trigger(true);
    return g;
}

GameObject& make_panel(Scene& s, const std::string& name, float x, float y, float w, float h, Color colour,
                       Transform* parent) {
    GameObject& g = s.create(name, parent);
    g.add_component<UiRect>(x, y, w, h);
    g.add_component<Image>(colour);
    return g;
}

// `w` and `h` bound the text's rect, while `size` is the font size; the two are independent.
GameObject& make_text(Scene& s, const std::string& name, const std::string& text, float x, float y, float w,
                      float h, float size, Transform* parent, Color colour) {
    GameObject& g = s.create(name, parent);
    g.add_component<UiRect>(x, y, w, h);
    auto& t = g.add_component<Text>(text);
    t.font_size = size;
    t.color = colour;
    return g;
}

GameObject& make_button(Scene& s, const std::string& name, const std::string& label, float x, float y,
                        float w, float h, std::function<void()> on_click, Transform* parent, Color colour) {
    GameObject& g = make_panel(s, name, x, y, w, h, colour, parent);
    auto& b = g.add_component<Button>();
    b.add_listener(std::move(on_click));
    // The label is a child of the button yet takes the same x and y, not an offset from it. The
    // "_Label" suffix is the pattern other builders search for under a button to attach key hints.
    make_text(s, name + "_Label", label, x, y, w, h, 22.0f, &g.transform());
    return g;
}

// Changes only the anchor of an existing rect, so position and size stay as built. An object
// without one, such as a plain group, gets a default rect first. Returning `g` lets calls be
// nested.
engine::GameObject& anchored(engine::GameObject& g, engine::UiAnchor anchor) {
    auto* rect = g.get_component<engine::UiRect>();
    if (!rect) rect = &g.add_component<engine::UiRect>();
    rect->anchor = anchor;
    return g;
}

// Reuses the object's layer if it has one, so a second call replaces band and order instead of
// stacking another component.
engine::GameObject& in_band(engine::GameObject& g, engine::UiLayer::Band band, int order) {
    auto* layer = g.get_component<engine::UiLayer>();
    if (!layer) layer = &g.add_component<engine::UiLayer>();
    layer->band = band;
    layer->order = order;
    return g;
}

} // namespace scenes
