// The first-person walking character: keys, pointer and set inputs turned into kinematic steps with ray
// casts.
#include "kit/Walker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace engine;

namespace kit {

namespace {

constexpr float kSkin = 0.02f; // kept between the capsule and a wall
constexpr float kMaxPitch = 80.0f;
constexpr float kMinFacing = 0.2f; // grazing walls count as met at this angle's cosine

// The nearest solid hit that is not part of the walker itself.
std::optional<RaycastHit> cast(const PhysicsWorld& world, const Transform& self, const Collider* own,
                               Vec3 origin, const Vec3& dir, float max_distance) {
    float travelled = 0.0f;
    for (int i = 0; i < 6 && max_distance > 0.0f; ++i) {
        auto hit = world.raycast(origin, dir, max_distance, false, own);
        if (!hit) return std::nullopt;
        if (!hit->collider || !hit->collider->transform().is_child_of(self)) {
            hit->distance += travelled;
            return hit;
        }
        float skip = hit->distance + 0.01f;
        origin += dir * skip;
        travelled += skip;
        max_distance -= skip;
    }
    return std::nullopt;
}

} // namespace

void Walker::set_yaw(float deg) {
    yaw_ = repeat(deg, 360.0f);
    transform().set_rotation(angle_axis(yaw_, kUp));
}

void Walker::awake() {
    Vec3 f = transform().forward();
    if (std::fabs(f.x) + std::fabs(f.z) > 1e-4f) yaw_ = repeat(yaw_of(f), 360.0f);
    GameObject& g = game_object();
    if (!g.get_component<Collider>()) {
        auto& capsule = g.add_component<CapsuleCollider>(radius, height);
        capsule.set_center(Vec3(0.0f, height * 0.5f, 0.0f));
    }
    if (!g.get_component<Rigidbody>()) {
        auto& body = g.add_component<Rigidbody>(70.0f);
        body.set_kinematic(true);
        body.set_use_gravity(false);
        body.set_freeze_rotation(true);
    }
}

void Walker::on_disable() {
    fall_speed_ = 0.0f;
    if (auto* body = game_object().get_component<Rigidbody>(); body && !body->is_kinematic())
        body->set_velocity(Vec3(0.0f));
}

void Walker::update() {
    Runtime& rt = runtime();
    const Input& in = rt.input();
    float turn = turn_rate_ * rt.time().delta_time;
    if (in.get_mouse_button(MouseButton::Right)) {
        Vec2 d = in.pointer_delta();
        turn += d.x * turn_degrees_per_pixel;
        pitch_ = clamp(pitch_ - d.y * turn_degrees_per_pixel, -kMaxPitch, kMaxPitch);
    }
    // A gamepad's right stick looks around at a steady rate.
    const float look = stick_look_degrees_per_second * rt.time().delta_time;
    turn += in.axis(axes::kAimTurn) * look;
    if (float tilt = in.axis(axes::kAimTilt); tilt != 0.0f)
        pitch_ = clamp(pitch_ + tilt * look, -kMaxPitch, kMaxPitch);
    if (turn != 0.0f) set_yaw(yaw_ + turn);
    if (Transform* h = head.get()) h->set_local_rotation(angle_axis(pitch_, kRight));
}

void Walker::fixed_update() {
    Runtime& rt = runtime();
    const Input& in = rt.input();
    const float dt = rt.time().fixed_delta_time;

    float fwd = move_fwd_, side = move_side_;
    // On foot the driving keys walk: throttle forwards, reverse back, steering sideways.
    const Bindings& keys = rt.bindings();
    if (keys.held(in, Action::Throttle)) fwd += 1.0f;
    if (keys.held(in, Action::Reverse)) fwd -= 1.0f;
    if (keys.held(in, Action::SteerRight)) side += 1.0f;
    if (keys.held(in, Action::SteerLeft)) side -= 1.0f;
    fwd += in.axis(axes::kForward); // a gamepad's left stick
    side += in.axis(axes::kSteer);
    Vec2 stick(side, fwd);
    if (float len = glm::length(stick); len > 1.0f) stick /= len;
    const bool running = in.get_key(Key::LeftShift) || in.get_key(Key::RightShift);
    const float speed = running ? run_speed : walk_speed;

    const Quat facing = angle_axis(yaw_, kUp);
    Vec3 move = (facing * kForward * stick.y + facing * kRight * stick.x) * speed * dt;
    Vec3 pos = transform().position();

    const PhysicsWorld* world = scene().find_system<PhysicsWorld>();
    if (!world) {
        place(pos + move);
        return;
    }
    const Collider* own = game_object().get_component<Collider>();
    const Transform& self = transform();

    // Walls: the nearest hit at knee or chest height limits the step so the capsule keeps its radius to the
    // wall along the wall's normal; the rest of the step slides along the wall once.
    for (int pass = 0; pass < 2; ++pass) {
        float len = glm::length(move);
        if (len < 1e-6f) break;
        Vec3 dir = move / len;
        std::optional<RaycastHit> wall;
        for (float h : {step_height + 0.05f, height * 0.75f}) {
            auto hit = cast(*world, self, own, pos + kUp * h, dir, len + (radius + kSkin) / kMinFacing);
            if (hit && (!wall || hit->distance < wall->distance)) wall = hit;
        }
        Vec3 n = wall ? Vec3(wall->normal.x, 0.0f, wall->normal.z) : Vec3(0.0f);
        float nl = glm::length(n);
        if (!wall || nl < 1e-4f) {
            pos += move;
            break;
        }
        n /= nl;
        float facing = std::max(kMinFacing, -glm::dot(dir, n));
        float allowed = std::clamp(wall->distance - (radius + kSkin) / facing, 0.0f, len);
        pos += dir * allowed;
        Vec3 rest = move - dir * allowed;
        move = rest - n * glm::dot(rest, n);
    }

    // Ground: stand on what lies below within a step, otherwise fall.
    fall_speed_ += gravity * dt;
    float drop = fall_speed_ * dt;
    auto ground = cast(*world, self, own, pos + kUp * step_height, -kUp, step_height + drop + kSkin);
    if (ground) {
        pos.y = ground->point.y;
        fall_speed_ = 0.0f;
        grounded_ = true;
    } else {
        pos.y -= drop;
        grounded_ = false;
    }
    place(pos);
}

void Walker::place(const Vec3& p) {
    transform().set_position(p);
}

} // namespace kit
