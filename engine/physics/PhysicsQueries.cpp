// Ray and shape queries against the physics world: exact ray tests for our shapes and bounds overlaps.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/physics/internal/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {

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

struct AabbCollect final : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

} // namespace

GameObject& RaycastHit::game_object() const {
    return collider->game_object();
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

} // namespace engine
