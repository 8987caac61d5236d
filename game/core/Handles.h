// Switching objects the game holds by weak handle: a handle whose object is gone (or was never set by the
// level) does nothing and reads as inactive.
#pragma once

#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {

void set_active(const engine::Ref<engine::GameObject>& object, bool on);
// The object's own switch (active_self); false for an empty handle.
bool is_active(const engine::Ref<engine::GameObject>& object);

} // namespace game
