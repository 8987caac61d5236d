// The unit meshes every shape kind is drawn with (a box, cylinder, sphere, plane and capsule one metre
// across, centred on the origin), scaled by each instance's matrix.
#pragma once

#include <cstdint>
#include <vector>

namespace app::render {

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float cap; // capsule ends: +1 top half, -1 bottom half (moved apart in the vertex shader), else 0
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// In the order of engine::Shape::Kind: Box, Cylinder, Sphere, Plane, Capsule. Triangles wind so that their
// face normal (b - a) × (c - a) points outwards. Coarse: fewer sides for round shapes seen small.
MeshData make_unit_mesh(int kind, bool coarse = false);
constexpr int kMeshKinds = 5;
// Mesh slots of the renderer: the five kinds, then coarse cylinder, sphere and capsule.
constexpr int kMeshSlots = 8;
inline int coarse_slot(int kind) {
    return kind == 1 ? 5 : kind == 2 ? 6 : kind == 4 ? 7 : kind;
}

} // namespace app::render
