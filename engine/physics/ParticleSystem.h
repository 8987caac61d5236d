// Particles simulated by the runtime on the fixed step and kept for drawing. The maximum particle count is
// also a fire's budget: water lowers it, and it never goes below 0.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

#include <vector>

namespace engine {

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.2f;
    Color color = Color::white();
};

class ParticleSystem final : public Component {
  public:
    ParticleSystem() = default;

    void play();
    // Stops emitting; live particles fade out over their lifetime.
    void stop();
    bool is_playing() const { return playing_; }
    bool play_on_awake = true;

    int max_particles() const { return max_particles_; }
    void set_max_particles(int n); // clamped at 0; excess live particles are removed at once

    // Emission and motion.
    float emission_rate = 50.0f;  // particles per second
    float lifetime = 1.0f;        // seconds
    float start_speed = 5.0f;     // metres per second along the emitter's forward
    float spread_degrees = 10.0f; // cone half-angle
    float gravity = 0.0f;         // multiplier of the world gravity (positive falls)
    float start_size = 0.2f;
    Color start_color = Color::white();
    Color end_color = Color(1, 1, 1, 0);
    bool world_space = true;

    // How the renderer draws the particles: camera-facing sprites whose size goes from start_size to
    // start_size × end_size_scale over their life and whose colour goes from start_color to end_color.
    // Flame: added light that flickers; Smoke: soft and dark, blended; Droplet: a streak stretched along its
    // velocity (water); Spark: small, added light that twinkles (diamonds, splashes).
    enum class Look { Flame, Smoke, Droplet, Spark };
    Look look = Look::Droplet;
    float end_size_scale = 1.0f;

    // Collision: live particles are ray-cast along their path against colliders (not triggers), except the
    // system's own object and its children and the colliders of the body the system rides on.
    bool collision = false;
    bool kill_on_collision = true;

    const std::vector<Particle>& particles() const { return particles_; }
    int particle_count() const { return static_cast<int>(particles_.size()); }
    void clear() { particles_.clear(); }

    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    friend class ParticleWorld;
    bool playing_ = false;
    bool been_live_ = false;
    int max_particles_ = 1000;
    float emit_accumulator_ = 0.0f;
    std::vector<Particle> particles_;
    // The emitter's pose at the last step, for particles that move with it (world_space off).
    Vec3 last_position_{0.0f};
    Quat last_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool has_last_pose_ = false;
};

// The scene system that steps every particle system after physics and reports particle collisions: once
// per fixed step for each object hit, on_particle_collision goes to the behaviours of the system's object
// (with the hit object) and to the hit object's behaviours (with the system's object).
class ParticleWorld final : public SceneSystem {
  public:
    explicit ParticleWorld(Scene& scene) : scene_(&scene) {}
    int order() const override { return 10; }
    void fixed_step(float dt) override;
    void add(ParticleSystem& p);
    void remove(ParticleSystem& p);
    const std::vector<ParticleSystem*>& systems() const { return systems_; }

  private:
    Scene* scene_;
    std::vector<ParticleSystem*> systems_;
};

} // namespace engine
