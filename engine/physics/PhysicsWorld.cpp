// The Bullet world of a scene: keeps Bullet in step with the objects, places colliders and bodies, steps the
// world and applies the game's drag. Queries live in PhysicsQueries.cpp, trigger events in PhysicsEvents.cpp.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/internal/PhysicsInternal.h"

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

// Kinematic bodies (the traffic) move a little every step and meet only the few dynamic bodies: their
// broadphase bounds reach ahead of them, so they are re-sorted into the tree (and checked for new pairs)
// every few steps instead of every step.
struct Broadphase final : btDbvtBroadphase {
    void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi,
                 btDispatcher* d) override {
        const bool kinematic = proxy->m_collisionFilterGroup == kGroupKinematic;
        const btScalar own = m_prediction;
        if (kinematic) m_prediction = kKinematicPrediction;
        btDbvtBroadphase::setAabb(proxy, lo, hi, d);
        m_prediction = own;
    }
    // Of the half size, along each axis the body moves in.
    static constexpr btScalar kKinematicPrediction = 1.0f;
};

btTransform body_frame(const Rigidbody& r) {
    const Transform& t = r.transform();
    Quat q = t.rotation();
    return btTransform(to_bt(q), to_bt(t.position() + q * r.center_of_mass()));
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

// ---- the world ------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& w) : self(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<Broadphase>();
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
    rec->transform = &c.transform();
    c.transform().watch();
    rec->world = &self;
    rec->serial = next_serial++;
    Access::set_record(c, rec.get());
    records.push_back(std::move(rec));
    structure_dirty = true;
    walks_dirty = true;
}

void PhysicsWorld::Impl::refresh_walks() {
    if (!walks_dirty) return;
    walks_dirty = false;
    pose_walk.clear();
    trigger_walk.clear();
    for (const auto& rp : records) {
        ColliderRecord& r = *rp;
        if (!(r.in_compound && r.on_body_object)) pose_walk.push_back(&r);
        if (r.placed && r.object && r.object->getUserIndex() == kKindTrigger) trigger_walk.push_back(&r);
    }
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
    walks_dirty = true;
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
    b.transform = &r.transform();
    r.transform().watch();
    b.shape_dirty = true;
    b.version = ~std::uint64_t(0); // read the transform at the next sync
    bodies.push_back(&b);
    dynamic_stale = true;
    bodies_synced_epoch = ~std::uint64_t(0); // the next query walks every body
    body_grid_stale = true;
    if (b.target_position || b.target_rotation) queue_target(b);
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
    dynamic_stale = true;
    if (b.kinematic_moved) std::erase(kinematic_moves, &b);
    b.kinematic_moved = false;
    if (b.target_queued) std::erase(targeted, &b);
    b.target_queued = false;
    b.in_grid = false;
    body_grid_stale = true;
    b.world = nullptr;
    structure_dirty = true;
}

void PhysicsWorld::Impl::body_changed(Rigidbody& r) {
    Rigidbody::Body& b = Access::body(r);
    b.shape_dirty = true;
    if (b.world == &self) {
        structure_dirty = true;
        dynamic_stale = true; // it may have become kinematic or stopped being so
    }
}

void PhysicsWorld::Impl::kinematic_moved(Rigidbody::Body& b) {
    if (b.kinematic_moved) return;
    b.kinematic_moved = true;
    kinematic_moves.push_back(&b);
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
        if (r.object->getUserIndex() == kKindStatic) static_grid_stale = true;
        world->removeCollisionObject(r.object.get());
        r.object.reset();
    }
    r.in_compound = false;
    r.on_body_object = false;
    r.body = nullptr;
    r.placed = false;
    structure_dirty = true;
    walks_dirty = true;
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
            static_grid_stale = true;
        }
        r.object->setCollisionFlags(flags);
        world->addCollisionObject(r.object.get(), group, mask);
        r.object->forceActivationState(ISLAND_SLEEPING); // its bounds change only when we move it
        r.version = c.transform().pose_version();
    }
    r.placed = true;
    walks_dirty = true;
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
        rec->on_body_object = &ct == &bt;
        walks_dirty = true;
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
    body_grid_stale = true;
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
    body_moved(b);
}

void PhysicsWorld::Impl::body_moved(Rigidbody::Body& b) {
    if (body_grid_stale) return;
    if (!b.in_grid) {
        if (b.rb->isInWorld() && b.compound->getNumChildShapes() > 0) body_grid_stale = true;
        return;
    }
    b.rb->getAabb(b.lo, b.hi);
    for (int i = 0; i < 3; ++i)
        if (b.lo[i] < b.grid_lo[i] || b.hi[i] > b.grid_hi[i]) body_grid_stale = true;
}

void PhysicsWorld::Impl::sync_poses() {
    sync_body_poses();
    sync_collider_poses();
    poses_synced_epoch = Transform::watched_epoch();
}

