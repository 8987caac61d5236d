// Private glue between the physics components and the Bullet world: records, filter groups, conversions.
// Only engine/physics sources include this; everyone else uses the public headers.
#pragma once

#ifndef SIREN_ENGINE_PHYSICS_INTERNAL
#error "engine/physics/internal/PhysicsInternal.h is private to engine/physics: use its public headers"
#endif

#include "engine/core/CellIndex.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra"
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine::physics_detail {

inline btVector3 to_bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 to_glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat to_glm(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Broadphase groups. Trigger pairs never enter the solver's pair cache: triggers are found by contact tests.
enum Group : int {
    kGroupBody = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupTriggerStatic = 64,
    kGroupTriggerBody = 128,
    kGroupAll = -1,
};

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindNone = 0, kKindStatic = 1, kKindBody = 2, kKindTrigger = 3 };

// The world-side record of one live collider (Collider::handle_).
struct ColliderRecord {
    Collider* collider = nullptr;
    const Transform* transform = nullptr; // the collider's
    PhysicsWorld* world = nullptr;
    std::uint64_t serial = 0;
    Rigidbody* body = nullptr;                 // the body it moves with, or null when static
    std::unique_ptr<btCollisionObject> object; // own object when static or a trigger
    bool in_compound = false;                  // part of body's compound shape
    bool on_body_object = false;               // in the compound, on the body's own object
    bool placed = false;
    std::uint64_t version = ~std::uint64_t(0); // pose version last synced
    Vec3 scale{1.0f};                          // the scale the shape was built with
    std::uint64_t ray_stamp = 0;               // the last short ray that looked at it
};

} // namespace engine::physics_detail

namespace engine {

struct Collider::Shape {
    std::unique_ptr<btCollisionShape> shape;
    Vec3 scale{1.0f};
};

struct Rigidbody::Body {
    Rigidbody* owner = nullptr;
    const Transform* transform = nullptr; // the owner's, while in a world
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    PhysicsWorld* world = nullptr;                          // the world it is in, while live
    std::vector<physics_detail::ColliderRecord*> colliders; // compound members, in child order
    bool shape_dirty = true;
    std::uint64_t version = ~std::uint64_t(0); // transform pose version last read or written
    std::optional<Vec3> target_position;       // kinematic moves requested for the next step
    std::optional<Quat> target_rotation;
    bool kinematic_moved = false; // a kinematic target was applied this step
    bool target_queued = false;   // in the world's list of bodies with a requested move
    btVector3 grid_lo, grid_hi;   // its bounds as the body grid holds them (widened by the grid's slack)
    btVector3 lo, hi;             // its bounds as it stands, while in the grid (kept by every move)
    bool in_grid = false;
    std::uint64_t ray_stamp = 0; // the last short ray that looked at it
};

// The world's private state. Raw pointers to components are safe here: every record is removed when its
// component stops being live, and the world forgets everyone when it dies.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& w);
    ~Impl();

    PhysicsWorld& self;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<physics_detail::ColliderRecord>> records; // creation order
    // The records the once-a-step walks look at, in creation order, made again after records came, went or
    // were placed anew: those that can move apart from their body (all but colliders on a body's own
    // object), and the placed triggers.
    std::vector<physics_detail::ColliderRecord*> pose_walk, trigger_walk;
    bool walks_dirty = true;
    void refresh_walks();
    std::vector<Rigidbody::Body*> bodies;    // live bodies
    std::vector<btActionInterface*> actions; // updated by us right before each step, not inside it
    bool structure_dirty = false;
    std::uint64_t next_serial = 1;
    // Lets helpers (the vehicle controller) notice that the world is gone.
    std::shared_ptr<int> token = std::make_shared<int>(0);

    struct Pair {
        Ref<Collider> a, b; // a has the lower serial
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, Pair> pairs; // overlapping trigger pairs

    // Component hooks.
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void collider_changed(Collider& c); // shape, trigger flag or centre changed
    void add_body(Rigidbody& r);
    void remove_body(Rigidbody& r);
    void body_changed(Rigidbody& r); // mass, kinematic, centre of mass
    void add_action(btActionInterface* a);
    void remove_action(btActionInterface* a);

