// A delayed switch-on.
#include "game/ads/ActivateLater.h"

#include "engine/core/GameObject.h"

namespace game {

// Waits the set delay after start, then activates the target if it still exists.
void ActivateLater::start() {
    invoke(&ActivateLater::Activate, delay);
}

void ActivateLater::Activate() {
    if (engine::GameObject* g = target.get()) g->set_active(true);
}

} // namespace game