void PhysicsWorld::Impl::sync_body_poses() {
    for (Rigidbody::Body* bp : bodies) {
        Rigidbody::Body& b = *bp;
        // Most bodies neither asked to move nor were moved: that needs only their own transform.
        if (!b.target_position && !b.target_rotation && b.transform->pose_version() == b.version) continue;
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
                kinematic_moved(b);
                body_moved(b);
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
            body_moved(b);
        } else {
            teleport(b);
        }
    }
    for (Rigidbody::Body* b : targeted)
        b->target_queued = false;
    targeted.clear();
    bodies_synced_epoch = Transform::watched_epoch();
}

void PhysicsWorld::Impl::queue_target(Rigidbody::Body& b) {
    if (b.target_queued || b.world != &self) return;
    b.target_queued = true;
    targeted.push_back(&b);
}

void PhysicsWorld::Impl::sync_body_targets() {
    // After a walk of every body, and while no transform moved since, only requested moves of kinematic
    // bodies remain to apply: the many obstacle rays of a step stay cheap however many bodies there are.
    bool walk = Transform::watched_epoch() != bodies_synced_epoch;
    for (Rigidbody::Body* b : targeted)
        walk = walk || !b->owner->is_kinematic();
    if (walk) {
        sync_body_poses();
        return;
    }
    for (Rigidbody::Body* bp : targeted) {
        Rigidbody::Body& b = *bp;
        b.target_queued = false;
        if (!b.target_position && !b.target_rotation) continue;
        Rigidbody& r = *b.owner;
        const Transform& t = r.transform();
        Vec3 p = b.target_position.value_or(t.position());
        Quat q = b.target_rotation.value_or(t.rotation());
        b.target_position.reset();
        b.target_rotation.reset();
        b.rb->setWorldTransform(btTransform(to_bt(q), to_bt(p + q * r.center_of_mass())));
        kinematic_moved(b);
        body_moved(b);
    }
    targeted.clear();
}

void PhysicsWorld::Impl::sync_collider_poses() {
    refresh_walks();
    for (ColliderRecord* rp : pose_walk) {
        ColliderRecord& rec = *rp;
        if (!rec.placed) continue;
        if (rec.in_compound && rec.on_body_object) continue; // it always sits where its body is
        const Transform& ct = *rec.transform;
        if (rec.in_compound) {
            std::uint64_t rel = ct.pose_version() - rec.body->transform().pose_version();
            if (rel != rec.version) unplace(rec); // re-placed (and the body rebuilt) below
            continue;
        }
        std::uint64_t v = ct.pose_version();
        if (v == rec.version) continue;
        Collider& c = *rec.collider;
        if (find_owner(c) != rec.body || ct.lossy_scale() != rec.scale) {
            unplace(rec);
            continue;
        }
        rec.object->setWorldTransform(world_pose(c));
        world->updateSingleAabb(rec.object.get());
        if (rec.object->getUserIndex() == kKindStatic) static_grid_stale = true;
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
        sync_body_targets();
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

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), impl_(std::make_unique<Impl>(*this)) {
    // Particles ray-cast into this world; making both together keeps the system list steady mid-step.
    scene.system<ParticleWorld>();
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixed_step(float dt) {
    Impl& m = *impl_;
    // A look at every body and collider, unless no transform moved since the last one (the step's first
    // query made it): then only requested moves and new or changed colliders are left to bring in.
    m.sync_structure();
    if (Transform::watched_epoch() != m.poses_synced_epoch) {
        m.sync_poses();
    } else {
        m.sync_body_targets();
        m.sync_structure();
    }
    if (dt <= 0.0f) return;
    // Actions (vehicle suspensions) push before the step, together with gravity, so that the game's drag
    // after the step damps their sum: a held vehicle stays on its springs instead of sinking.
    for (btActionInterface* a : std::vector(m.actions))
        a->updateAction(m.world.get(), dt);
    m.world->stepSimulation(dt, 0);
    ++m.steps;
    m.synced_frame = scene_->runtime().time().frame_count;
    m.synced_steps = m.steps;
    for (Rigidbody::Body* bp : m.kinematic_moves) {
        Rigidbody::Body& b = *bp;
        b.kinematic_moved = false;
        if (b.owner->is_kinematic()) m.write_back(b);
    }
    m.kinematic_moves.clear();
    if (m.dynamic_stale) {
        m.dynamic_stale = false;
        m.dynamic_bodies.clear();
        for (Rigidbody::Body* b : m.bodies)
            if (!b->owner->is_kinematic()) m.dynamic_bodies.push_back(b);
    }
    for (Rigidbody::Body* bp : m.dynamic_bodies) {
        Rigidbody::Body& b = *bp;
        if (!b.rb->isInWorld()) continue;
        m.body_moved(b); // by the step (also one that fell asleep at its end)
        if (!b.rb->isActive()) continue;
        m.write_back(b);
    }
    m.gather_trigger_events();
}

int PhysicsWorld::body_count() const {
    return static_cast<int>(impl_->bodies.size());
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

} // namespace engine
