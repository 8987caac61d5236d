// Rigidbody: the Bullet body behind a moving object, with forces, velocities and kinematic moves.
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/internal/PhysicsInternal.h"

#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {
// Holds a Bullet rigid body from construction on, so settings, velocities and forces work even
// outside a world. Velocities, forces and friction go straight to Bullet. Mass, kinematic,
// gravity, freeze, centre of mass and sleep settings are stored, then passed through changed(),
// which tells the world or leaves the body marked dirty. Pose moves are kept as targets and queued
// with the world. Enabling joins the scene's physics world; disabling or destruction leaves it.
constexpr float kMinMass = 0.001f;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

Rigidbody::Rigidbody(float mass) : mass_(mass) {
    // Negated so that NaN is caught too. Bullet treats mass 0 as an immovable body, hence the
    // small minimum.
    if (!(mass_ > 0.0f)) {
        log("rigidbody mass must be positive, got " + std::to_string(mass) + "; using " +
            std::to_string(kMinMass));
        mass_ = kMinMass;
    }
    body_ = std::make_unique<Body>();
    body_->owner = this;
    body_->compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, body_->compound.get(),
                                                  btVector3(1, 1, 1) * (0.1f * mass_));
    info.m_linearDamping = 0.0f; // the game's drag is applied after each step instead
    info.m_angularDamping = 0.0f;
    info.m_friction = friction_;
    body_->rb = std::make_unique<btRigidBody>(info);
    body_->rb->setUserIndex(kKindBody);
    body_->rb->setUserPointer(body_.get());
    body_->rb->setSleepingThresholds(0.1f, 0.1f);
}

Rigidbody::~Rigidbody() {
    // The world keeps raw pointers to this body, so it must let go before they dangle.
    if (body_ && body_->world) Access::world(*body_->world).remove_body(*this);
}

namespace {
void changed(Rigidbody& r, Rigidbody::Body& b) {
    if (b.world)
        Access::world(*b.world).body_changed(r);
    else
        b.shape_dirty = true;
}
} // namespace

void Rigidbody::set_mass(float m) {
    // Unlike the constructor, a bad value (NaN included) leaves the old mass in place.
    if (!(m > 0.0f)) {
        log("rigidbody mass must be positive, got " + std::to_string(m));
        return;
    }
    mass_ = m;
    changed(*this, *body_);
}

void Rigidbody::set_kinematic(bool k) {
    if (kinematic_ == k) return;
    kinematic_ = k;
    if (!k) { // a body let go starts at rest rather than with the velocity Bullet derived from its moves
        body_->rb->setLinearVelocity(btVector3(0, 0, 0));
        body_->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    changed(*this, *body_);
}

void Rigidbody::set_friction(float f) {
    if (!(f >= 0.0f)) {
        log("rigidbody friction must be 0 or more, got " + std::to_string(f));
        return;
    }
    friction_ = f;
    // Bullet reads friction from the body itself, so changed() is not needed.
    body_->rb->setFriction(f);
}

void Rigidbody::set_use_gravity(bool g) {
    if (use_gravity_ == g) return;
    use_gravity_ = g;
    changed(*this, *body_);
}

void Rigidbody::set_freeze_rotation(bool f) {
    if (freeze_rotation_ == f) return;
    freeze_rotation_ = f;
    if (f) {
        // Only the spin about y survives: (2, 3, 1) becomes (0, 3, 0).
        btVector3 w = body_->rb->getAngularVelocity();
        body_->rb->setAngularVelocity(btVector3(0, w.y(), 0));
    }
    changed(*this, *body_);
}

void Rigidbody::set_center_of_mass(const Vec3& local) {
    if (!finite(local)) {
        log("rigidbody centre of mass must be finite");
        return;
    }
    com_ = local;
    changed(*this, *body_);
}

void Rigidbody::set_can_sleep(bool s) {
    if (can_sleep_ == s) return;
    can_sleep_ = s;
    changed(*this, *body_);
}

bool Rigidbody::is_sleeping() const {
    return body_->rb->getActivationState() == ISLAND_SLEEPING;
}

Vec3 Rigidbody::velocity() const {
    return to_glm(body_->rb->getLinearVelocity());
}

void Rigidbody::set_velocity(const Vec3& v) {
    if (!finite(v)) {
        log("rigidbody velocity must be finite");
        return;
    }
    if (kinematic_) return; // a kinematic body's velocity follows its moves
    body_->rb->setLinearVelocity(to_bt(v));
    // Bullet does not wake a sleeping body when its velocity is set. Zero leaves it asleep.
    if (v != Vec3(0.0f)) body_->rb->activate(true);
}

Vec3 Rigidbody::angular_velocity() const {
    return to_glm(body_->rb->getAngularVelocity());
}

void Rigidbody::set_angular_velocity(const Vec3& w) {
    if (!finite(w)) {
        log("rigidbody angular velocity must be finite");
        return;
    }
    if (kinematic_) return;
    // The angular factor drops spin about axes the body may not turn on.
    body_->rb->setAngularVelocity(to_bt(w) * body_->rb->getAngularFactor());
    if (w != Vec3(0.0f)) body_->rb->activate(true);
}

void Rigidbody::add_force(const Vec3& f, ForceMode mode) {
    if (kinematic_ || !finite(f)) return;
    btRigidBody& rb = *body_->rb;
    btVector3 v = to_bt(f);
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(v);
        break;
    case ForceMode::Acceleration:
        // Bullet divides by mass again: mass 4 and acceleration 2 give force 8.
        rb.applyCentralForce(v * mass_);
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(v);
        break;
    case ForceMode::VelocityChange:
        // Takes effect at once and ignores mass, but still respects locked axes.
        rb.setLinearVelocity(rb.getLinearVelocity() + v * rb.getLinearFactor());
        break;
    }
    rb.activate(true);
}

