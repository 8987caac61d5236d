// A half-line in world space: where a screen tap points into the scene.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
    Vec3 point_at(float distance) const { return origin + direction * distance; }
};

} // namespace engine
