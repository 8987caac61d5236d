// Local-to-world arithmetic and hierarchy edits. World values are computed on demand from the parent chain.
#include "engine/core/Transform.h"

#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Stores position, rotation and scale relative to the parent and derives world values by walking
// up the parent chain on each call. Setters that take world values convert them into the parent's
// space before storing. The setters end in touch, which raises version counters that readers can
// compare to notice movement. Relinking goes through set_parent, which can keep the world pose.
thread_local std::uint64_t Transform::epoch_ = 0;
thread_local std::uint64_t Transform::watched_epoch_ = 0;

void Transform::touch() {
    ++version_;
    ++epoch_;
    if (watched_) ++watched_epoch_;
}

// Marks the ancestors too, since a move of any of them moves this transform and must raise
// watched_epoch_. The walk may stop at a marked one because everything above it is marked already,
// a rule set_parent upholds.
void Transform::watch() {
    for (Transform* t = this; t && !t->watched_; t = t->parent_)
        t->watched_ = true;
}

void Transform::set_local_position(const Vec3& p) {
    local_position_ = p;
    touch();
}
void Transform::set_local_rotation(const Quat& q) {
    local_rotation_ = glm::normalize(q);
    touch();
}
void Transform::set_local_scale(const Vec3& s) {
    local_scale_ = s;
    touch();
}

Mat4 Transform::local_to_world() const {
    Mat4 m = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
             glm::scale(Mat4(1.0f), local_scale_);
    return parent_ ? parent_->local_to_world() * m : m;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

void Transform::set_position(const Vec3& p) {
    // Needs a parent matrix that can be inverted, so no scale up the chain may be 0.
    local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
    touch();
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(const Quat& q) {
    // Solves parent * local = q: under a parent turned 30 degrees about an axis, a wanted 90 about
    // it is stored as 60.
    local_rotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    touch();
}

void Transform::set_position_and_rotation(const Vec3& p, const Quat& q) {
    set_position(p);
    set_rotation(q);
}

Vec3 Transform::lossy_scale() const {
    return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

Vec3 Transform::transform_point(const Vec3& local) const {
    return Vec3(local_to_world() * Vec4(local, 1.0f));
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    return Vec3(glm::inverse(local_to_world()) * Vec4(world, 1.0f));
}

void Transform::look_at(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    if (glm::length(d) < 1e-6f) return;
    set_rotation(look_rotation(d, up));
}

void Transform::detach_from_parent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    if (parent == parent_) return;
    // Refuse cycles: a transform cannot go below its own descendant.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;
    // Read before the links change, as these values depend on the old chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossy_scale();
    detach_from_parent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    Scene::note_ui_change();
    if (watched_ && parent_) parent_->watch();
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3(1.0f);
        // World scale 6 under a parent scale of 2 stores 3; where the parent has 0, the world
        // value is stored undivided.
        local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    touch();
    game_object().refresh_live_subtree();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// Each part between slashes names a direct child of the one before. The first match is taken
// without backtracking, so with two children named "a", "a/b" looks for "b" only under the first.
// An empty path gives null.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->game_object().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::is_child_of(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Adds up the versions along the chain: 3 here and 2 in the parent give 5, and touching the parent
// makes it 6.
std::uint64_t Transform::pose_version() const {
    std::uint64_t v = version_;
    for (const Transform* t = parent_; t; t = t->parent_)
        v += t->version_;
    return v;
}

} // namespace engine
