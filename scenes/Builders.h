// Small helpers the scene builders share: solid boxes with looks and colliders, and UI panels, texts and
// buttons bound to operations.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/looks/Material.h"
#include "engine/ui/Ui.h"

#include <functional>
#include <memory>
#include <string>

namespace scenes {

// The few shared materials of the city, created once per scene.
struct Palette {
    std::shared_ptr<engine::Material> road, ground, building, glass, water, grass, trunk, leaves, diamond,
        fire_red, police_blue, white, dark, yellow, green, orange;
    static Palette make();
    // The material of that name, or null.
    std::shared_ptr<engine::Material> named(const std::string& name) const;
};

// A visible box; solid (static collider) unless `solid` is false.
engine::GameObject& make_box(engine::Scene& s, const std::string& name, const engine::Vec3& centre,
                             const engine::Vec3& size, std::shared_ptr<engine::Material> mat,
                             bool solid = true, engine::Transform* parent = nullptr);
// An invisible trigger box.
engine::GameObject& make_trigger(engine::Scene& s, const std::string& name, const engine::Vec3& centre,
                                 const engine::Vec3& size, engine::Transform* parent = nullptr);

// UI: a panel (rect + image), a text, a button calling `on_click`. Rects are in 1280 x 720 reference pixels.
engine::GameObject& make_panel(engine::Scene& s, const std::string& name, float x, float y, float w, float h,
                               engine::Color colour, engine::Transform* parent = nullptr);
engine::GameObject& make_text(engine::Scene& s, const std::string& name, const std::string& text, float x,
                              float y, float w, float h, float size, engine::Transform* parent,
                              engine::Color colour = engine::Color::white());
engine::GameObject& make_button(engine::Scene& s, const std::string& name, const std::string& label, float x,
                                float y, float w, float h, std::function<void()> on_click,
                                engine::Transform* parent,
                                engine::Color colour = engine::Color(0.15f, 0.35f, 0.75f, 0.95f));

// Where a group keeps to on screens of another shape (its rect's anchor), and the band of the UI it draws in.
engine::GameObject& anchored(engine::GameObject& g, engine::UiAnchor anchor);
engine::GameObject& in_band(engine::GameObject& g, engine::UiLayer::Band band, int order = 0);

} // namespace scenes
