// Box, trigger and UI helpers for building scenes in code.
#include "scenes/Builders.h"

#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"

namespace scenes {

using namespace engine;

Palette Palette::make() {
    Palette p;
    p.road = Material::make("Road", {0.22f, 0.22f, 0.24f, 1});
    p.ground = Material::make("Ground", {0.42f, 0.45f, 0.40f, 1});
    p.building = Material::make("Building", {0.70f, 0.66f, 0.60f, 1});
    p.glass = Material::make("Glass", {0.45f, 0.60f, 0.75f, 1});
    p.water = Material::make("Water", {0.10f, 0.30f, 0.55f, 0.85f});
    p.grass = Material::make("Grass", {0.25f, 0.55f, 0.22f, 1});
    p.trunk = Material::make("Trunk", {0.40f, 0.27f, 0.15f, 1});
    p.leaves = Material::make("Leaves", {0.18f, 0.45f, 0.16f, 1});
    p.diamond = Material::make("Diamond", {0.55f, 0.90f, 1.00f, 1});
    p.fire_red = Material::make("FireRed", {0.80f, 0.08f, 0.06f, 1});
    p.police_blue = Material::make("PoliceBlue", {0.10f, 0.20f, 0.60f, 1});
    p.white = Material::make("White", {0.95f, 0.95f, 0.95f, 1});
    p.dark = Material::make("Dark", {0.08f, 0.08f, 0.09f, 1});
    p.yellow = Material::make("Yellow", {0.95f, 0.80f, 0.15f, 1});
    p.green = Material::make("Green", {0.20f, 0.65f, 0.30f, 1});
    return p;
}

std::shared_ptr<Material> Palette::named(const std::string& name) const {
    for (const auto* m : {&road, &ground, &building, &glass, &water, &grass, &trunk, &leaves, &diamond,
                          &fire_red, &police_blue, &white, &dark, &yellow, &green})
        if (*m && (*m)->name == name) return *m;
    return nullptr;
}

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
    make_text(s, name + "_Label", label, x, y, w, h, 22.0f, &g.transform());
    return g;
}

engine::GameObject& anchored(engine::GameObject& g, engine::UiAnchor anchor) {
    auto* rect = g.get_component<engine::UiRect>();
    if (!rect) rect = &g.add_component<engine::UiRect>();
    rect->anchor = anchor;
    return g;
}

engine::GameObject& in_band(engine::GameObject& g, engine::UiLayer::Band band, int order) {
    auto* layer = g.get_component<engine::UiLayer>();
    if (!layer) layer = &g.add_component<engine::UiLayer>();
    layer->band = band;
    layer->order = order;
    return g;
}

} // namespace scenes
