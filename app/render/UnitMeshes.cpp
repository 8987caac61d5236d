// Builds the unit meshes: one metre across, centred on the origin, outward normals, texture coordinates.
#include "app/render/UnitMeshes.h"

#include <glm/glm.hpp>

#include <cmath>

namespace app::render {
namespace {

constexpr float kPi = 3.14159265358979f;

// Appends one vertex; callers rely on the order of calls, because indices are worked out from it.
// cap stays 0 for everything but capsules, which leaves the shader's stretch without effect.
void add(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv, float cap = 0.0f) {
    m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, cap});
}

glm::vec3 pos(const MeshVertex& v) {
    // Capsule halves apart, so the band between them is not flat when winding is checked.
    return {v.position[0], v.position[1] + v.cap * 0.25f, v.position[2]};
}

// Every triangle turned so its face normal agrees with its vertices' normals.
void orient(MeshData& m) {
    // Works on whole triples of indices. Builders can therefore ignore winding, as long as their
    // normals point outwards.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        glm::vec3 face = glm::cross(pos(b) - pos(a), pos(c) - pos(a));
        glm::vec3 n = glm::vec3(a.normal[0], a.normal[1], a.normal[2]) +
                      glm::vec3(b.normal[0], b.normal[1], b.normal[2]) +
                      glm::vec3(c.normal[0], c.normal[1], c.normal[2]);
        // Swapping two corners reverses the winding. A triangle without area gives a dot product
        // of 0 and is left alone.
        if (glm::dot(face, n) < 0.0f) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// Splits the quad along a-c; the corners must go round the edge in order, or the two triangles
// would overlap.
void quad(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Each face has four vertices of its own, 24 in all, since a shared corner could hold only one
// normal and the edges would shade as if rounded.
MeshData box() {
    MeshData m;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            glm::vec3 n = axes[a] * s;
            // The next two axes in cyclic order span the face: for Y they are Z and X. On the
            // negative sides this winds inwards, which orient corrects.
            glm::vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            auto base = static_cast<std::uint16_t>(m.vertices.size());
            add(m, n * 0.5f - u * 0.5f - v * 0.5f, n, {0, 0});
            add(m, n * 0.5f + u * 0.5f - v * 0.5f, n, {1, 0});
            add(m, n * 0.5f + u * 0.5f + v * 0.5f, n, {1, 1});
            add(m, n * 0.5f - u * 0.5f + v * 0.5f, n, {0, 1});
            quad(m, base, base + 1, base + 2, base + 3);
        }
    return m;
}

MeshData cylinder(int S) {
    MeshData m;
    // Runs to S inclusive: the last column repeats the first position with t = 1, so the texture
    // does not run backwards across the seam.
    for (int i = 0; i <= S; ++i) {
        float t = static_cast<float>(i) / S, a = t * 2.0f * kPi;
        glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
        add(m, n * 0.5f + glm::vec3(0, -0.5f, 0), n, {t, 0});
        add(m, n * 0.5f + glm::vec3(0, 0.5f, 0), n, {t, 1});
    }
    for (int i = 0; i < S; ++i) {
        // Each column added a bottom and a top vertex, so column i starts at index 2i.
        auto b = static_cast<std::uint16_t>(i * 2);
        quad(m, b, b + 1, b + 3, b + 2);
    }
    // The caps need separate rims because their normals point up or down, not sideways.
    for (float s : {1.0f, -1.0f}) {
        glm::vec3 n(0, s, 0);
        auto centre = static_cast<std::uint16_t>(m.vertices.size());
        add(m, n * 0.5f, n, {0.5f, 0.5f});
        for (int i = 0; i <= S; ++i) {
            float a = static_cast<float>(i) / S * 2.0f * kPi;
            add(m, {0.5f * std::cos(a), 0.5f * s, 0.5f * std::sin(a)}, n,
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < S; ++i)
            m.indices.insert(m.indices.end(), {centre, static_cast<std::uint16_t>(centre + 1 + i),
                                               static_cast<std::uint16_t>(centre + 2 + i)});
    }
    return m;
}

// Rings from the top pole down; a capsule repeats the equator, its upper rings marked +1 and lower -1.
MeshData sphere(bool capsule, int stacks, int slices) {
    MeshData m;
    // stacks must be even, so that stacks / 2 is the equator. With 8 stacks a capsule gets 10
    // rings, ring 4 twice; the band between those two becomes the cylinder.
    std::vector<std::pair<int, float>> rings; // stack index, cap mark
    for (int j = 0; j <= stacks; ++j) {
        if (!capsule) {
            rings.push_back({j, 0.0f});
        } else {
            if (j <= stacks / 2) rings.push_back({j, 1.0f});
            if (j >= stacks / 2) rings.push_back({j, -1.0f});
        }
    }
    for (auto [j, cap] : rings) {
        float v = static_cast<float>(j) / stacks, theta = v * kPi;
        for (int i = 0; i <= slices; ++i) {
            float u = static_cast<float>(i) / slices, phi = u * 2.0f * kPi;
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            // The position is half the normal, a sphere of diameter 1. Even a capsule is stored
            // round; only its marks differ.
            add(m, n * 0.5f, n, {u, 1.0f - v}, cap);
        }
    }
    // Each ring has one vertex more than slices, for the seam.
    const int row = slices + 1;
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int i = 0; i < slices; ++i) {
            auto a = static_cast<std::uint16_t>(r * row + i);
            auto b = static_cast<std::uint16_t>((r + 1) * row + i);
            // The poles' rings collapse to a point: keep only the triangle with area.
            if (rings[r].first != 0)
                m.indices.insert(m.indices.end(), {a, b, static_cast<std::uint16_t>(a + 1)});
            if (rings[r + 1].first != stacks)
                m.indices.insert(m.indices.end(),
                                 {static_cast<std::uint16_t>(a + 1), b, static_cast<std::uint16_t>(b + 1)});
        }
    return m;
}

MeshData plane() {
    MeshData m;
    glm::vec3 n(0, 1, 0);
    add(m, {-0.5f, 0, -0.5f}, n, {0, 0});
    add(m, {0.5f, 0, -0.5f}, n, {1, 0});
    add(m, {0.5f, 0, 0.5f}, n, {1, 1});
    add(m, {-0.5f, 0, 0.5f}, n, {0, 1});
    quad(m, 0, 1, 2, 3);
    return m;
}

} // namespace

// Builds a fresh mesh on each call. coarse changes nothing for the box and the plane, and any kind
// outside 0 to 3 gives a capsule.
MeshData make_unit_mesh(int kind, bool coarse) {
    MeshData m;
    switch (kind) {
    case 0:
        m = box();
        break;
    case 1:
        m = cylinder(coarse ? 7 : 12);
        break;
    case 2:
        m = coarse ? sphere(false, 4, 6) : sphere(false, 8, 12);
        break;
    case 3:
        m = plane();
        break;
    default:
        m = coarse ? sphere(true, 4, 6) : sphere(true, 8, 12);
        break;
    }
    // Must come last, once all vertices and indices exist.
    orient(m);
    return m;
}

} // namespace app::render
