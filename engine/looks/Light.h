// A light source as data for the renderer: sun, lamp or spot, with colour, intensity and reach.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light final : public Component {
  public:
    enum class Type { Directional, Point, Spot };

    Light() = default;
    explicit Light(Type t, Color c = Color::white(), float i = 1.0f) : type(t), color(c), intensity(i) {}

    Type type = Type::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      // metres, for point and spot lights
    float spot_angle = 30.0f; // degrees, full cone angle of a spot light
};

} // namespace engine