    // Bring Bullet up to date with the scene: placements, shapes and moved transforms.
    void sync_structure();
    void sync_poses();
    void sync_body_poses();
    void sync_collider_poses();
    void sync();
    void sync_for_query();    // cheaper: colliders at most once per step within a frame
    void sync_body_targets(); // bodies for a query: only requested moves while no transform moved
    void queue_target(Rigidbody::Body& b);
    std::uint64_t steps = 0, synced_frame = ~std::uint64_t(0), synced_steps = 0;
    std::vector<Rigidbody::Body*> targeted; // bodies with a requested move not yet applied
    // After a step only the bodies Bullet moved are written back: the kinematic ones moved this step (in
    // the order they moved) and the bodies that are not kinematic (in body order, remade after a change).
    std::vector<Rigidbody::Body*> kinematic_moves;
    std::vector<Rigidbody::Body*> dynamic_bodies;
    bool dynamic_stale = true;
    void kinematic_moved(Rigidbody::Body& b);
    std::uint64_t bodies_synced_epoch = ~std::uint64_t(0); // Transform::watched_epoch() after the last walk
    std::uint64_t poses_synced_epoch = ~std::uint64_t(0);  // and after the last walk of bodies and colliders

    // Bodies by the ground cells their widened bounds cover, rebuilt when a body came or went or a move
    // took one outside the bounds the grid holds for it.
    struct BodyCell {
        std::int64_t cell;
        Rigidbody::Body* body;
        btVector3 lo, hi; // the body's grid_lo and grid_hi, kept here so a look needs no visit to the body
        std::uint64_t id; // the owner's instance_id(), the order within a cell
    };
    std::vector<BodyCell> body_grid;
    CellIndex body_index;
    bool body_grid_stale = true;
    void refresh_body_grid();
    void body_moved(Rigidbody::Body& b); // after its Bullet pose changed
    bool any_body_near(const Vec3& lo, const Vec3& hi, const Rigidbody* ignore);

    void place(physics_detail::ColliderRecord& r);
    void unplace(physics_detail::ColliderRecord& r);
    void rebuild_body(Rigidbody::Body& b);
    void teleport(Rigidbody::Body& b);
    void write_back(Rigidbody::Body& b);
    void apply_drag(float dt);
    void gather_trigger_events();

    // Static colliders (not triggers) by the ground cells their bounds cover, rebuilt after one was placed,
    // moved or taken out. Short rays look there and in the body grid instead of walking Bullet's trees.
    struct StaticCell {
        std::int64_t cell;
        physics_detail::ColliderRecord* rec;
        btVector3 lo, hi; // its bounds, a little widened
    };
    std::vector<StaticCell> static_grid;
    CellIndex static_index;
    bool static_grid_stale = true;
    std::uint64_t ray_stamp = 0;
    void refresh_static_grid();
    // A short ray's bodies with where it enters their bounds (scratch space), and what rays have cost.
    std::vector<std::pair<float, Rigidbody::Body*>> ray_bodies;
    PhysicsWorld::RayCounts ray_counts;

    physics_detail::ColliderRecord* record_of(const btCollisionObject* o, int child_index) const;
    using Filter = std::function<bool(const Collider&)>;
    // The nearest hit of the segment (callers have synced the world for the query).
    std::optional<RaycastHit> ray(const Vec3& from, const Vec3& to, bool hit_triggers, const Filter& accept);

    // Many short rays inside one box (a particle system's step): one broadphase pass gathers the accepted
    // shapes whose bounds meet the box, then each ray is tested against those candidates only.
    struct RayBatch {
        struct Candidate {
            physics_detail::ColliderRecord* rec;
            const btCollisionShape* shape;
            btTransform pose, inv;
            btVector3 lo, hi; // the shape's bounds, a hair wider
        };
        std::vector<Candidate> candidates;
    };
    void gather(const Vec3& lo, const Vec3& hi, bool hit_triggers, const Filter& accept, RayBatch& out) const;
    // The nearest hit of the segment among the batch's candidates; the segment must lie inside its box.
    std::optional<RaycastHit> ray(const RayBatch& batch, const Vec3& from, const Vec3& to) const;
};

namespace physics_detail {
Rigidbody* find_owner(const Collider& c); // nearest live body on the object or above
btTransform world_pose(const Collider& c);

// The private parts the world works with.
struct Access {
    // The collider's Bullet shape, built for its current scale (rebuilt when the scale changed).
    static btCollisionShape& shape_of(Collider& c);
    static ColliderRecord* record(const Collider& c) { return static_cast<ColliderRecord*>(c.handle_); }
    static void set_record(Collider& c, ColliderRecord* r) { c.handle_ = r; }
    static void drop_shape(Collider& c) { c.shape_.reset(); }
    static Rigidbody::Body& body(Rigidbody& r) { return *r.body_; }
    static const Rigidbody::Body& body(const Rigidbody& r) { return *r.body_; }
    static PhysicsWorld::Impl& world(PhysicsWorld& w) { return *w.impl_; }
};
} // namespace physics_detail

} // namespace engine
