// The ray-cast vehicle on Bullet's btRaycastVehicle. Its suspension rays use the world's own exact ray test,
// skip triggers and the vehicle's own colliders, and run inside the step, so they read the world as it is.
#include "engine/physics/VehicleBody.h"

#include "engine/core/Transform.h"
#include "engine/physics/internal/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bullet's vehicle controller is joined here to the engine's world. Building a VehicleBody creates
// the controller around the chassis' Bullet body, and add_wheel fills it; attach then registers it
// as an action and gives the raycaster the same world, and detach undoes both together. On each
// update the controller casts its wheel rays through castRay and leaves suspension length, contact
// and spin in its wheel records, which the getters read back. The chassis and the world can both
// go away first, so each is checked for life before its pointer is used.
struct Raycaster final : btVehicleRaycaster {
    PhysicsWorld::Impl* world = nullptr;
    // Compared by address and never dereferenced, so it may outlast the chassis.
    const Rigidbody* own = nullptr;

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        if (!world) return nullptr;
        const Rigidbody* self = own;
        auto hit = world->ray(to_glm(from), to_glm(to), false,
                              [self](const Collider& c) { return c.attached_rigidbody() != self; });
        if (!hit) return nullptr;
        float len = (to - from).length();
        result.m_hitPointInWorld = to_bt(hit->point);
        result.m_hitNormalInWorld = to_bt(hit->normal);
        // Bullet wants a fraction of the ray, not a distance. A wheel with rest length 0.35 and
        // radius 0.4 casts 0.75 m; a hit at 0.5 m gives about 0.67, from which Bullet gets a
        // suspension length of 0.5 - 0.4 = 0.1 m. A ray of no length gives 0 rather than dividing
        // by zero.
        result.m_distFraction = len > 0.0f ? hit->distance / len : 0.0f;
        // Bullet only tests this for null to tell a hit from a miss.
        return hit->collider;
    }
};

// The vehicle action rests while its chassis is out of the world (object switched off) or gone, so no
// impulses pile up on a body that is not simulated.
struct Vehicle final : btRaycastVehicle {
    Vehicle(const btVehicleTuning& t, btRigidBody* body, btVehicleRaycaster* rc, Ref<Rigidbody> c)
        : btRaycastVehicle(t, body, rc), chassis(std::move(c)) {}
    Ref<Rigidbody> chassis;
    void updateAction(btCollisionWorld* world, btScalar dt) override {
        // The chassis test must come first: the Bullet body belongs to the chassis, and its
        // pointer dangles once that is gone.
        if (chassis && getRigidBody()->isInWorld()) btRaycastVehicle::updateAction(world, dt);
    }
};

} // namespace

struct VehicleBody::Impl {
    Raycaster raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    // Declared after the raycaster, to which it holds a raw pointer, so it is destroyed first.
    std::unique_ptr<Vehicle> vehicle;
    PhysicsWorld* world = nullptr; // where the vehicle action is registered
    // Watches the world's token; once it has expired, the world pointer must not be followed.
    std::weak_ptr<int> world_alive;

    bool registered() const { return world && !world_alive.expired(); }
    // Bullet checks wheel indices only by assertion, so callers test them here first.
    bool has(int i) const { return i >= 0 && i < vehicle->getNumWheels(); }
};

VehicleBody::VehicleBody(Rigidbody& chassis, const VehicleSuspension& s) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.raycaster.own = &chassis;
    m.tuning.m_suspensionStiffness = s.stiffness;
    m.tuning.m_suspensionCompression = s.compression;
    m.tuning.m_suspensionDamping = s.damping;
    // Bullet takes the travel in centimetres: 5 m becomes 500.
    m.tuning.m_maxSuspensionTravelCm = s.max_travel * 100.0f;
    m.tuning.m_frictionSlip = s.friction_slip;
    m.tuning.m_maxSuspensionForce = s.max_force;
    m.vehicle = std::make_unique<Vehicle>(m.tuning, Access::body(chassis).rb.get(), &m.raycaster,
                                          Ref<Rigidbody>(chassis));
    // Right, up and forward are the x, y and z axes.
    m.vehicle->setCoordinateSystem(0, 1, 2);
}

VehicleBody::~VehicleBody() {
    detach();
}

int VehicleBody::add_wheel(const VehicleWheel& w) {
    // The wheel copies its spring values from the tuning. The reference points into Bullet's wheel
    // array, which may move when another wheel is added, so it must not be kept.
    btWheelInfo& info = impl_->vehicle->addWheel(to_bt(w.connection), to_bt(w.direction), to_bt(w.axle),
                                                 w.rest_length, w.radius, impl_->tuning, w.front);
    info.m_rollInfluence = w.roll_influence;
    return impl_->vehicle->getNumWheels() - 1;
}

void VehicleBody::reset_suspension() {
    impl_->vehicle->resetSuspension();
}

void VehicleBody::attach(PhysicsWorld& w) {
    Impl& m = *impl_;
    // Attaching again to the same live world changes nothing, so the action is not registered
    // twice. A new world at a dead one's address still registers, since the old token has expired.
    if (m.registered() && m.world == &w) return;
    detach();
    PhysicsWorld::Impl& wi = Access::world(w);
    m.world = &w;
    m.world_alive = wi.token;
    m.raycaster.world = &wi;
    wi.add_action(m.vehicle.get());
}

void VehicleBody::detach() {
    Impl& m = *impl_;
    // Must run before the pointers are cleared. If the world is already gone there is nothing to
    // leave, and the links are just forgotten.
    if (m.registered()) Access::world(*m.world).remove_action(m.vehicle.get());
    m.world = nullptr;
    m.world_alive.reset();
    m.raycaster.world = nullptr;
}

bool VehicleBody::attached() const {
    return impl_->registered();
}

int VehicleBody::wheel_count() const {
    return impl_->vehicle->getNumWheels();
}

void VehicleBody::set_engine_force(int i, float newtons) {
    // Bullet stores the force in the wheel rather than adding it up, so it keeps acting until
    // another value is set.
    if (impl_->has(i)) impl_->vehicle->applyEngineForce(newtons, i);
}

void VehicleBody::set_brake(int i, float impulse) {
    if (impl_->has(i)) impl_->vehicle->setBrake(impulse, i);
}

void VehicleBody::set_steering(int i, float radians) {
    if (impl_->has(i)) impl_->vehicle->setSteeringValue(radians, i);
}

Vec3 VehicleBody::wheel_position(int i) const {
    const Vehicle& v = *impl_->vehicle;
    const Rigidbody* chassis = v.chassis.get();
    if (!chassis) return Vec3(0.0f);
    if (!impl_->has(i)) return chassis->transform().position();
    // From the chassis as it stands now; Bullet's own wheel update would also reset the contact flags.
    const btWheelInfo& w = v.getWheelInfo(i);
    // The suspension length is the one from the last update, applied to the current chassis pose.
    // With direction (0, -1, 0) and length 0.3, the centre lies 0.3 m below the connection point
    // in the chassis frame.
    btVector3 local =
        w.m_chassisConnectionPointCS + w.m_wheelDirectionCS * w.m_raycastInfo.m_suspensionLength;
    return to_glm(v.getRigidBody()->getCenterOfMassTransform() * local);
}

bool VehicleBody::wheel_on_ground(int i) const {
    return impl_->has(i) && impl_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

float VehicleBody::wheel_spin(int i) const {
    // The angle accumulates over updates and is not wrapped to one turn.
    return impl_->has(i) ? impl_->vehicle->getWheelInfo(i).m_rotation : 0.0f;
}

} // namespace engine
