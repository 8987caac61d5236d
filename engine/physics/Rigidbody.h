// A moving body. Its pose is read from the transform when the game teleports it and written back after
// each step. Linear drag has the game's meaning: velocity x 1 / (1 + drag x step) every step, so 250
// holds a vehicle, 0 releases it and 0.05 barely slows it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

namespace physics_detail {
struct Access;
}

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody final : public Component {
  public:
    explicit Rigidbody(float mass = 1.0f);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float m);
    float drag() const { return drag_; }
    void set_drag(float d) { drag_ = d < 0.0f ? 0.0f : d; }
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float d) { angular_drag_ = d < 0.0f ? 0.0f : d; }
    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool k);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool g);
    // How much it grips what it touches, from 0 (slides along it) up; the grip of a contact is the two
    // bodies' values multiplied. Negative or not a number: logged and ignored.
    float friction() const { return friction_; }
    void set_friction(float f);
    // Keeps the body upright (no rotation about x and z); walkers use it.
    void set_freeze_rotation(bool f);
    bool freeze_rotation() const { return freeze_rotation_; }
    // In the object's frame (unscaled), from the object's origin.
    void set_center_of_mass(const Vec3& local);
    const Vec3& center_of_mass() const { return com_; }
    // A body at rest falls asleep (stops being simulated) unless this is off; vehicles keep it off.
    void set_can_sleep(bool s);
    bool can_sleep() const { return can_sleep_; }
    bool is_sleeping() const;

    Vec3 velocity() const;
    void set_velocity(const Vec3& v); // ignored for kinematic bodies, whose velocity follows their moves
    Vec3 angular_velocity() const;    // radians per second
    void set_angular_velocity(const Vec3& w);
    void add_force(const Vec3& f, ForceMode mode = ForceMode::Force);
    void add_force_at_position(const Vec3& f, const Vec3& world_point);
    void add_torque(const Vec3& t, ForceMode mode = ForceMode::Force);
    // Kinematic bodies move to a pose by the next step, pushing dynamic bodies on the way; a dynamic body
    // jumps there. A kinematic body whose transform the game sets also sweeps there, unless the jump is
    // longer than 5 m or turns more than 45 degrees: then it is a teleport.
    void move_position(const Vec3& p);
    void move_rotation(const Quat& q);
    void wake_up();

    void on_enable() override;
    void on_disable() override;

    struct Body;

  private:
    friend class PhysicsWorld;
    friend class Collider;
    friend struct physics_detail::Access;
    float mass_;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    bool kinematic_ = false;
    bool use_gravity_ = true;
    bool freeze_rotation_ = false;
    bool can_sleep_ = true;
    float friction_ = 0.6f;
    Vec3 com_{0.0f};
    std::unique_ptr<Body> body_;
};

} // namespace engine
