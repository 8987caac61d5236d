// Position, rotation and scale of an object relative to its parent, and the parent/child hierarchy.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine {

class Transform final : public Component {
  public:
    // Local values, relative to the parent.
    const Vec3& local_position() const { return local_position_; }
    void set_local_position(const Vec3& p);
    const Quat& local_rotation() const { return local_rotation_; }
    void set_local_rotation(const Quat& q);
    Vec3 local_euler_angles() const { return euler_from_quat(local_rotation_); }
    void set_local_euler_angles(const Vec3& deg) { set_local_rotation(quat_from_euler(deg)); }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_scale(const Vec3& s);

    // World values.
    Vec3 position() const;
    void set_position(const Vec3& p);
    Quat rotation() const;
    void set_rotation(const Quat& q);
    Vec3 euler_angles() const { return euler_from_quat(rotation()); }
    void set_euler_angles(const Vec3& deg) { set_rotation(quat_from_euler(deg)); }
    void set_position_and_rotation(const Vec3& p, const Quat& q);
    Vec3 lossy_scale() const;
    Mat4 local_to_world() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;
    Vec3 transform_direction(const Vec3& local) const { return rotation() * local; }
    void look_at(const Vec3& world_target, const Vec3& up = kUp);
    void look_at(const Transform& target) { look_at(target.position()); }
    void translate(const Vec3& world_delta) { set_position(position() + world_delta); }
    void rotate(const Vec3& local_euler_deg) {
        set_local_rotation(local_rotation_ * quat_from_euler(local_euler_deg));
    }

    // Hierarchy. Reparenting keeps the world pose unless keep_world is false.
    Transform* parent() const { return parent_; }
    void set_parent(Transform* parent, bool keep_world = true);
    Transform& root();
    int child_count() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(i); }
    const std::vector<Transform*>& children() const { return children_; }
    // Finds a direct child by name, or a path "a/b/c" of names.
    Transform* find(std::string_view path) const;
    bool is_child_of(const Transform& other) const;

    // Bumped whenever this transform or an ancestor moves, so physics can notice teleports.
    std::uint64_t pose_version() const;
    // Bumped whenever any transform of this thread moves: while it holds still, no pose changed anywhere.
    static std::uint64_t pose_epoch() { return epoch_; }
    // Bumped whenever a watched transform moves: while it holds still, no watched pose changed.
    static std::uint64_t watched_epoch() { return watched_epoch_; }
    // Watches this transform and those above it from now on (physics watches where its bodies and colliders
    // sit). A watched transform stays watched, also below a new parent.
    void watch();

  private:
    friend class GameObject;
    friend class Scene;
    void detach_from_parent();
    void touch();
    Vec3 local_position_{0.0f};
    Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint64_t version_ = 0;
    bool watched_ = false; // so are all above it
    static thread_local std::uint64_t epoch_;
    static thread_local std::uint64_t watched_epoch_;
};

} // namespace engine
