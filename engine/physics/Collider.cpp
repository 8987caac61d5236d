// Collider shapes and their life in the scene's physics world: live colliders are in the world, others not.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/internal/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {
constexpr float kMinSize = 0.001f; // Bullet cannot use flat or empty shapes
}

Collider::Collider() = default;

// Covers a collider destroyed while still in a world. The body runs before the members go, so
// shape_ still exists during the removal.
Collider::~Collider() {
    if (ColliderRecord* rec = Access::record(*this); rec && rec->world)
        Access::world(*rec->world).remove_collider(*this);
}

void Collider::on_enable() {
    Access::world(scene().system<PhysicsWorld>()).add_collider(*this);
}

// The world test makes this do nothing for a collider that is not in a world, so it can follow an
// earlier removal.
void Collider::on_disable() {
    if (ColliderRecord* rec = Access::record(*this); rec && rec->world)
        Access::world(*rec->world).remove_collider(*this);
}

// Setting the same value returns early and spares the world a change notice.
void Collider::set_trigger(bool t) {
    if (trigger_ == t) return;
    trigger_ = t;
    if (ColliderRecord* rec = Access::record(*this); rec && rec->world)
        Access::world(*rec->world).collider_changed(*this);
}

void Collider::set_center(const Vec3& c) {
    center_ = c;
    if (ColliderRecord* rec = Access::record(*this); rec && rec->world)
        Access::world(*rec->world).collider_changed(*this);
}

// Drops the cached shape after a size change, so that make_shape can build one with the new
// values.
void Collider::rebuild() {
    // Out of the world first: the old shape must not be in use when it goes.
    if (ColliderRecord* rec = Access::record(*this); rec && rec->world)
        Access::world(*rec->world).collider_changed(*this);
    shape_.reset();
}

// Once placed, the recorded body is the answer; before that the owner is looked up.
Rigidbody* Collider::attached_rigidbody() const {
    if (const ColliderRecord* rec = Access::record(*this); rec && rec->placed) return rec->body;
    return find_owner(*this);
}

// The box is aligned to the world axes, so it grows with rotation: a unit cube turned 45 degrees
// about y is about 1.41 wide in x.
Vec3 Collider::bounds_min() const {
    btVector3 lo, hi;
    Access::shape_of(const_cast<Collider&>(*this)).getAabb(world_pose(*this), lo, hi);
    return to_glm(lo);
}

Vec3 Collider::bounds_max() const {
    btVector3 lo, hi;
    Access::shape_of(const_cast<Collider&>(*this)).getAabb(world_pose(*this), lo, hi);
    return to_glm(hi);
}

void BoxCollider::set_size(const Vec3& s) {
    size_ = s;
    rebuild();
}

// Bullet takes half extents, and abs handles mirrored scales. Size (2, 1, 0) at scale (-3, 1, 1)
// gives (3, 0.5, 0), and the zero is then raised to kMinSize.
std::unique_ptr<Collider::Shape> BoxCollider::make_shape() const {
    Vec3 half = glm::abs(size_ * transform().lossy_scale()) * 0.5f;
    half = glm::max(half, Vec3(kMinSize));
    auto s = std::make_unique<Shape>();
    s->shape = std::make_unique<btBoxShape>(to_bt(half));
    return s;
}

void SphereCollider::set_radius(float r) {
    // Written as a negated test so that NaN is caught too and becomes 0.
    if (!(r >= 0.0f)) {
        log("sphere collider radius must not be negative: " + std::to_string(r));
        r = 0.0f;
    }
    radius_ = r;
    rebuild();
}

// A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -2, 3) gives 1.5.
std::unique_ptr<Collider::Shape> SphereCollider::make_shape() const {
    Vec3 sc = glm::abs(transform().lossy_scale());
    float r = std::max(kMinSize, radius_ * std::max({sc.x, sc.y, sc.z}));
    auto s = std::make_unique<Shape>();
    s->shape = std::make_unique<btSphereShape>(r);
    return s;
}

// The capsule stands along y, so x and z scale the radius and y the height. Radius 0.5 and height
// 2 at scale (1, 3, 1) give a total height of 6 and a straight part of 5. If the height is less
// than twice the radius, the straight part is 0 and a sphere remains.
std::unique_ptr<Collider::Shape> CapsuleCollider::make_shape() const {
    Vec3 sc = glm::abs(transform().lossy_scale());
    float r = std::max(kMinSize, radius_ * std::max(sc.x, sc.z));
    float h = std::max(0.0f, height_ * sc.y);
    auto s = std::make_unique<Shape>();
    // Bullet's height is the straight part between the two half spheres.
    s->shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
    return s;
}

} // namespace engine
