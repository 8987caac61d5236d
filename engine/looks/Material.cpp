// Material colour lookup and private copies.
#include "engine/looks/Material.h"

namespace engine {

// Builds materials behind shared pointers and looks colours up by property name, with white for a
// missing one.
std::shared_ptr<Material> Material::make(std::string name, Color main) {
    auto m = std::make_shared<Material>(std::move(name));
    m->set_color(main);
    return m;
}

Color Material::get_color(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white() : it->second;
}

std::shared_ptr<Material> Material::make_instance() const {
    // The copy gets its own colour map but still points to the same main texture.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

} // namespace engine
