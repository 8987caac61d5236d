// The scene's physics world on Bullet, stepped at the runtime's fixed step. Contact and trigger events are
// gathered during the step and handed to behaviours after it, never from inside the solver.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

class Collider;
class Rigidbody;

namespace physics_detail {
struct Access;
}

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    GameObject& game_object() const;
};

class PhysicsWorld final : public SceneSystem {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    int order() const override { return 0; }
    void fixed_step(float dt) override;

    Vec3 gravity() const;
    void set_gravity(const Vec3& g);

    // Nearest hit along the ray within max_distance. Triggers are skipped unless asked for; a collider the
    // ray starts inside is not hit; a zero direction or a distance that is not positive hits nothing. Within
    // a frame, queries see static colliders as of the last step or the frame's first query (bodies, and
    // colliders added or switched, always as they are now).
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                      bool hit_triggers = false, const Collider* ignore = nullptr) const;
    // Whether some body other than `ignore` may have a collider inside the box with corners a and b (its
    // bounds, a little widened, overlap it): when not, a ray inside the box can only hit static colliders.
    bool any_body_near(const Vec3& a, const Vec3& b, const Rigidbody* ignore = nullptr) const;
    // Every collider whose bounds overlap the sphere (triggers included when asked).
    std::vector<Collider*> overlap_sphere(const Vec3& centre, float radius, bool hit_triggers = false) const;

    // Live bodies in the world.
    int body_count() const;

    // What the raycasts have cost so far: rays cast, and the shapes they tested exactly (those whose
    // bounds the ray crossed).
    struct RayCounts {
        std::uint64_t rays = 0;
        std::uint64_t shapes_tested = 0;
    };
    RayCounts ray_counts() const;

    Scene& scene() const { return *scene_; }
    struct Impl;

  private:
    friend struct physics_detail::Access;
    Scene* scene_;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
