// Switching the menu between the showroom's camera and the district preview's.
#include "game/camera/DistrictPreview.h"

#include "engine/looks/Camera.h"

#include <algorithm>

namespace game {

void DistrictPreview::update() {
    engine::GameObject* list = levelList.get();
    engine::Camera* cam = previewCamera.get();
    if (!cam) return;
    const bool on = list && list->active_in_hierarchy();
    if (on != on_) {
        on_ = on;
        cam->game_object().set_active(on);
        if (engine::Camera* showroom = showroomCamera.get()) showroom->set_enabled(!on);
        shown_ = -1;
    }
    if (!on || viewpoints.empty()) return;
    const int n = static_cast<int>(viewpoints.size());
    const int pick = std::clamp(chosen ? chosen() : 0, 0, n - 1);
    if (pick == shown_) return;
    shown_ = pick;
    // The camera keeps the heading the finger gave it; only its place changes.
    if (engine::Transform* at = viewpoints[std::size_t(pick)].get())
        cam->transform().set_position(at->position());
}

} // namespace game
