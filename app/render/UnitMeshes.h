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
// face normal (b - a) × (c - a) points outwards.
MeshData make_unit_mesh(int kind);
constexpr int kMeshKinds = 5;

} // namespace app::render
