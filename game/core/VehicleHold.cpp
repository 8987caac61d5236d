// Drag on the vehicle's body.
#include "game/core/VehicleHold.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace game {

// Looks the body up again on each call and reads or changes its drag, so nothing is stored here.
engine::Rigidbody* VehicleHold::body(const engine::Transform* vehicle) {
    return vehicle ? vehicle->game_object().get_component<engine::Rigidbody>() : nullptr;
}

void VehicleHold::set_drag(const engine::Transform* vehicle, float drag) {
    if (auto* rb = body(vehicle)) rb->set_drag(drag);
}

// Calls add up until set_drag replaces the value: adding 2 twice to a drag of 0 leaves 4.
void VehicleHold::add_drag(const engine::Transform* vehicle, float extra) {
    if (auto* rb = body(vehicle)) rb->set_drag(rb->drag() + extra);
}

float VehicleHold::drag(const engine::Transform* vehicle) {
    auto* rb = body(vehicle);
    return rb ? rb->drag() : 0.0f;
}

} // namespace game
