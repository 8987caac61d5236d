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
        // The direction is scaled to unit length, so the limits Bullet compares along the ray are
        // in metres, unlike the 0..1 fractions used by the exact tests below. The two points must
        // differ; Impl::ray turns away a near-zero ray before it builds this.
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse in place of a division by
            // zero. The sign tells Bullet's slab test which of the two bounds on that axis the ray
            // meets first.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Collects without ordering: the broadphase reports objects in tree order, so the nearest
        // hit has to be picked by the caller.
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Exact ray tests for our shapes, in the shape's frame: the ray is p + d t for t in 0..1. A ray that starts
// inside a shape does not hit it. Bullet's general convex casts either miss surfaces within a margin of the
// start or, for large boxes, miss now and then; wheels and particles need neither.
constexpr float kOnSurface = 1e-6f;

// Slab test on a box centred at the origin with half extents h: the ray enters the box at the
// latest of its entries into the three slabs, and that slab's axis gives the normal. With p.x =
// -3, d.x = 4 and h.x = 1 the x slab spans t = 0.5 to 1, so the hit is at 0.5 with normal (-1, 0,
// 0).
bool ray_box(const btVector3& p, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
    float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Running parallel to this pair of faces, the ray is either outside them for its whole
        // length or not limited by them. Dividing by d[i] here would give infinities or NaN.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(p[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - p[i]) / d[i], t2 = (h[i] - p[i]) / d[i];
        // Which face is entered: -h when moving up the axis, +h once the swap shows that the ray
        // moves down it.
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
    // A start inside the box has its entry behind it, so tmin is negative and there is no hit. The
    // small tolerance still accepts a start that lies on a face and heads inwards, and t is then
    // clamped to 0. The axis stays -1 when the ray has no usable length on any axis.
    if (axis < 0 || tmin < -kOnSurface || tmin > 1.0f) return false;
    t = std::max(0.0f, tmin);
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

// Solves |m + d t| = r, which is a t² + 2 b t + k = 0, and takes the smaller root, where the ray
// enters. From x = -3 with d.x = 4 towards a unit sphere at the origin: a = 16, b = -12, k = 8,
// disc = 16, so t = (12 - 4) / 16 = 0.5.
bool ray_sphere(const btVector3& p, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n) {
    btVector3 m = p - c;
    float a = d.length2(), b = m.dot(d), k = m.length2() - r * r;
    if (k < -kOnSurface || a < 1e-12f) return false; // starts inside, or goes nowhere
    if (b > 0.0f) return false;                      // outside and leaving
    float disc = b * b - a * k;
    if (disc < 0.0f) return false;
    float hit = (-b - std::sqrt(disc)) / a;
    if (hit > 1.0f) return false;
    // A start a hair inside the surface passes the k test and may give a slightly negative root;
    // it counts as a hit at the start.
    t = std::max(0.0f, hit);
    n = (m + d * t) / r;
    return true;
}

// Capsule along the local y axis: hh is half the distance between the centres of its round ends.
// The side is tested as a cylinder and the ends as spheres, and the nearest hit wins. With r =
// 0.5, hh = 1, p = (-2, 1.2, 0) and d = (4, 0, 0) the cylinder is met at t = 0.375 but at height
// 1.2, above hh, so the upper sphere decides with t of about 0.385.
bool ray_capsule(const btVector3& p, const btVector3& d, float r, float hh, float& t, btVector3& n) {
    // The nearest point of the core segment settles whether the start is inside the capsule as a
    // whole. Without this, a ray starting in the middle of the cylinder would be outside both end
    // spheres and would hit one of them from within.
    btVector3 axis_point(0, std::clamp(p.y(), -hh, hh), 0);
    if ((p - axis_point).length2() < r * r - kOnSurface) return false; // starts inside
    float best = BT_LARGE_FLOAT;
    float a = d.x() * d.x() + d.z() * d.z();
    // A ray along the axis has no motion in the xz plane and cannot enter through the side; it is
    // left to the end spheres.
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
    // Half of each sphere is buried in the cylinder, but a ray from outside must cross the
    // capsule's surface before it gets there, so keeping the smaller t discards those inner hits.
    for (float end : {-hh, hh}) {
        float ts;
        btVector3 ns;
        if (ray_sphere(p, d, btVector3(0, end, 0), r, ts, ns) && ts < best) {
            best = ts;
            n = ns;
        }
    }
    // Still BT_LARGE_FLOAT when neither the side nor an end was hit.
    if (best > 1.0f) return false;
    t = best;
    return true;
}

// The ray against one shape placed at `pose` (with its inverse); false for shapes we do not make.
bool ray_shape(const btCollisionShape& shape, const btTransform& pose, const btTransform& inv,
               const btVector3& from, const btVector3& to, float& t, btVector3& normal) {
    // The start takes the full inverse pose, while d is a difference of points and takes the
    // rotation alone. As d is not normalised, a t found in the shape's frame is the same fraction
    // of the world ray and needs no conversion.
    btVector3 p = inv * from;
    btVector3 d = inv.getBasis() * (to - from);
    btVector3 n;
    bool hit = false;
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        // Bullet stores a box shrunk by its collision margin; adding the margin back gives the
        // faces at their real size.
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
    // The normal is written on a hit and left alone otherwise, so callers must not read it after a
    // false.
    if (hit) normal = pose.getBasis() * n;
    return hit;
}

// For a shape tested once, where no inverse is at hand; a RayBatch keeps the inverse with each
// candidate so that many rays share it.
bool ray_shape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
               const btVector3& to, float& t, btVector3& normal) {
    return ray_shape(shape, pose, pose.inverse(), from, to, t, normal);
}

