// Collision shapes. A collider on an object with a Rigidbody, or below one, is part of that body; otherwise
// it is static. A trigger collider reports enter, stay and exit instead of colliding.
//
// Triggers report after each fixed step, to the behaviours of both objects (and of the body's object when a
// collider sits below its body): enter on the first step of an overlap, stay on every later step, exit on the
// first step apart. A pair counts only when at least one side moves with a body. A collider that stops being
// live leaves the world at once and its overlaps end quietly: neither side gets an exit for it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct Access;
}

class Collider : public Component {
  public:
    ~Collider() override;

    bool is_trigger() const { return trigger_; }
    void set_trigger(bool t);
    const Vec3& center() const { return center_; }
    void set_center(const Vec3& c);
    // The body this collider belongs to (on its object or an ancestor), or null when static.
    Rigidbody* attached_rigidbody() const;
    // World-space axis-aligned bounds.
    Vec3 bounds_min() const;
    Vec3 bounds_max() const;

    void on_enable() override;
    void on_disable() override;

    struct Shape;                          // the Bullet shape, owned by the collider
    virtual Vec3 half_extents() const = 0; // of the local bounding box, before scale

  protected:
    Collider();
    void rebuild(); // shape parameters changed
    virtual std::unique_ptr<Shape> make_shape() const = 0;

  private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend struct physics_detail::Access;
    bool trigger_ = false;
    Vec3 center_{0.0f};
    std::unique_ptr<Shape> shape_;
    void* handle_ = nullptr; // world-side record
};

class BoxCollider final : public Collider {
  public:
    explicit BoxCollider(const Vec3& size = Vec3(1.0f)) : size_(size) {}
    const Vec3& size() const { return size_; }
    void set_size(const Vec3& s);
    Vec3 half_extents() const override { return size_ * 0.5f; }

  protected:
    std::unique_ptr<Shape> make_shape() const override;

  private:
    Vec3 size_;
};

class SphereCollider final : public Collider {
  public:
    explicit SphereCollider(float radius = 0.5f) : radius_(radius) {}
    float radius() const { return radius_; }
    void set_radius(float r);
    Vec3 half_extents() const override { return Vec3(radius_); }

  protected:
    std::unique_ptr<Shape> make_shape() const override;

  private:
    float radius_;
};

// Upright capsule (along y) of the given radius and total height.
class CapsuleCollider final : public Collider {
  public:
    CapsuleCollider(float radius = 0.5f, float height = 2.0f) : radius_(radius), height_(height) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    Vec3 half_extents() const override { return Vec3(radius_, height_ * 0.5f, radius_); }

  protected:
    std::unique_ptr<Shape> make_shape() const override;

  private:
    float radius_, height_;
};

} // namespace engine
