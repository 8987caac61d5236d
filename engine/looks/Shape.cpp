// Material slots of a shape and the switch to private copies.
#include "engine/looks/Shape.h"

namespace engine {

// Builds the flat slot list, material first and the extras after it, and swaps the slots for
// private instances on first request. One flag, shared by both own_ methods, keeps later calls
// from instancing again; null slots stay null and keep their index.
std::vector<std::shared_ptr<Material>> Shape::materials() const {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(extra_materials.size() + 1);
    out.push_back(material);
    out.insert(out.end(), extra_materials.begin(), extra_materials.end());
    return out;
}

std::vector<std::shared_ptr<Material>> Shape::own_materials() {
    if (!owns_materials_) {
        owns_materials_ = true;
        if (material) material = material->make_instance();
        for (auto& m : extra_materials)
            if (m) m = m->make_instance();
    }
    return materials();
}

Material* Shape::own_material(std::size_t i) {
    if (!owns_materials_) own_materials();
    if (i == 0) return material.get();
    return i <= extra_materials.size() ? extra_materials[i - 1].get() : nullptr;
}

} // namespace engine
