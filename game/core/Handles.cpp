// Switching weakly held objects.
#include "game/core/Handles.h"

#include "engine/core/GameObject.h"

namespace game {

// Both functions resolve the handle afresh on each call and keep no pointer, so an object
// destroyed in between is noticed.
void set_active(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.get()) g->set_active(on);
}

bool is_active(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* g = object.get();
    return g && g->active_self();
}

} // namespace game
