// Moving the sky with its camera.
#include "game/effects/SkyAnchor.h"

#include "engine/core/GameObject.h"
#include "game/effects/RealSky.h"

namespace game {

void SkyAnchor::late_update() {
    RealSky* rs = sky.get();
    engine::GameObject* cam = rs ? rs->mainCamera.get() : nullptr;
    if (!cam) return;
    const engine::Vec3 eye = cam->transform().position();
    transform().set_position(eye);
    // Placed after the sky has moved, because a child is carried along with its parent. Going back
    // along the sun's forward leads towards the sun.
    if (engine::Transform* glow = sun_glow.get())
        if (engine::Transform* s = sun.get()) glow->set_position(eye - s->forward() * sun_distance);
}

} // namespace game