// Whether the segment from a along d (t in 0..1) crosses the box lo..hi, and where it enters it (0 when it
// starts inside).
bool segment_enters_box(const btVector3& a, const btVector3& d, const btVector3& lo, const btVector3& hi,
                        float& enter) {
    // The part of the segment still inside the slabs seen so far. With a.x = -2, d.x = 4 and a box
    // from -1 to 1 it shrinks to 0.25..0.75, and enter becomes 0.25. Starting t0 at 0 is what
    // gives 0 for a start inside. Touching a bound counts as crossing.
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float ta = (lo[i] - a[i]) * inv, tb = (hi[i] - a[i]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    enter = t0;
    return true;
}

bool segment_crosses_box(const btVector3& a, const btVector3& d, const btVector3& lo, const btVector3& hi) {
    float enter;
    return segment_enters_box(a, d, lo, hi, enter);
}

// Collects by broadphase bounds, which can be larger than the shapes inside, so gather and
// overlap_sphere look at the shapes again.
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

// Finds the collider behind a Bullet object. A static or trigger object stands for one collider
// and points to its record; a body is a compound in which each child shape points to its own, so
// there child_index decides. An index outside the children, such as -1, or an object of another
// kind gives null.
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

// Prepares a batch for several rays within lo..hi, so that the batch form of ray needs no
// broadphase walk and no filter calls. Poses are copied as they stand now and shapes are kept by
// pointer: the batch must be gathered again after colliders move or go away, and a ray that leaves
// lo..hi can miss things.
void PhysicsWorld::Impl::gather(const Vec3& lo, const Vec3& hi, bool hit_triggers, const Filter& accept,
                                RayBatch& out) const {
    out.candidates.clear();
    AabbCollect cb;
    world->getBroadphase()->aabbTest(to_bt(lo), to_bt(hi), cb);
    auto take = [&](ColliderRecord* rec, const btCollisionShape& shape, const btTransform& pose) {
        if (!rec || !rec->collider) return;
        if (!hit_triggers && rec->collider->is_trigger()) return;
        switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE:
            break;
        default:
            return; // shapes we do not make are never hit
        }
        if (accept && !accept(*rec->collider)) return;
        RayBatch::Candidate c{rec, &shape, pose, pose.inverse(), {}, {}};
        shape.getAabb(pose, c.lo, c.hi);
        // A millimetre of padding keeps rounding in the quick bounds test from rejecting a ray
        // that just grazes the shape.
        const btVector3 pad(1e-3f, 1e-3f, 1e-3f);
        c.lo -= pad;
        c.hi += pad;
        out.candidates.push_back(c);
    };
    for (const btCollisionObject* o : cb.objects) {
        int kind = o->getUserIndex();
        if (kind == kKindStatic || (kind == kKindTrigger && hit_triggers)) {
            take(static_cast<ColliderRecord*>(o->getUserPointer()), *o->getCollisionShape(),
                 o->getWorldTransform());
        } else if (kind == kKindBody) {
            // A body's child shapes are placed relative to it, so the body's transform times the
            // child's gives the world pose.
            auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                take(static_cast<ColliderRecord*>(compound->getChildShape(i)->getUserPointer()),
                     *compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i));
        }
    }
    // Of two surfaces at exactly the same distance, the older collider wins.
    std::sort(out.candidates.begin(), out.candidates.end(),
              [](const RayBatch::Candidate& a, const RayBatch::Candidate& b) {
                  return a.rec->serial < b.rec->serial;
              });
}

