// The Bullet world of a scene: keeps Bullet in step with the objects, steps it, applies the game's drag and
// hands trigger events to behaviours once the step is over.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {

// Bullet's world with the game's drag slotted in after the solver and before positions move, so a held body
// moves with its damped velocity, and forces that balance (springs against gravity) cancel before damping.
struct DraggedWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::function<void(float)> before_integration;
    void integrateTransforms(btScalar dt) override {
        if (before_integration) before_integration(dt);
        btDiscreteDynamicsWorld::integrateTransforms(dt);
    }
};

// Trigger pairs stay out of the solver's pair cache: contact tests find them after the step.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        constexpr int triggers = kGroupTriggerStatic | kGroupTriggerBody;
        if ((a->m_collisionFilterGroup & triggers) || (b->m_collisionFilterGroup & triggers)) return false;
        return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
               (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    }
};

// Candidate objects whose bounds the ray crosses.
struct RayCandidates final : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*> objects;
    RayCandidates(const btVector3& from, const btVector3& to) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Exact ray tests for our shapes, in the shape's frame: the ray is p + d t for t in 0..1. A ray that starts
// inside a shape does not hit it. Bullet's general convex casts either miss surfaces within a margin of the
// start or, for large boxes, miss now and then; wheels and particles need neither.
constexpr float kOnSurface = 1e-6f;

bool ray_box(const btVector3& p, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
    float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(p[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - p[i]) / d[i], t2 = (h[i] - p[i]) / d[i];
        float face = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            face = 1.0f;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = face;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < -kOnSurface || tmin > 1.0f) return false;
    t = std::max(0.0f, tmin);
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

bool ray_sphere(const btVector3& p, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n) {
    btVector3 m = p - c;
    float a = d.length2(), b = m.dot(d), k = m.length2() - r * r;
    if (k < -kOnSurface || a < 1e-12f) return false; // starts inside, or goes nowhere
    if (b > 0.0f) return false;                      // outside and leaving
    float disc = b * b - a * k;
    if (disc < 0.0f) return false;
    float hit = (-b - std::sqrt(disc)) / a;
    if (hit > 1.0f) return false;
    t = std::max(0.0f, hit);
    n = (m + d * t) / r;
    return true;
}

bool ray_capsule(const btVector3& p, const btVector3& d, float r, float hh, float& t, btVector3& n) {
    btVector3 axis_point(0, std::clamp(p.y(), -hh, hh), 0);
    if ((p - axis_point).length2() < r * r - kOnSurface) return false; // starts inside
    float best = BT_LARGE_FLOAT;
    float a = d.x() * d.x() + d.z() * d.z();
    if (a > 1e-12f) {
        float b = p.x() * d.x() + p.z() * d.z(), k = p.x() * p.x() + p.z() * p.z() - r * r;
        float disc = b * b - a * k;
        if (disc >= 0.0f) {
            float hit = (-b - std::sqrt(disc)) / a;
            if (hit >= -kOnSurface && hit <= 1.0f && std::fabs(p.y() + d.y() * hit) <= hh) {
                best = std::max(0.0f, hit);
                btVector3 q = p + d * best;
                n = btVector3(q.x(), 0, q.z()) / r;
            }
        }
    }
    for (float end : {-hh, hh}) {
        float ts;
        btVector3 ns;
        if (ray_sphere(p, d, btVector3(0, end, 0), r, ts, ns) && ts < best) {
            best = ts;
            n = ns;
        }
    }
    if (best > 1.0f) return false;
    t = best;
    return true;
}

// The ray against one shape placed at `pose`; false for shapes we do not make.
bool ray_shape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
               const btVector3& to, float& t, btVector3& normal) {
    btTransform inv = pose.inverse();
    btVector3 p = inv * from;
    btVector3 d = inv.getBasis() * (to - from);
    btVector3 n;
    bool hit = false;
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        hit = ray_box(p, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), t, n);
        break;
    case SPHERE_SHAPE_PROXYTYPE:
        hit =
            ray_sphere(p, d, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), t, n);
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto& c = static_cast<const btCapsuleShape&>(shape);
        hit = ray_capsule(p, d, c.getRadius(), c.getHalfHeight(), t, n);
        break;
    }
    default:
        return false;
    }
    if (hit) normal = pose.getBasis() * n;
    return hit;
}

