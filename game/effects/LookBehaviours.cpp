// Wheels, spinning diamonds, fire looks and jet splashes.
#include "game/effects/LookBehaviours.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/looks/Camera.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/effects/CitySound.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

namespace {
constexpr float kGravity = 9.81f;
}

// --- wheels ----------------------------------------------------------------------------------------------

void WheelTurner::start() {
    controller_ = game_object().get_component<kit::VehicleController>();
    traffic_ = game_object().get_component<kit::TrafficVehicle>();
}

void WheelTurner::update() {
    const float dt = runtime().time().delta_time;
    if (dt <= 0.0f) return;
    for (const Wheel& w : wheels)
        w.transform.prefetch(); // the wheels are turned below, after the driver is asked for its speed
    // The traffic adds its driver after the prefab is made, so look again until one is found.
    if (!controller_ && !traffic_) traffic_ = game_object().get_component<kit::TrafficVehicle>();
    float speed = 0.0f; // m/s along the vehicle's forward
    if (auto* vc = controller_.get()) {
        speed = vc->forward_speed_kmh() / 3.6f;
        steer_ = vc->steer_angle_degrees();
    } else if (auto* tv = traffic_.get()) {
        speed = tv->speed;
        // The steer angle that turns at the rate the lane turns the vehicle: tan(a) = wheel_base * yaw rate /
        // v.
        const float yaw = yaw_of(transform().forward());
        float rate = has_yaw_ ? glm::radians(delta_angle(last_yaw_, yaw)) / dt : 0.0f;
        last_yaw_ = yaw;
        has_yaw_ = true;
        float target = speed > 0.5f ? glm::degrees(std::atan(wheel_base * rate / speed)) : 0.0f;
        steer_ = move_towards(steer_, std::clamp(target, -35.0f, 35.0f), 120.0f * dt);
    }
    spin_ = repeat(spin_ + glm::degrees(speed * dt / std::max(radius, 0.05f)), 360.0f);
    // A vehicle at rest: its wheels already stand as these angles turn them.
    if (posed_wheels_ == wheels.size() && posed_spin_ == spin_ && posed_steer_ == steer_) return;
    posed_wheels_ = wheels.size();
    posed_spin_ = spin_;
    posed_steer_ = steer_;
    // Roll the cylinder onto its side (axle along x), spin it about the axle, then steer it.
    const Quat roll[2] = {quat_from_euler({spin_, 0.0f, -90.0f}), quat_from_euler({spin_, 0.0f, 90.0f})};
    const Quat steer = angle_axis(steer_, kUp);
    for (const Wheel& w : wheels) {
        Transform* t = w.transform.get();
        if (!t) continue;
        const Quat& r = roll[w.side > 0.0f ? 1 : 0];
        t->set_local_rotation(w.steers ? steer * r : r);
    }
}

void WheelTurner::on_enable() {
    has_yaw_ = false;
    posed_wheels_ = ~std::size_t(0);
}

// --- the traffic's looks near the camera -----------------------------------------------------------------

bool NearTrafficDetail::eyes(Vec3& at) {
    // Finding the main camera means a look at every object, so the one found is kept while it is live (and
    // looked for again every ten seconds, in case another took over; every second while there is none).
    Camera* cam = camera_.get();
    if (cam && !cam->is_live()) {
        cam = nullptr;
        camera_age_ = 0; // lost: look at once
    }
    if (camera_age_ <= 0 || camera_age_ >= (cam ? 600 : 60)) {
        camera_ = cam = Camera::main();
        camera_age_ = 0;
    }
    ++camera_age_;
    if (cam) {
        at = cam->transform().position();
        return true;
    }
    if (auto* traffic = game_object().get_component<kit::RoadTraffic>())
        if (Transform* t = traffic->monitored_transform()) {
            at = t->position();
            return true;
        }
    return false;
}

bool NearTrafficDetail::is_near(const kit::TrafficVehicle& v) const {
    for (const Entry& e : entries_)
        if (e.vehicle.get() == &v) return e.near;
    return true;
}

