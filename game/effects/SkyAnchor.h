// Keeps the sky's backdrop around the camera the sky follows (RealSky turns it, this moves it), and its sun
// glow towards the sun, so the clouds stay far off and the glow sits where the sun lights the city from.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace game {

class RealSky;

class SkyAnchor : public engine::Behaviour {
  public:
    engine::Ref<RealSky> sky;                // on the same object
    engine::Ref<engine::Transform> sun;      // the sun light: it shines along its forward
    engine::Ref<engine::Transform> sun_glow; // a child of the sky
    float sun_distance = 500.0f;             // metres

    void late_update() override;
};

} // namespace game