struct TriggerContacts final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* self;
    std::vector<ColliderRecord*> found;

    TriggerContacts(const PhysicsWorld::Impl& i, const btCollisionObject* s) : impl(i), self(s) {}

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool first_is_self = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = first_is_self ? w1 : w0;
        int index = first_is_self ? index1 : index0;
        auto* rec = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer());
        if (!rec) rec = impl.record_of(other->getCollisionObject(), index);
        if (rec && std::find(found.begin(), found.end(), rec) == found.end()) found.push_back(rec);
        return 0;
    }
};

struct AabbCollect final : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

btTransform body_frame(const Rigidbody& r) {
    const Transform& t = r.transform();
    Quat q = t.rotation();
    return btTransform(to_bt(q), to_bt(t.position() + q * r.center_of_mass()));
}

// Behaviours get contact calls also while disabled, as long as their object is active and not dying.
template <class F> void call_behaviours(GameObject& g, const char* what, F&& f) {
    if (g.is_pending_destroy() || !g.active_in_hierarchy()) return;
    Runtime& rt = g.scene().runtime();
    for (Behaviour* b : g.get_components<Behaviour>()) {
        if (b->is_pending_destroy()) continue;
        rt.guarded(what, [&] { f(*b); });
    }
}

} // namespace

// ---- helpers --------------------------------------------------------------------------------------------

namespace physics_detail {

Rigidbody* find_owner(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (Rigidbody* r : t->game_object().get_components<Rigidbody>())
            if (r->is_live()) return r;
    return nullptr;
}

btTransform world_pose(const Collider& c) {
    const Transform& t = c.transform();
    return btTransform(to_bt(t.rotation()), to_bt(t.transform_point(c.center())));
}

btCollisionShape& Access::shape_of(Collider& c) {
    Vec3 scale = c.transform().lossy_scale();
    if (!c.shape_ || c.shape_->scale != scale) {
        c.shape_ = c.make_shape();
        c.shape_->scale = scale;
    }
    return *c.shape_->shape;
}

} // namespace physics_detail

GameObject& RaycastHit::game_object() const {
    return collider->game_object();
}

// ---- the world ------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& w) : self(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto dragged =
        std::make_unique<DraggedWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dragged->before_integration = [this](float dt) { apply_drag(dt); };
    world = std::move(dragged);
    world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // Static objects never move by themselves: only active ones need their bounds refreshed each step.
    world->setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairFilter>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsWorld::Impl::~Impl() {
    actions.clear();
    for (Rigidbody::Body* b : bodies) {
        if (b->rb->isInWorld()) world->removeRigidBody(b->rb.get());
        while (b->compound->getNumChildShapes() > 0)
            b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
        b->colliders.clear();
        b->world = nullptr;
    }
    bodies.clear();
    for (auto& r : records) {
        if (r->object) world->removeCollisionObject(r->object.get());
        if (r->collider) {
            Access::set_record(*r->collider, nullptr);
            Access::drop_shape(*r->collider);
        }
    }
    records.clear();
}

void PhysicsWorld::Impl::add_collider(Collider& c) {
    if (Access::record(c)) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &c;
    rec->world = &self;
    rec->serial = next_serial++;
    Access::set_record(c, rec.get());
    records.push_back(std::move(rec));
    structure_dirty = true;
}

void PhysicsWorld::Impl::remove_collider(Collider& c) {
    ColliderRecord* rec = Access::record(c);
    if (!rec || rec->world != &self) return;
    unplace(*rec);
    std::uint64_t s = rec->serial;
    // A collider that stops being live leaves its overlaps quietly: no exit goes to either side.
    std::erase_if(pairs, [s](const auto& p) { return p.first.first == s || p.first.second == s; });
    Access::set_record(c, nullptr);
    std::erase_if(records, [rec](const auto& r) { return r.get() == rec; });
}

void PhysicsWorld::Impl::collider_changed(Collider& c) {
    ColliderRecord* rec = Access::record(c);
    if (!rec || rec->world != &self) return;
    unplace(*rec);
    structure_dirty = true;
}