void Rigidbody::add_force_at_position(const Vec3& f, const Vec3& world_point) {
    if (kinematic_ || !finite(f) || !finite(world_point)) return;
    btRigidBody& rb = *body_->rb;
    // Bullet wants the offset from the centre of mass. An upward force of 10 applied 2 m along +x
    // also gives a torque of 20 about z.
    rb.applyForce(to_bt(f), to_bt(world_point) - rb.getCenterOfMassPosition());
    rb.activate(true);
}

void Rigidbody::add_torque(const Vec3& t, ForceMode mode) {
    if (kinematic_ || !finite(t)) return;
    btRigidBody& rb = *body_->rb;
    btVector3 v = to_bt(t);
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(v);
        break;
    case ForceMode::Impulse:
        rb.applyTorqueImpulse(v);
        break;
    case ForceMode::VelocityChange:
        rb.setAngularVelocity(rb.getAngularVelocity() + v * rb.getAngularFactor());
        break;
    case ForceMode::Acceleration: {
        // Torque = world inertia x angular acceleration.
        const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
        // Inertia is diagonal only in the body's frame, so the vector is turned into it and back.
        // An inverse of 0.5 means inertia 2, so acceleration 3 needs torque 6; an inverse of 0
        // marks a locked axis and gives no torque.
        btVector3 inv = rb.getInvInertiaDiagLocal();
        btVector3 local = basis.transpose() * v;
        btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                          inv.z() > 0 ? 1 / inv.z() : 0);
        rb.applyTorque(basis * (local * inertia));
        break;
    }
    }
    rb.activate(true);
}

void Rigidbody::move_position(const Vec3& p) {
    if (!finite(p)) return;
    // A later call before the target is applied replaces it; rotation is kept separately.
    body_->target_position = p;
    if (body_->world) Access::world(*body_->world).queue_target(*body_);
}

void Rigidbody::move_rotation(const Quat& q) {
    // Rotations must be unit length; glm turns a zero quaternion into identity.
    body_->target_rotation = glm::normalize(q);
    if (body_->world) Access::world(*body_->world).queue_target(*body_);
}

void Rigidbody::wake_up() {
    body_->rb->activate(true);
}

void Rigidbody::on_enable() {
    Access::world(scene().system<PhysicsWorld>()).add_body(*this);
}

void Rigidbody::on_disable() {
    if (body_->world) Access::world(*body_->world).remove_body(*this);
}

} // namespace engine