namespace {
constexpr float kBodyCell = 16.0f;  // metres
constexpr float kBodySlack = 1.0f;  // how far a body's bounds may grow by requested moves before a rebuild
constexpr float kStaticPad = 0.05f; // static bounds and short rays, a little widened for rounding
constexpr float kShortRay = 64.0f;  // rays this long along the ground or shorter look in the grids
// A body's bounds as it stands, widened a hair so that rounding never puts a shape's surface outside them.
constexpr float kBoundsPad = 1e-3f; // metres
// Of the ray's length: how much nearer than a hit a body's bounds must begin for its shapes to be tested.
constexpr float kEnterSlack = 1e-5f;
// Rounds down, so that -1 m falls in cell -1 and not in cell 0 together with +1 m; 40 m falls in
// cell 2. The negated test also catches NaN, and both limits keep the conversion to int in range.
int body_cell(float v) {
    float c = std::floor(v / kBodyCell);
    if (!(c > -1e9f)) return -(1 << 30);
    return static_cast<int>(std::min(c, 1e9f));
}
std::int64_t body_key(int cx, int cz) {
    return CellIndex::key(cx, cz);
}
// The entries [first, last) of a sorted cell list that lie in cells x0..x1 of row z.
template <class Cell>
std::pair<std::size_t, std::size_t> cell_row(const std::vector<Cell>& cells, const CellIndex& index, int z,
                                             int x0, int x1) {
    // Both ways need the list sorted by cell key, with the cells of one row next to each other in
    // x order. The binary search serves while the index is not built. A row without entries gives
    // first equal to last.
    if (index.built()) return index.row(z, x0, x1);
    const std::int64_t first = body_key(x0, z), last = body_key(x1, z);
    auto lo = std::lower_bound(cells.begin(), cells.end(), first,
                               [](const Cell& c, std::int64_t k) { return c.cell < k; });
    auto hi =
        std::upper_bound(lo, cells.end(), last, [](std::int64_t k, const Cell& c) { return k < c.cell; });
    return {static_cast<std::size_t>(lo - cells.begin()), static_cast<std::size_t>(hi - cells.begin())};
}
} // namespace

void PhysicsWorld::Impl::refresh_body_grid() {
    // The grid is rebuilt on demand, when a query finds it marked stale, and not at the time of
    // the change.
    if (!body_grid_stale) return;
    body_grid_stale = false;
    body_grid.clear();
    const btVector3 slack(kBodySlack, kBodySlack, kBodySlack);
    for (Rigidbody::Body* b : bodies) {
        // Cleared before the skip below, so that a body taken out of the world or left without
        // shapes does not keep an old mark.
        b->in_grid = false;
        const std::uint64_t id = b->owner->instance_id();
        if (!b->rb->isInWorld() || b->compound->getNumChildShapes() == 0) continue;
        // Two sets of bounds are kept: lo..hi as the body stands, which ray uses to find where it
        // is entered, and the widened grid bounds, which choose the cells and serve the coarse
        // overlap tests.
        b->rb->getAabb(b->lo, b->hi);
        b->grid_lo = b->lo - slack;
        b->grid_hi = b->hi + slack;
        b->in_grid = true;
        // A body is listed in each ground cell its widened bounds touch: from x = 15.2 to 17.2 it
        // goes into cells 0 and 1. Queries must therefore expect to meet it more than once. Height
        // plays no part in the cells.
        for (int cz = body_cell(b->grid_lo.z()); cz <= body_cell(b->grid_hi.z()); ++cz)
            for (int cx = body_cell(b->grid_lo.x()); cx <= body_cell(b->grid_hi.x()); ++cx)
                body_grid.push_back({body_key(cx, cz), b, b->grid_lo, b->grid_hi, id});
    }
    std::sort(body_grid.begin(), body_grid.end(), [](const BodyCell& a, const BodyCell& b) {
        // Ordering by id within a cell keeps the walk order independent of memory addresses.
        return a.cell != b.cell ? a.cell < b.cell : a.id < b.id;
    });
    // The index refers to positions in the sorted list, so it has to be built after the sort.
    body_index.build(body_grid.size(), [&](std::size_t i) { return body_grid[i].cell; });
}