void PhysicsWorld::Impl::add_body(Rigidbody& r) {
    Rigidbody::Body& b = Access::body(r);
    if (b.world == &self) return;
    b.world = &self;
    b.shape_dirty = true;
    b.version = ~std::uint64_t(0); // read the transform at the next sync
    bodies.push_back(&b);
    // Colliders below that were static (or on a farther body) now belong to this one.
    for (Collider* c : r.game_object().get_components_in_children<Collider>(true))
        if (ColliderRecord* rec = Access::record(*c);
            rec && rec->world == &self && rec->placed && rec->body != &r)
            unplace(*rec);
    structure_dirty = true;
}

void PhysicsWorld::Impl::remove_body(Rigidbody& r) {
    Rigidbody::Body& b = Access::body(r);
    if (b.world != &self) return;
    for (auto& rec : records)
        if (rec->body == &r) unplace(*rec);
    if (b.rb->isInWorld()) world->removeRigidBody(b.rb.get());
    std::erase(bodies, &b);
    b.world = nullptr;
    structure_dirty = true;
}

void PhysicsWorld::Impl::body_changed(Rigidbody& r) {
    Rigidbody::Body& b = Access::body(r);
    b.shape_dirty = true;
    if (b.world == &self) structure_dirty = true;
}

void PhysicsWorld::Impl::add_action(btActionInterface* a) {
    if (std::find(actions.begin(), actions.end(), a) == actions.end()) actions.push_back(a);
}

void PhysicsWorld::Impl::remove_action(btActionInterface* a) {
    std::erase(actions, a);
}

void PhysicsWorld::Impl::unplace(ColliderRecord& r) {
    if (!r.placed) return;
    if (r.in_compound && r.body) {
        Rigidbody::Body& b = Access::body(*r.body);
        // Take the child out now (its shape may be about to die); the compound is rebuilt at the next sync.
        for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i)
            if (b.compound->getChildShape(i)->getUserPointer() == &r) b.compound->removeChildShapeByIndex(i);
        std::erase(b.colliders, &r);
        b.shape_dirty = true;
        structure_dirty = true;
    }
    if (r.object) {
        world->removeCollisionObject(r.object.get());
        r.object.reset();
    }
    r.in_compound = false;
    r.body = nullptr;
    r.placed = false;
    structure_dirty = true;
}

void PhysicsWorld::Impl::place(ColliderRecord& r) {
    if (r.placed || !r.collider) return;
    Collider& c = *r.collider;
    if (!c.enabled() || !c.game_object().active_in_hierarchy()) return; // its on_disable is on the way
    btCollisionShape& shape = Access::shape_of(c);
    shape.setUserPointer(&r);
    r.scale = c.transform().lossy_scale();
    Rigidbody* owner = find_owner(c);
    if (owner && Access::body(*owner).world != &self) owner = nullptr;
    r.body = owner;
    if (owner && !c.is_trigger()) {
        Rigidbody::Body& b = Access::body(*owner);
        b.colliders.push_back(&r);
        b.shape_dirty = true;
        r.in_compound = true;
    } else {
        r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(&shape);
        r.object->setWorldTransform(world_pose(c));
        r.object->setUserPointer(&r);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        int group = kGroupStatic, mask = kGroupAll ^ (kGroupStatic | kGroupKinematic);
        if (c.is_trigger()) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            group = owner ? kGroupTriggerBody : kGroupTriggerStatic;
            mask = kGroupAll;
            r.object->setUserIndex(kKindTrigger);
        } else {
            r.object->setUserIndex(kKindStatic);
        }
        r.object->setCollisionFlags(flags);
        world->addCollisionObject(r.object.get(), group, mask);
        r.object->forceActivationState(ISLAND_SLEEPING); // its bounds change only when we move it
        r.version = c.transform().pose_version();
    }
    r.placed = true;
}

