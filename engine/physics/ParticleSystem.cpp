// Particle emission, motion and collision on the fixed step; collision hits go to both sides after the step.
#include "engine/physics/ParticleSystem.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/internal/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

using namespace physics_detail;

void ParticleSystem::play() {
    playing_ = true;
}

void ParticleSystem::stop() {
    playing_ = false;
}

void ParticleSystem::set_max_particles(int n) {
    max_particles_ = std::max(0, n);
    if (particle_count() > max_particles_) {
        // The oldest go first: they are the ones closest to fading anyway.
        particles_.erase(particles_.begin(), particles_.begin() + (particle_count() - max_particles_));
    }
}

void ParticleSystem::awake() {}

void ParticleSystem::on_enable() {
    if (!been_live_) {
        been_live_ = true;
        if (play_on_awake) play();
    }
    scene().system<PhysicsWorld>(); // makes the particle world too
    scene().system<ParticleWorld>().add(*this);
    has_last_pose_ = false;
}

void ParticleSystem::on_disable() {
    if (ParticleWorld* w = scene().find_system<ParticleWorld>()) w->remove(*this);
}

void ParticleWorld::add(ParticleSystem& p) {
    if (std::find(systems_.begin(), systems_.end(), &p) == systems_.end()) systems_.push_back(&p);
}

void ParticleWorld::remove(ParticleSystem& p) {
    std::erase(systems_, &p);
}

namespace {

// A direction inside a cone of the given half-angle around `axis`, uniform over the cone's solid angle.
Vec3 cone_direction(Random& rnd, const Vec3& axis, float half_angle_deg) {
    float half = glm::radians(std::clamp(half_angle_deg, 0.0f, 180.0f));
    float cos_t = 1.0f - rnd.value() * (1.0f - std::cos(half));
    float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
    float phi = rnd.range_float(0.0f, 2.0f * 3.14159265f);
    Vec3 a = glm::normalize(axis);
    Vec3 helper = std::fabs(a.y) < 0.99f ? kUp : kRight;
    Vec3 u = glm::normalize(glm::cross(helper, a));
    Vec3 v = glm::cross(a, u);
    return a * cos_t + (u * std::cos(phi) + v * std::sin(phi)) * sin_t;
}

template <class F> void call_behaviours(GameObject& g, F&& f) {
    if (g.is_pending_destroy() || !g.active_in_hierarchy()) return;
    Runtime& rt = g.scene().runtime();
    for (Behaviour* b : g.get_components<Behaviour>()) {
        if (b->is_pending_destroy()) continue;
        rt.guarded("on_particle_collision", [&] { f(*b); });
    }
}

} // namespace

