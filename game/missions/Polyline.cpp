// Arc length along ground polylines.
#include "game/missions/Polyline.h"

namespace game {

using engine::Vec3;

namespace {

// Measures distance along a ground polyline with heights dropped; the length and the point lookup
// use the same flat segment lengths, so their distances agree.
Vec3 flat(Vec3 v) {
    return Vec3(v.x, 0.0f, v.z);
}

} // namespace

float polyline_length(const std::vector<Vec3>& line) {
    float s = 0.0f;
    for (std::size_t i = 1; i < line.size(); ++i)
        s += glm::length(flat(line[i] - line[i - 1]));
    return s;
}

Vec3 point_along(const std::vector<Vec3>& line, float s, Vec3* heading) {
    if (line.empty()) return Vec3(0.0f);
    if (line.size() == 1) return line[0];
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Vec3 seg = flat(line[i + 1] - line[i]);
        float len = glm::length(seg);
        // Skips segments with no flat length, which would make seg / len divide by zero.
        if (len <= 0.0f) continue;
        // The last segment takes whatever distance is left, and the clamp below holds it at the
        // end.
        if (s <= len || i + 2 == line.size()) {
            if (heading) *heading = seg / len;
            return line[i] + (line[i + 1] - line[i]) * engine::clamp(s / len, 0.0f, 1.0f);
        }
        // With points at x = 0, 10 and 30 and s = 15, this leaves 5 for the second segment, a
        // quarter of its 20, which gives x = 15.
        s -= len;
    }
    return line.back();
}

} // namespace game