void PhysicsWorld::Impl::rebuild_body(Rigidbody::Body& b) {
    Rigidbody& r = *b.owner;
    btRigidBody& rb = *b.rb;
    if (rb.isInWorld()) world->removeRigidBody(&rb);
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);

    const Transform& bt = r.transform();
    const Quat qb = bt.rotation();
    const Quat inv = glm::inverse(qb);
    const Vec3 pb = bt.position();
    const std::uint64_t bv = bt.pose_version();
    for (ColliderRecord* rec : b.colliders) {
        Collider& c = *rec->collider;
        btCollisionShape& shape = Access::shape_of(c);
        shape.setUserPointer(rec);
        rec->scale = c.transform().lossy_scale();
        const Transform& ct = c.transform();
        Vec3 local_pos = inv * (ct.transform_point(c.center()) - pb) - r.center_of_mass();
        Quat local_rot = inv * ct.rotation();
        compound.addChildShape(btTransform(to_bt(local_rot), to_bt(local_pos)), &shape);
        rec->version = ct.pose_version() - bv;
    }
    compound.recalculateLocalAabb();

    if (r.is_kinematic()) {
        // Mass 0 marks a Bullet body static; a kinematic one must stay in the moving list to push things.
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        float mass = r.mass();
        if (compound.getNumChildShapes() > 0)
            compound.calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * mass); // a point mass still needs to turn sensibly
        rb.setMassProps(mass, inertia);
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(r.can_sleep() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        rb.setDeactivationTime(0);
    }
    int rflags = rb.getFlags();
    if (r.use_gravity() && !r.is_kinematic()) {
        rb.setFlags(rflags & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(world->getGravity());
    } else {
        rb.setFlags(rflags | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    rb.setAngularFactor(r.freeze_rotation() ? btVector3(0, 1, 0) : btVector3(1, 1, 1));
    rb.updateInertiaTensor();
    // The transform holds the body's last pose (written after every step) or where the game put it.
    btTransform t = body_frame(r);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    b.version = bt.pose_version();
    if (r.is_kinematic())
        world->addRigidBody(&rb, kGroupKinematic, kGroupAll ^ (kGroupStatic | kGroupKinematic));
    else
        world->addRigidBody(&rb, kGroupBody, kGroupAll);
    // addRigidBody hands world gravity to every body that does not opt out; ours may.
    if (!r.use_gravity() || r.is_kinematic()) rb.setGravity(btVector3(0, 0, 0));
    b.shape_dirty = false;
}

void PhysicsWorld::Impl::sync_structure() {
    if (!structure_dirty) return;
    structure_dirty = false;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!records[i]->placed) place(*records[i]);
    for (Rigidbody::Body* b : bodies)
        if (b->shape_dirty || !b->rb->isInWorld()) rebuild_body(*b);
}

void PhysicsWorld::Impl::teleport(Rigidbody::Body& b) {
    btTransform t = body_frame(*b.owner);
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    b.rb->activate(true);
    if (b.rb->isInWorld()) world->updateSingleAabb(b.rb.get());
    b.version = b.owner->transform().pose_version();
}

void PhysicsWorld::Impl::sync_poses() {
    sync_body_poses();
    sync_collider_poses();
}

void PhysicsWorld::Impl::sync_body_poses() {
    for (Rigidbody::Body* bp : bodies) {
        Rigidbody::Body& b = *bp;
        Rigidbody& r = *b.owner;
        Transform& t = r.transform();
        if (b.target_position || b.target_rotation) {
            // A requested move: kinematic bodies sweep there (pushing what is in the way), dynamic ones jump.
            Vec3 p = b.target_position.value_or(t.position());
            Quat q = b.target_rotation.value_or(t.rotation());
            b.target_position.reset();
            b.target_rotation.reset();
            btTransform target(to_bt(q), to_bt(p + q * r.center_of_mass()));
            if (r.is_kinematic()) {
                b.rb->setWorldTransform(target);
                b.kinematic_moved = true;
            } else {
                t.set_position_and_rotation(p, q);
                teleport(b);
            }
            continue;
        }
        std::uint64_t v = t.pose_version();
        if (v == b.version) continue;
        if (r.is_kinematic()) {
            // Small moves of a kinematic body sweep (so it pushes); a long jump is a teleport.
            btTransform target = body_frame(r);
            const btTransform& now = b.rb->getWorldTransform();
            float jump = (target.getOrigin() - now.getOrigin()).length();
            float turn = std::fabs(target.getRotation().angleShortestPath(now.getRotation()));
            b.rb->setWorldTransform(target);
            if (jump > 5.0f || turn > 0.8f) b.rb->setInterpolationWorldTransform(target);
            b.version = v;
        } else {
            teleport(b);
        }
    }
}

void PhysicsWorld::Impl::sync_collider_poses() {
    for (std::size_t i = 0; i < records.size(); ++i) {
        ColliderRecord& rec = *records[i];
        if (!rec.placed) continue;
        Collider& c = *rec.collider;
        const Transform& ct = c.transform();
        if (rec.in_compound) {
            std::uint64_t rel = ct.pose_version() - rec.body->transform().pose_version();
            if (rel != rec.version) unplace(rec); // re-placed (and the body rebuilt) below
            continue;
        }
        std::uint64_t v = ct.pose_version();
        if (v == rec.version) continue;
        if (find_owner(c) != rec.body || ct.lossy_scale() != rec.scale) {
            unplace(rec);
            continue;
        }
        rec.object->setWorldTransform(world_pose(c));
        world->updateSingleAabb(rec.object.get());
        rec.version = v;
    }
    sync_structure();
}

void PhysicsWorld::Impl::sync() {
    sync_structure();
    sync_poses();
}

void PhysicsWorld::Impl::sync_for_query() {
    sync_structure();
    // Walking every collider's parents costs tens of microseconds in a city, too much for each of the many
    // queries of a step. Inside a frame, colliders are rechecked once per step (bodies every time, so a
    // teleport shows at once); outside frames (building, tools, tests) every query sees the latest poses.
    const Runtime& rt = self.scene().runtime();
    const std::uint64_t frame = rt.time().frame_count;
    if (!rt.in_frame() || frame != synced_frame || steps != synced_steps) {
        sync_poses();
        synced_frame = frame;
        synced_steps = steps;
    } else {
        sync_body_poses();
        sync_structure();
    }
}

void PhysicsWorld::Impl::apply_drag(float dt) {
    // The game's drag: velocity x 1 / (1 + drag x step) every step (Bullet's own damping stays 0).
    for (Rigidbody::Body* b : bodies) {
        const Rigidbody& r = *b->owner;
        btRigidBody& rb = *b->rb;
        if (r.is_kinematic() || !rb.isInWorld() || !rb.isActive()) continue;
        if (r.drag() > 0.0f) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + r.drag() * dt)));
        if (r.angular_drag() > 0.0f)
            rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + r.angular_drag() * dt)));
    }
}

