// The body colour setter.
#include "game/effects/CarColor.h"

#include "engine/core/GameObject.h"
#include "engine/looks/Material.h"
#include "engine/looks/Shape.h"

#include <string_view>

namespace game {

namespace {
constexpr std::string_view kCopyMarker = " (Instance)";

// The name a copy was made from: its own name less the copy marker at the end.
std::string_view source_name(const std::string& name) {
    std::string_view n(name);
    if (n.size() >= kCopyMarker.size() && n.substr(n.size() - kCopyMarker.size()) == kCopyMarker)
        n.remove_suffix(kCopyMarker.size());
    return n;
}
} // namespace

bool CarColor::same_start(const std::string& material_text, const std::string& reference_text) {
    if (material_text.size() < kCompared || reference_text.size() < kCompared) return false;
    return material_text.compare(0, kCompared, reference_text, 0, kCompared) == 0;
}

int CarColor::find_body(engine::Shape& shape, const engine::Material& reference) {
    const std::string ref = reference.describe() + " ";
    int index = 0;
    bool found = false, too_short = ref.size() < kCompared;
    for (std::size_t i = 0; i < shape.material_count(); ++i) {
        const engine::Material* m = shape.own_material(i);
        if (!m) continue;
        const std::string text = m->describe() + " ";
        too_short |= text.size() < kCompared;
        if (same_start(text, ref)) {
            index = static_cast<int>(i);
            found = true;
        }
    }
    if (found || !too_short) return index;
    // Our copies' text puts the copy marker before the kind, so a short name never reaches the compared
    // length with the two texts still alike: the copy is known by the name it was made from instead.
    for (std::size_t i = 0; i < shape.material_count(); ++i)
        if (const engine::Material* m = shape.own_material(i); m && source_name(m->name) == reference.name)
            index = static_cast<int>(i);
    return index;
}

void CarColor::start() {
    car_renderer = game_object().get_component<engine::Shape>();
    engine::Shape* shape = car_renderer.get();
    if (shape && car_main_color) mat_index = find_body(*shape, *car_main_color);
}

void CarColor::update() {
    engine::Shape* shape = car_renderer.get();
    if (!shape || mat_index < 0) return;
    if (engine::Material* m = shape->own_material(static_cast<std::size_t>(mat_index)))
        m->set_color(car_color);
}

} // namespace game
