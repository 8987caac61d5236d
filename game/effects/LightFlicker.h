// A light whose intensity flickers below its own level: each frame a fresh draw of Perlin noise picks it
// between (base - depth) and base. Fire glows and a broken street lamp.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace engine {
class Light;
}

namespace game {

class LightFlicker : public engine::Behaviour {
  public:
    bool flicker = true;
    float flickerIntensity = 0.5f; // depth, in light-intensity units
    float baseIntensity = 0.0f;    // the light's intensity when this was created
    engine::Ref<engine::Light> lightComp;

    void awake() override;
    void update() override;

  private:
    // A flicker is only a look: it draws from a source of its own, so the game's seeded draws (calls, jobs,
    // traffic) stay the same with or without flickering lights.
    engine::Random random_{0x5eed};
};

} // namespace game