void NearTrafficDetail::update() {
    auto* traffic = game_object().get_component<kit::RoadTraffic>();
    if (!traffic) return;
    const auto& vehicles = traffic->vehicles();
    const std::size_t old_n = entries_.size(), n = vehicles.size();
    entries_.resize(n);
    if (n == 0) return;
    Vec3 at(0.0f);
    const bool seen = eyes(at); // nobody looking: every vehicle keeps its looks
    const float near2 = near_distance * near_distance;
    const float far_d = std::max(far_distance, near_distance), far2 = far_d * far_d;
    // A slice of the list per frame, and the vehicles that joined it since the last frame at once. One
    // that moved to another slot (the list closes its gaps) is seen again when its new slot's turn comes.
    const std::size_t per = static_cast<std::size_t>(std::max(frames_per_pass, 1));
    const std::size_t slice = (n + per - 1) / per;
    if (next_ >= n) next_ = 0;
    const std::size_t first = next_, last = std::min(n, first + slice);
    next_ = last;
    auto look = [&](std::size_t i) {
        Entry& e = entries_[i];
        kit::TrafficVehicle* v = vehicles[i].get();
        if (!v || v->is_pending_destroy()) {
            e = Entry{};
            return;
        }
        const bool fresh = e.vehicle.get() != v;
        if (fresh) {
            e.vehicle = v;
            e.wheels = v->game_object().get_component<WheelTurner>();
            e.engine = v->game_object().get_component<EngineSound>();
        }
        bool near = true;
        if (seen) {
            const Vec3 d = v->position() - at;
            const float dd = d.x * d.x + d.z * d.z;
            near = (e.near && !fresh) ? dd <= far2 : dd <= near2;
        }
        if (near == e.near && !fresh) return;
        e.near = near;
        if (WheelTurner* w = e.wheels.get()) w->set_enabled(near);
        if (EngineSound* s = e.engine.get()) s->set_enabled(near);
    };
    for (std::size_t i = first; i < last; ++i)
        look(i);
    for (std::size_t i = std::max(old_n, last); i < n; ++i)
        look(i);
}

// --- diamonds --------------------------------------------------------------------------------------------

void Bobber::start() {
    rest_ = transform().local_position();
}

void Bobber::update() {
    const float dt = runtime().time().delta_time;
    clock_ = repeat(clock_ + dt, std::max(bob_period, 0.01f));
    float bob = std::sin(clock_ / std::max(bob_period, 0.01f) * 6.2831853f) * bob_height;
    transform().set_local_position(rest_ + Vec3(0.0f, bob, 0.0f));
}

// --- fires -----------------------------------------------------------------------------------------------

void FireLook::start() {
    for (auto& t : tongues)
        tongue_full_.push_back(t ? t->max_particles() : 0);
}

void FireLook::update() {
    ParticleSystem* f = flames.get();
    if (!f) return;
    const int budget = f->max_particles();
    if (budget == shown_budget_) return;
    shown_budget_ = budget;
    const float share = std::clamp(float(budget) / float(std::max(full_budget, 1)), 0.0f, 1.0f);
    f->start_size = full_size * (0.7f + 0.3f * share); // the renderer shrinks flames with the budget too
    for (std::size_t i = 0; i < tongues.size() && i < tongue_full_.size(); ++i)
        if (ParticleSystem* t = tongues[i].get())
            t->set_max_particles(int(std::lround(tongue_full_[i] * share)));
    if (ParticleSystem* s = smoke.get()) {
        if (budget > 0) {
            s->emission_rate = full_smoke_rate * (0.3f + 0.7f * share);
            s->start_color = Color(0.18f, 0.17f, 0.16f, 0.55f);
            if (!s->is_playing()) s->play();
        } else {
            s->stop(); // the last puffs drift off
        }
    }
    if (Light* l = glow.get()) l->intensity = full_glow * share;
}

// --- jet splash ------------------------------------------------------------------------------------------

void JetSplash::update() {
    ParticleSystem* j = jet.get();
    ParticleSystem* s = splash.get();
    if (!j || !s) return;
    const PhysicsWorld* world = scene().find_system<PhysicsWorld>();
    if (!j->is_playing() || !j->is_live() || !world) {
        if (s->is_playing()) s->stop();
        return;
    }
    // Step along the arc in short chords until it meets something solid.
    Vec3 p = j->transform().position();
    Vec3 v = j->transform().forward() * speed;
    const Vec3 g(0.0f, -kGravity * gravity, 0.0f);
    const Collider* own = nullptr;
    const float step = 0.12f;
    for (int i = 0; i < 24; ++i) {
        Vec3 next = p + v * step + g * (0.5f * step * step);
        Vec3 d = next - p;
        float len = glm::length(d);
        if (len > 1e-4f) {
            auto hit = world->raycast(p, d / len, len, false, own);
            if (hit && !hit->collider->transform().is_child_of(j->transform().root())) {
                s->transform().set_position(hit->point + hit->normal * 0.1f);
                s->transform().set_rotation(look_rotation(hit->normal, kForward));
                if (!s->is_playing()) s->play();
                return;
            }
        }
        p = next;
        v += g * step;
    }
    if (s->is_playing()) s->stop();
}

} // namespace game
