// A ray-cast vehicle: a rigidbody chassis carried by one suspension ray per wheel. The kit configures the
// wheels and springs and drives it with engine, brake and steering values; it reads back wheel contact,
// position and spin. The vehicle pushes before each physics step, together with gravity.
#pragma once

#include "engine/core/Math.h"

#include <memory>

namespace engine {

class PhysicsWorld;
class Rigidbody;

// The springs under every wheel. Rates are per unit of chassis mass.
struct VehicleSuspension {
    float stiffness = 5.88f;
    float compression = 0.83f; // damping while the spring shortens
    float damping = 0.88f;     // damping while it lengthens
    float max_travel = 5.0f;   // metres the wheel may move from its rest length
    float friction_slip = 10.5f;
    float max_force = 6000.0f; // N per wheel
};

// One wheel, in the chassis frame measured from the chassis' centre of mass.
struct VehicleWheel {
    Vec3 connection{0.0f};             // top of the suspension
    Vec3 direction{0.0f, -1.0f, 0.0f}; // the way the suspension extends
    Vec3 axle{-1.0f, 0.0f, 0.0f};
    float rest_length = 0.35f;
    float radius = 0.4f;
    bool front = false;
    float roll_influence = 0.1f; // side forces act this high up the body (0 at its base, 1 at its centre)
};

class VehicleBody {
  public:
    // The chassis must already be on its object; the vehicle holds it weakly and rests while it is gone.
    VehicleBody(Rigidbody& chassis, const VehicleSuspension& suspension);
    ~VehicleBody();
    VehicleBody(const VehicleBody&) = delete;
    VehicleBody& operator=(const VehicleBody&) = delete;

    // Adds a wheel and returns its index (0, 1, ... in order).
    int add_wheel(const VehicleWheel& wheel);
    // Puts every wheel at its rest length.
    void reset_suspension();

    // Joins the world's steps (again after detach); a vehicle outlives the world safely.
    void attach(PhysicsWorld& world);
    void detach();
    bool attached() const;

    // Wheel controls. Indices out of range do nothing.
    int wheel_count() const;
    void set_engine_force(int wheel, float newtons);
    void set_brake(int wheel, float impulse); // N s of braking impulse per step
    void set_steering(int wheel, float radians);

    // Wheel centre in the world, from the chassis as it stands now (the chassis position when out of range).
    Vec3 wheel_position(int wheel) const;
    bool wheel_on_ground(int wheel) const;
    float wheel_spin(int wheel) const; // radians the wheel has turned about its axle

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