// A coarse answer that errs towards true, as it compares with bounds widened by kBodySlack: a body
// ending at x = 3 is still reported for a box that begins at x = 3.5. The sync comes before the
// grid refresh so that the bounds are read from synced bodies.
bool PhysicsWorld::Impl::any_body_near(const Vec3& lo, const Vec3& hi, const Rigidbody* ignore) {
    sync_for_query();
    refresh_body_grid();
    const Rigidbody::Body* skip = ignore ? &Access::body(*ignore) : nullptr;
    for (int cz = body_cell(lo.z); cz <= body_cell(hi.z); ++cz) {
        const auto [first, last] = cell_row(body_grid, body_index, cz, body_cell(lo.x), body_cell(hi.x));
        for (std::size_t i = first; i < last; ++i) {
            const BodyCell& c = body_grid[i];
            if (c.body == skip) continue;
            if (c.lo.x() <= hi.x && c.hi.x() >= lo.x && c.lo.y() <= hi.y && c.hi.y() >= lo.y &&
                c.lo.z() <= hi.z && c.hi.z() >= lo.z)
                return true;
        }
    }
    return false;
}

// Triggers and the filter were dealt with in gather, so what remains is the nearest exact hit
// among the candidates.
std::optional<RaycastHit> PhysicsWorld::Impl::ray(const RayBatch& batch, const Vec3& from,
                                                  const Vec3& to) const {
    const btVector3 a = to_bt(from), b = to_bt(to);
    if ((b - a).length2() < 1e-16f) return std::nullopt;
    const btVector3 d = b - a;
    const RayBatch::Candidate* best = nullptr;
    // Hits have t up to 1, so 2 lets the first one in.
    float best_t = 2.0f;
    btVector3 best_n(0, 0, 0);
    for (const RayBatch::Candidate& c : batch.candidates) {
        if (!segment_crosses_box(a, d, c.lo, c.hi)) continue;
        float t;
        btVector3 n;
        // An equal t does not replace the best. Since gather sorted the candidates by serial, this
        // is what lets the older collider win a tie.
        if (!ray_shape(*c.shape, c.pose, c.inv, a, b, t, n) || t >= best_t) continue;
        best = &c;
        best_t = t;
        best_n = n;
    }
    if (!best) return std::nullopt;
    RaycastHit hit;
    hit.collider = best->rec->collider;
    // best_t is a fraction of the segment: 0.25 on a 10 m ray gives a distance of 2.5 m.
    hit.point = from + (to - from) * best_t;
    Vec3 n = to_glm(best_n);
    float len = glm::length(n);
    hit.normal = len > 1e-6f ? n / len : Vec3(0.0f);
    hit.distance = glm::length(to - from) * best_t;
    return hit;
}

void PhysicsWorld::Impl::refresh_static_grid() {
    if (!static_grid_stale) return;
    static_grid_stale = false;
    static_grid.clear();
    const btVector3 pad(kStaticPad, kStaticPad, kStaticPad);
    for (const auto& rp : records) {
        ColliderRecord& rec = *rp;
        // Triggers are left out, which is why ray may use this grid only when triggers are not
        // wanted.
        if (!rec.placed || !rec.object || rec.object->getUserIndex() != kKindStatic) continue;
        btVector3 lo, hi;
        rec.object->getCollisionShape()->getAabb(rec.object->getWorldTransform(), lo, hi);
        lo -= pad;
        hi += pad;
        for (int cz = body_cell(lo.z()); cz <= body_cell(hi.z()); ++cz)
            for (int cx = body_cell(lo.x()); cx <= body_cell(hi.x()); ++cx)
                static_grid.push_back({body_key(cx, cz), &rec, lo, hi});
    }
    // The same order as in the body grid, with the collider's serial in place of the id; the index
    // below relies on it.
    std::sort(static_grid.begin(), static_grid.end(), [](const StaticCell& a, const StaticCell& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.rec->serial < b.rec->serial;
    });
    static_index.build(static_grid.size(), [&](std::size_t i) { return static_grid[i].cell; });
}

