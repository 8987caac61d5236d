// A drivable vehicle: a Bullet body on four ray-cast wheels with throttle, brake, steering and handbrake,
// a motor that can be started and killed, and the current speed in km/h.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/data/DataFile.h"

#include <memory>

namespace kit {

// How a vehicle drives. The defaults are a mid-size car; the fire engine is heavier and slower.
// The vehicle's origin is the middle of its chassis box; the wheels hang below it.
struct VehicleTuning {
    float mass = 1400.0f;                     // kg
    engine::Vec3 body_size{2.0f, 1.4f, 4.4f}; // metres, box of the chassis collider
    float wheel_radius = 0.38f;
    float wheel_base = 2.6f;  // front to rear axle
    float track_width = 1.6f; // left to right wheel
    float suspension_rest = 0.35f;
    float suspension_stiffness = 30.0f;
    float engine_force = 5500.0f; // N at the wheels, full throttle
    float brake_force = 120.0f;   // per wheel at full brake: N s of braking impulse each 0.02 s step
    float max_speed_kmh = 150.0f;
    float reverse_speed_kmh = 30.0f;
    float max_steer_degrees = 32.0f;
    float steer_speed = 3.0f; // how fast the wheels follow the input (full input per second)
    float friction_slip = 2.2f;
    engine::Vec3 center_of_mass{0.0f, -0.5f, 0.0f}; // from the middle of the chassis box (the origin)

    // Height of the origin above flat ground when the vehicle stands at rest; place vehicles this high.
    float ride_height() const;

    // A tuning as the game's data writes it (data/scenes/vehicles.json): every field above, by its name.
    // Throws engine::data::DataError naming the file, line and field of a missing or wrong one.
    static VehicleTuning read(const engine::data::Node& n);
};

class VehicleController final : public engine::Behaviour {
  public:
    explicit VehicleController(VehicleTuning tuning = {});
    ~VehicleController() override;

    const VehicleTuning& tuning() const { return tuning_; }

    // Driver inputs, held until changed: throttle and steer -1..1 (negative throttle reverses), brake 0..1.
    void set_input(float throttle, float steer, float brake, bool handbrake = false);
    float throttle() const { return throttle_; }
    float steer() const { return steer_; }
    float brake() const { return brake_; }
    bool handbrake() const { return handbrake_; }

    void start_motor();
    void kill_motor(); // no drive force until started again; the vehicle coasts and brakes
    bool motor_running() const { return motor_; }

    // Speed along the ground in km/h, never negative.
    float speed_kmh() const;
    // Forward speed in km/h, negative when reversing.
    float forward_speed_kmh() const;
    float steer_angle_degrees() const { return steer_angle_; }
    // The furthest the front wheels turn at a speed (km/h): full lock while slow, less as the speed grows.
    float steer_reach(float kmh) const;
    float ride_height() const { return tuning_.ride_height(); }
    // Wheel contact points and spin, for drawing and smoke.
    int wheel_count() const;
    engine::Vec3 wheel_position(int i) const;
    bool wheel_on_ground(int i) const;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void fixed_update() override;
    void on_destroy() override;

    struct Impl;

  private:
    VehicleTuning tuning_;
    float throttle_ = 0.0f, steer_ = 0.0f, brake_ = 0.0f;
    bool handbrake_ = false;
    bool motor_ = true;
    float steer_position_ = 0.0f; // where the wheels stand, -1..1 of the reach
    float steer_angle_ = 0.0f;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
