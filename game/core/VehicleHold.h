// Holding and releasing a vehicle: the linear drag of the physics body on the vehicle's object (250 holds it
// while a panel is up, 0 releases it).
#pragma once

namespace engine {
class Rigidbody;
class Transform;
} // namespace engine

namespace game {

class VehicleHold {
  public:
    // The body on the vehicle's object, or null for a missing vehicle or one without a body.
    static engine::Rigidbody* body(const engine::Transform* vehicle);
    static void set_drag(const engine::Transform* vehicle, float drag);
    // Adds to the current drag (the water hazard slows a vehicle this way).
    static void add_drag(const engine::Transform* vehicle, float extra);
    // The current drag, 0 when there is no body.
    static float drag(const engine::Transform* vehicle);
};

} // namespace game
