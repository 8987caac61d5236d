// A glow drawn around a bright light (siren lamps): switched on and off through the component's enabled flag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class LensFlare final : public Component {
  public:
    LensFlare() = default;
    explicit LensFlare(Color c, float b = 1.0f) : brightness(b), color(c) {}

    float brightness = 1.0f;
    Color color = Color::white();
    // Seconds the glow takes to come up when switched on and to die away when switched off; 0 switches it
    // at once. The renderer eases it over game time, so a paused game holds it.
    float fade_seconds = 0.0f;
};

} // namespace engine
