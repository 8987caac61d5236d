// A visible solid of simple form (box, cylinder, sphere, plane, capsule) with its materials, drawn by the
// desktop front end at the object's transform.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/looks/Material.h"

#include <memory>
#include <vector>

namespace engine {

class Shape final : public Component {
  public:
    enum class Kind { Box, Cylinder, Sphere, Plane, Capsule };

    Shape() = default;
    Shape(Kind k, Vec3 s, std::shared_ptr<Material> m = nullptr) : kind(k), size(s), material(std::move(m)) {}

    Kind kind = Kind::Box;
    Vec3 size{1.0f};                                        // metres along x, y, z before the object's scale
    std::shared_ptr<Material> material;                     // slot 0, shared
    std::vector<std::shared_ptr<Material>> extra_materials; // slots 1.., for multi-part models
    bool visible = true;

    // Every material slot in order (slot 0 first), as shared.
    std::vector<std::shared_ptr<Material>> materials() const;
    // The shape's own copies: on the first call every slot is replaced by a private copy (see
    // Material::make_instance), so later changes touch only this shape.
    std::vector<std::shared_ptr<Material>> own_materials();
    // Slot i of the shape's own copies (made on the first call, as own_materials does); null past the last.
    Material* own_material(std::size_t i);
    std::size_t material_count() const { return extra_materials.size() + 1; }

  private:
    bool owns_materials_ = false;
};

} // namespace engine