void ParticleWorld::fixed_step(float dt) {
    if (dt <= 0.0f) return;
    PhysicsWorld* physics = scene_->find_system<PhysicsWorld>();
    const Vec3 g = physics ? physics->gravity() : Vec3(0.0f, -9.81f, 0.0f);
    Random& rnd = scene_->runtime().random();

    // Handlers of the physics step may have moved or made colliders: see them as they are now.
    if (physics && std::any_of(systems_.begin(), systems_.end(), [](auto* s) { return s->collision; }))
        Access::world(*physics).sync_for_query();

    struct Hit {
        Ref<GameObject> source, target;
    };
    std::vector<Hit> hits;
    struct Move {
        std::size_t index;
        Vec3 from;
    };
    std::vector<Move> moves;
    PhysicsWorld::Impl::RayBatch batch;

    for (ParticleSystem* ps : std::vector(systems_)) {
        ParticleSystem& p = *ps;
        Transform& t = p.transform();
        const Vec3 origin = t.position();
        const Quat rot = t.rotation();

        // Local-space particles ride along with the emitter.
        if (!p.world_space && p.has_last_pose_) {
            Quat dq = rot * glm::inverse(p.last_rotation_);
            for (Particle& q : p.particles_) {
                q.position = origin + dq * (q.position - p.last_position_);
                q.velocity = dq * q.velocity;
            }
        }
        p.last_position_ = origin;
        p.last_rotation_ = rot;
        p.has_last_pose_ = true;

        if (p.playing_) {
            p.emit_accumulator_ += std::max(0.0f, p.emission_rate) * dt;
            // The small bias keeps rate x step sums such as 5 x 0.2 from falling just short of a particle.
            int due = static_cast<int>(p.emit_accumulator_ + 1e-4f);
            p.emit_accumulator_ -= static_cast<float>(due);
            int room = std::max(0, p.max_particles_ - p.particle_count());
            int n = std::min(due, room); // no backlog builds up while the system is full
            const Vec3 fwd = rot * kForward;
            for (int i = 0; i < n; ++i) {
                Particle q;
                q.position = origin;
                q.velocity = cone_direction(rnd, fwd, p.spread_degrees) * p.start_speed;
                q.lifetime = p.lifetime;
                q.size = p.start_size;
                q.color = p.start_color;
                p.particles_.push_back(q);
            }
        }

        // The system's own object tree and the body it rides on never stop its particles.
        const Transform* own = &t;
        const Rigidbody* own_body = p.game_object().get_component_in_parent<Rigidbody>();
        PhysicsWorld::Impl::Filter accept = [own, own_body](const Collider& c) {
            if (c.transform().is_child_of(*own)) return false;
            return !own_body || c.attached_rigidbody() != own_body;
        };
        std::vector<GameObject*> hit_objects;
        const Vec3 fall = g * p.gravity * dt;
        const bool collide = p.collision && physics;
        // Move everything first, keeping each live particle's path and the box around all of them.
        moves.clear();
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (std::size_t i = 0; i < p.particles_.size(); ++i) {
            Particle& q = p.particles_[i];
            q.age += dt;
            if (q.age >= q.lifetime) continue;
            Vec3 from = q.position;
            q.velocity += fall;
            q.position += q.velocity * dt;
            if (collide && from != q.position) {
                moves.push_back({i, from});
                lo = glm::min(lo, glm::min(from, q.position));
                hi = glm::max(hi, glm::max(from, q.position));
            }
        }
        // Then one broadphase pass for the whole system, and each path against those candidates only.
        if (!moves.empty()) {
            PhysicsWorld::Impl& w = Access::world(*physics);
            w.gather(lo, hi, false, accept, batch);
            for (const Move& m : moves) {
                Particle& q = p.particles_[m.index];
                if (batch.candidates.empty()) break;
                if (auto hit = w.ray(batch, m.from, q.position)) {
                    GameObject* obj = &hit->collider->game_object();
                    if (std::find(hit_objects.begin(), hit_objects.end(), obj) == hit_objects.end())
                        hit_objects.push_back(obj);
                    if (p.kill_on_collision) {
                        q.age = q.lifetime; // dies below
                    } else {
                        // Bounce off with half the speed, just in front of the surface.
                        q.position = hit->point + hit->normal * 0.01f;
                        q.velocity = glm::reflect(q.velocity, hit->normal) * 0.5f;
                    }
                }
            }
        }
        for (Particle& q : p.particles_) {
            if (q.age >= q.lifetime) continue;
            float life = q.lifetime > 0.0f ? q.age / q.lifetime : 1.0f;
            q.color = lerp(p.start_color, p.end_color, life);
        }
        std::erase_if(p.particles_, [](const Particle& q) { return q.age >= q.lifetime; });
        for (GameObject* obj : hit_objects)
            hits.push_back({Ref<GameObject>(&p.game_object()), Ref<GameObject>(obj)});
    }

    // Both sides hear of each hit object once per step, after every system has moved.
    for (const Hit& h : hits) {
        GameObject* source = h.source.get();
        GameObject* target = h.target.get();
        if (!source || !target || source->is_pending_destroy() || target->is_pending_destroy()) continue;
        call_behaviours(*source, [&](Behaviour& b) { b.on_particle_collision(*target); });
        if (h.source.get() && h.target.get())
            call_behaviours(*target, [&](Behaviour& b) { b.on_particle_collision(*source); });
    }
}

} // namespace engine
