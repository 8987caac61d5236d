// Constant spins, by frame time.
#include "game/camera/Rotate.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace game {

void Rotate::start() {
    // Overwrites any speed set before the start; a later change holds, so 2 gives 90 degrees a
    // second.
    speed = 1.0f;
}

void Rotate::update() {
    transform().rotate(engine::Vec3(0.0f, 0.0f, 45.0f) * speed * runtime().time().delta_time);
}

void rotate::late_update() {
    transform().rotate(axis * runtime().time().delta_time);
}

} // namespace game