void PhysicsWorld::Impl::write_back(Rigidbody::Body& b) {
    Rigidbody& r = *b.owner;
    const btTransform& w = b.rb->getWorldTransform();
    Quat q = glm::normalize(to_glm(w.getRotation()));
    Vec3 p = to_glm(w.getOrigin()) - q * r.center_of_mass();
    r.transform().set_position_and_rotation(p, q);
    b.version = r.transform().pose_version();
}

ColliderRecord* PhysicsWorld::Impl::record_of(const btCollisionObject* o, int child_index) const {
    if (!o) return nullptr;
    switch (o->getUserIndex()) {
    case kKindStatic:
    case kKindTrigger:
        return static_cast<ColliderRecord*>(o->getUserPointer());
    case kKindBody: {
        auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
        if (child_index < 0 || child_index >= compound->getNumChildShapes()) return nullptr;
        return static_cast<ColliderRecord*>(compound->getChildShape(child_index)->getUserPointer());
    }
    default:
        return nullptr;
    }
}

std::optional<RaycastHit> PhysicsWorld::Impl::ray(const Vec3& from, const Vec3& to, bool hit_triggers,
                                                  const Filter& accept) const {
    const btVector3 a = to_bt(from), b = to_bt(to);
    if ((b - a).length2() < 1e-16f) return std::nullopt;
    RayCandidates cand(a, b);
    world->getBroadphase()->rayTest(a, b, cand);
    ColliderRecord* best = nullptr;
    float best_t = 2.0f;
    btVector3 best_n(0, 0, 0);
    auto consider = [&](ColliderRecord* rec, const btCollisionShape& shape, const btTransform& pose) {
        if (!rec || !rec->collider) return;
        if (!hit_triggers && rec->collider->is_trigger()) return;
        float t;
        btVector3 n;
        if (!ray_shape(shape, pose, a, b, t, n) || t >= best_t) return;
        if (accept && !accept(*rec->collider)) return;
        best = rec;
        best_t = t;
        best_n = n;
    };
    for (const btCollisionObject* o : cand.objects) {
        int kind = o->getUserIndex();
        if (kind == kKindStatic || (kind == kKindTrigger && hit_triggers)) {
            consider(static_cast<ColliderRecord*>(o->getUserPointer()), *o->getCollisionShape(),
                     o->getWorldTransform());
        } else if (kind == kKindBody) {
            auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                consider(static_cast<ColliderRecord*>(compound->getChildShape(i)->getUserPointer()),
                         *compound->getChildShape(i),
                         o->getWorldTransform() * compound->getChildTransform(i));
        }
    }
    if (!best) return std::nullopt;
    RaycastHit hit;
    hit.collider = best->collider;
    hit.point = from + (to - from) * best_t;
    Vec3 n = to_glm(best_n);
    float len = glm::length(n);
    hit.normal = len > 1e-6f ? n / len : Vec3(0.0f);
    hit.distance = glm::length(to - from) * best_t;
    return hit;
}