// Finds the nearest hit either through the ground grids or through Bullet's broadphase; both ways
// feed the same consider step. It does not sync the world itself: raycast does so before calling.
std::optional<RaycastHit> PhysicsWorld::Impl::ray(const Vec3& from, const Vec3& to, bool hit_triggers,
                                                  const Filter& accept) {
    const btVector3 a = to_bt(from), b = to_bt(to);
    if ((b - a).length2() < 1e-16f) return std::nullopt;
    RayCandidates cand(a, b);
    ++ray_counts.rays;
    ColliderRecord* best = nullptr;
    float best_t = 2.0f;
    btVector3 best_n(0, 0, 0);
    // Of two surfaces at exactly the same distance, the older collider wins.
    auto consider = [&](ColliderRecord* rec, const btCollisionShape& shape, const btTransform& pose) {
        if (!rec || !rec->collider) return;
        if (!hit_triggers && rec->collider->is_trigger()) return;
        float t;
        btVector3 n;
        ++ray_counts.shapes_tested;
        // Equal distances pass here and are settled by serial on the next line, because candidates
        // arrive in no order of age.
        if (!ray_shape(shape, pose, a, b, t, n) || t > best_t) return;
        if (t == best_t && best && best->serial < rec->serial) return;
        // The filter is asked last, when the hit would become the new best. A refused collider
        // leaves best_t as it was, so it does not hide what lies behind it.
        if (accept && !accept(*rec->collider)) return;
        best = rec;
        best_t = t;
        best_n = n;
    };
    auto consider_body = [&](const btCollisionObject* o) {
        auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            consider(static_cast<ColliderRecord*>(compound->getChildShape(i)->getUserPointer()),
                     *compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i));
    };
    const Vec3 lo = glm::min(from, to) - Vec3(kStaticPad), hi = glm::max(from, to) + Vec3(kStaticPad);
    // Only the extent along the ground counts: a 200 m ray straight down spans 0.1 m in x and z
    // and still uses the grids.
    if (!hit_triggers && hi.x - lo.x <= kShortRay && hi.z - lo.z <= kShortRay) {
        // A short ray: the candidates are the static colliders and bodies of the ground cells it crosses,
        // taken when the ray crosses their bounds in Bullet's broadphase, as Bullet's own ray walk would.
        refresh_static_grid();
        refresh_body_grid();
        // A fresh number for each ray marks colliders and bodies already seen, so one listed in
        // several cells is handled once and no marks need clearing.
        const std::uint64_t stamp = ++ray_stamp;
        auto in_broadphase = [&](const btCollisionObject& o) {
            // This cast holds only while the world's broadphase is Bullet's dynamic tree, whose
            // proxies carry a leaf. An object without a proxy or leaf is not in the tree and
            // cannot be hit.
            const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
            if (!proxy || !proxy->leaf) return false;
            const btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
            btScalar tmin = 1.0f;
            return btRayAabb2(a, cand.m_rayDirectionInverse, cand.m_signs, bounds, tmin, 0.0f,
                              cand.m_lambda_max);
        };
        const int x0 = body_cell(lo.x), x1 = body_cell(hi.x);
        for (int cz = body_cell(lo.z); cz <= body_cell(hi.z); ++cz) {
            const auto [s_first, s_last] = cell_row(static_grid, static_index, cz, x0, x1);
            for (std::size_t i = s_first; i < s_last; ++i) {
                const StaticCell& cell = static_grid[i];
                // A ray that misses the bounds cannot hit the shape.
                if (cell.lo.x() > hi.x || cell.hi.x() < lo.x || cell.lo.y() > hi.y || cell.hi.y() < lo.y ||
                    cell.lo.z() > hi.z || cell.hi.z() < lo.z ||
                    !segment_crosses_box(a, b - a, cell.lo, cell.hi))
                    continue;
                ColliderRecord& rec = *cell.rec;
                if (rec.ray_stamp == stamp) continue;
                rec.ray_stamp = stamp;
                if (in_broadphase(*rec.object))
                    consider(&rec, *rec.object->getCollisionShape(), rec.object->getWorldTransform());
            }
            const auto [b_first, b_last] = cell_row(body_grid, body_index, cz, x0, x1);
            for (std::size_t i = b_first; i < b_last; ++i) {
                const BodyCell& c = body_grid[i];
                if (!(c.lo.x() <= hi.x && c.hi.x() >= lo.x && c.lo.y() <= hi.y && c.hi.y() >= lo.y &&
                      c.lo.z() <= hi.z && c.hi.z() >= lo.z))
                    continue;
                Rigidbody::Body& body = *c.body;
                if (body.ray_stamp == stamp) continue;
                body.ray_stamp = stamp;
                // Its shapes lie inside its bounds as it stands (tighter than the grid's and the
                // broadphase's, which reach ahead of a moving body): a ray that misses them misses the body,
                // and none of its shapes is hit nearer than where the ray enters them.
                const btVector3 pad(kBoundsPad, kBoundsPad, kBoundsPad);
                float enter;
                // Bodies are gathered first and tested after the cell walk, when the static hits
                // are known and can rule many of them out.
                if (segment_enters_box(a, b - a, body.lo - pad, body.hi + pad, enter))
                    ray_bodies.push_back({enter, &body});
            }
        }
        // The body whose bounds the ray enters first, then the others unless a hit already lies nearer
        // than where the ray enters them (an equally near hit of an older collider still gets its test).
        if (!ray_bodies.empty()) {
            // Only the nearest body is moved to the front; the rest stay unsorted, since the order
            // affects the work done and not the result.
            auto first = std::min_element(ray_bodies.begin(), ray_bodies.end(),
                                          [](const auto& x, const auto& y) { return x.first < y.first; });
            std::iter_swap(ray_bodies.begin(), first);
        }
        // With best_t at 0.3, a body entered at 0.5 is skipped without testing its shapes. The
        // slack keeps rounding from skipping one that is level with the hit.
        for (const auto& [enter, body] : ray_bodies)
            if (!(best && enter > best_t + kEnterSlack) && in_broadphase(*body->rb))
                consider_body(body->rb.get());
        // The list is a member, so it must be left empty for the next ray.
        ray_bodies.clear();
    } else {
        world->getBroadphase()->rayTest(a, b, cand);
        for (const btCollisionObject* o : cand.objects) {
            int kind = o->getUserIndex();
            if (kind == kKindStatic || (kind == kKindTrigger && hit_triggers))
                consider(static_cast<ColliderRecord*>(o->getUserPointer()), *o->getCollisionShape(),
                         o->getWorldTransform());
            else if (kind == kKindBody)
                consider_body(o);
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
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    // An infinite distance is refused too, since the ray needs an end point.
    if (!(len > 1e-8f) || !(max_distance > 0.0f) || !std::isfinite(max_distance)) return std::nullopt;
    impl_->sync_for_query();
    // The direction may have any usable length: (0, -2, 0) with a max_distance of 10 ends 10 m
    // below the origin.
    Vec3 to = origin + direction / len * max_distance;
    Impl::Filter accept;
    if (ignore) accept = [ignore](const Collider& c) { return &c != ignore; };
    return impl_->ray(origin, to, hit_triggers, accept);
}

// Returns the running counts. Rays too short to be cast and rays against a batch are not included.
PhysicsWorld::RayCounts PhysicsWorld::ray_counts() const {
    return impl_->ray_counts;
}

bool PhysicsWorld::any_body_near(const Vec3& a, const Vec3& b, const Rigidbody* ignore) const {
    // a and b may be any two opposite corners; the grid test needs them sorted into low and high.
    const Vec3 lo = glm::min(a, b), hi = glm::max(a, b);
    return impl_->any_body_near(lo, hi, ignore);
}

// Tests the sphere against the world-aligned bounds of each shape, not its surface. A ball of
// radius 1 at the origin is reported for centre (1.5, 1.5, 0) and radius 0.8, since the corner of
// its bounds is about 0.71 away.
std::vector<Collider*> PhysicsWorld::overlap_sphere(const Vec3& centre, float radius,
                                                    bool hit_triggers) const {
    std::vector<Collider*> out;
    // Refuses a negative or NaN radius; zero is allowed and asks which bounds contain the point.
    if (!(radius >= 0.0f)) return out;
    impl_->sync_for_query();
    AabbCollect cb;
    btVector3 r(radius, radius, radius);
    impl_->world->getBroadphase()->aabbTest(to_bt(centre) - r, to_bt(centre) + r, cb);
    auto touches = [&](const btCollisionShape& s, const btTransform& t) {
        btVector3 lo, hi;
        s.getAabb(t, lo, hi);
        // Clamping the centre to the bounds gives their nearest point, or the centre itself when
        // it lies inside, with distance 0.
        Vec3 nearest = glm::clamp(centre, to_glm(lo), to_glm(hi));
        return glm::length(nearest - centre) <= radius;
    };
    auto take = [&](ColliderRecord* rec) {
        if (!rec || !rec->collider) return;
        if (!hit_triggers && rec->collider->is_trigger()) return;
        // Keeps a collider from being listed twice when more than one of its shapes is touched.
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
