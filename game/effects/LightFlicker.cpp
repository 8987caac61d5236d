// The flickering light.
#include "game/effects/LightFlicker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/looks/Light.h"

namespace game {

void LightFlicker::awake() {
    lightComp = game_object().get_component<engine::Light>();
    if (engine::Light* l = lightComp.get()) baseIntensity = l->intensity;
}

void LightFlicker::update() {
    if (!flicker) return;
    engine::Light* l = lightComp.get();
    if (!l) return;
    // A new x every frame, so one frame's value says nothing of the next.
    const float x = random_.range_float(0.0f, 1000.0f);
    const float n = engine::perlin_noise(x, static_cast<float>(runtime().time().time));
    l->intensity = engine::lerp(baseIntensity - flickerIntensity, baseIntensity, n);
}

} // namespace game
