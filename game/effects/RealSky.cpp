// The sky's camera follow.
#include "game/effects/RealSky.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace game {

namespace {
// An empty reference counts as inactive, as does an object switched off through a parent.
bool active(const engine::Ref<engine::GameObject>& g) {
    engine::GameObject* o = g.get();
    return o && o->active_in_hierarchy();
}
} // namespace

void RealSky::start() {
    mainCamera = runtime().find_with_tag("MainCamera");
}

void RealSky::update() {
    if (engine::GameObject* cam = mainCamera.get(); !cam || cam->is_pending_destroy())
        mainCamera = runtime().find_with_tag("MainCamera");
    else
        transform().set_rotation(cam->transform().rotation());
    // The walking camera wins when both are off; with both active neither branch runs and the
    // camera already held stays.
    if (!active(Drovik_CamerObjParent))
        mainCamera = FPSCamera;
    else if (!active(playerFPS))
        mainCamera = Drovik_camera;
}

} // namespace game