void PhysicsWorld::Impl::gather_trigger_events() {
    // Triggers that ride on bodies moved with the step.
    for (auto& rp : records) {
        ColliderRecord& rec = *rp;
        if (!rec.placed || !rec.object || !rec.body) continue;
        std::uint64_t v = rec.collider->transform().pose_version();
        if (v == rec.version) continue;
        rec.object->setWorldTransform(world_pose(*rec.collider));
        world->updateSingleAabb(rec.object.get());
        rec.version = v;
    }
    world->updateAabbs(); // bodies moved by the step

    std::map<std::pair<std::uint64_t, std::uint64_t>, Pair> current;
    for (auto& rp : records) {
        ColliderRecord& rec = *rp;
        if (!rec.placed || !rec.object || !rec.collider->is_trigger()) continue;
        TriggerContacts cb(*this, rec.object.get());
        if (rec.body) {
            cb.m_collisionFilterGroup = kGroupTriggerBody;
            cb.m_collisionFilterMask = kGroupAll;
        } else {
            // Two things that never move cannot start touching: static triggers look for bodies only.
            cb.m_collisionFilterGroup = kGroupTriggerStatic;
            cb.m_collisionFilterMask = kGroupBody | kGroupKinematic | kGroupTriggerBody;
        }
        world->contactTest(rec.object.get(), cb);
        for (ColliderRecord* other : cb.found) {
            if (other == &rec || !other->placed) continue;
            if (rec.body && other->body == rec.body) continue; // a body's own parts
            if (!rec.body && !other->body) continue;
            std::pair<std::uint64_t, std::uint64_t> key(std::min(rec.serial, other->serial),
                                                        std::max(rec.serial, other->serial));
            if (current.count(key)) continue;
            ColliderRecord* a = rec.serial < other->serial ? &rec : other;
            ColliderRecord* b = a == &rec ? other : &rec;
            current.emplace(key, Pair{Ref<Collider>(a->collider), Ref<Collider>(b->collider)});
        }
    }

    enum Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Ref<Collider> self, other;
    };
    std::vector<Event> events;
    for (auto& [key, pair] : current) {
        Kind k = pairs.count(key) ? Stay : Enter;
        events.push_back({k, pair.a, pair.b});
        events.push_back({k, pair.b, pair.a});
    }
    for (auto& [key, pair] : pairs)
        if (!current.count(key)) {
            events.push_back({Exit, pair.a, pair.b});
            events.push_back({Exit, pair.b, pair.a});
        }
    pairs = std::move(current);

    // Hand out after the step; handlers may switch objects off, move them or make new colliders.
    for (const Event& e : events) {
        Collider* self_c = e.self.get();
        Collider* other_c = e.other.get();
        if (!self_c || !other_c) continue;
        Ref<GameObject> body_object;
        if (Rigidbody* r = find_owner(*self_c); r && &r->game_object() != &self_c->game_object())
            body_object = Ref<GameObject>(&r->game_object());
        auto send = [&](GameObject& g) {
            switch (e.kind) {
            case Enter:
                call_behaviours(g, "on_trigger_enter", [&](Behaviour& b) { b.on_trigger_enter(*other_c); });
                break;
            case Stay:
                call_behaviours(g, "on_trigger_stay", [&](Behaviour& b) { b.on_trigger_stay(*other_c); });
                break;
            case Exit:
                call_behaviours(g, "on_trigger_exit", [&](Behaviour& b) { b.on_trigger_exit(*other_c); });
                break;
            }
        };
        send(self_c->game_object());
        if (GameObject* g = body_object.get(); g && e.other.get()) send(*g);
    }
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), impl_(std::make_unique<Impl>(*this)) {
    // Particles ray-cast into this world; making both together keeps the system list steady mid-step.
    scene.system<ParticleWorld>();
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixed_step(float dt) {
    Impl& m = *impl_;
    m.sync();
    if (dt <= 0.0f) return;
    // Actions (vehicle suspensions) push before the step, together with gravity, so that the game's drag
    // after the step damps their sum: a held vehicle stays on its springs instead of sinking.
    for (btActionInterface* a : std::vector(m.actions))
        a->updateAction(m.world.get(), dt);
    m.world->stepSimulation(dt, 0);
    ++m.steps;
    m.synced_frame = scene_->runtime().time().frame_count;
    m.synced_steps = m.steps;
    for (Rigidbody::Body* bp : m.bodies) {
        Rigidbody::Body& b = *bp;
        Rigidbody& r = *b.owner;
        if (r.is_kinematic()) {
            if (b.kinematic_moved) {
                b.kinematic_moved = false;
                m.write_back(b);
            }
            continue;
        }
        if (!b.rb->isInWorld() || !b.rb->isActive()) continue;
        m.write_back(b);
    }
    m.gather_trigger_events();
}

Vec3 PhysicsWorld::gravity() const {
    return to_glm(impl_->world->getGravity());
}

void PhysicsWorld::set_gravity(const Vec3& g) {
    impl_->world->setGravity(to_bt(g));
    for (Rigidbody::Body* b : impl_->bodies)
        if (b->owner->use_gravity() && !b->owner->is_kinematic()) {
            b->rb->setGravity(to_bt(g));
            b->rb->activate(true);
        }
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                                bool hit_triggers, const Collider* ignore) const {
    float len = glm::length(direction);
    if (!(len > 1e-8f) || !(max_distance > 0.0f) || !std::isfinite(max_distance)) return std::nullopt;
    impl_->sync_for_query();
    Vec3 to = origin + direction / len * max_distance;
    Impl::Filter accept;
    if (ignore) accept = [ignore](const Collider& c) { return &c != ignore; };
    return impl_->ray(origin, to, hit_triggers, accept);
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(const Vec3& centre, float radius,
                                                    bool hit_triggers) const {
    std::vector<Collider*> out;
    if (!(radius >= 0.0f)) return out;
    impl_->sync_for_query();
    AabbCollect cb;
    btVector3 r(radius, radius, radius);
    impl_->world->getBroadphase()->aabbTest(to_bt(centre) - r, to_bt(centre) + r, cb);
    auto touches = [&](const btCollisionShape& s, const btTransform& t) {
        btVector3 lo, hi;
        s.getAabb(t, lo, hi);
        Vec3 nearest = glm::clamp(centre, to_glm(lo), to_glm(hi));
        return glm::length(nearest - centre) <= radius;
    };
    auto take = [&](ColliderRecord* rec) {
        if (!rec || !rec->collider) return;
        if (!hit_triggers && rec->collider->is_trigger()) return;
        if (std::find(out.begin(), out.end(), rec->collider) == out.end()) out.push_back(rec->collider);
    };
    for (const btCollisionObject* o : cb.objects) {
        int kind = o->getUserIndex();
        if (kind == kKindStatic || kind == kKindTrigger) {
            if (touches(*o->getCollisionShape(), o->getWorldTransform()))
                take(static_cast<ColliderRecord*>(o->getUserPointer()));
        } else if (kind == kKindBody) {
            auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                if (touches(*compound->getChildShape(i),
                            o->getWorldTransform() * compound->getChildTransform(i)))
                    take(static_cast<ColliderRecord*>(compound->getChildShape(i)->getUserPointer()));
        }
    }
    return out;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return *impl_->world;
}

} // namespace engine
