// The drivable vehicle on the physics layer's ray-cast vehicle body: four suspension rays carry the chassis,
// the rear wheels drive, all four brake, the front ones steer. The game holds a vehicle through its body's
// drag.
#include "kit/VehicleController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleBody.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace kit {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMsToKmh = 3.6f;
constexpr float kClearanceOfRadius = 0.7f; // chassis bottom above the ground at rest, in wheel radii
constexpr float kRollInfluence = 0.1f;     // side forces act low on the body, so hard turns do not tip it
constexpr float kCoastDecel = 0.4f;        // m/s^2 of rolling resistance with the throttle off
constexpr float kParkSpeedKmh = 1.5f;      // below this, with no throttle, the brakes hold the vehicle
// The front wheels turn no further than keeps the turn's pull within this share of the tyres' grip, so a
// vehicle at speed takes the widest turn its tyres hold rather than sliding wide.
constexpr float kSteerGripShare = 0.55f;
constexpr float kCentreRate = 2.5f; // the wheels come back to straight this many times faster than they turn
// Driving against the way the vehicle rolls (reverse while it still moves forward, or the other way round)
// brakes down to this speed; only then does the motor take it the other way.
constexpr float kTurnAroundKmh = 2.0f;
constexpr float kFrontBrakeShare =
    0.6f; // of the brakes' total, so a vehicle braking into a turn stays straight

} // namespace

struct VehicleController::Impl {
    std::unique_ptr<VehicleBody> vehicle;
    Ref<Rigidbody> body;
};

// ---- tunings --------------------------------------------------------------------------------------------

VehicleTuning VehicleTuning::read(const engine::data::Node& n) {
    n.only({"mass", "body_size", "wheel_radius", "wheel_base", "track_width", "suspension_rest",
            "suspension_stiffness", "engine_force", "brake_force", "max_speed_kmh", "reverse_speed_kmh",
            "max_steer_degrees", "steer_speed", "friction_slip", "center_of_mass"});
    auto positive = [&n](const char* key) {
        float v = n.number(key);
        if (!(v > 0.0f)) n[key].fail("should be above 0");
        return v;
    };
    VehicleTuning t;
    t.mass = positive("mass");
    t.body_size = n.vec3("body_size");
    if (!(t.body_size.x > 0.0f && t.body_size.y > 0.0f && t.body_size.z > 0.0f))
        n["body_size"].fail("each side should be above 0");
    t.wheel_radius = positive("wheel_radius");
    t.wheel_base = positive("wheel_base");
    t.track_width = positive("track_width");
    t.suspension_rest = positive("suspension_rest");
    t.suspension_stiffness = positive("suspension_stiffness");
    t.engine_force = positive("engine_force");
    t.brake_force = positive("brake_force");
    t.max_speed_kmh = positive("max_speed_kmh");
    t.reverse_speed_kmh = positive("reverse_speed_kmh");
    t.max_steer_degrees = positive("max_steer_degrees");
    t.steer_speed = positive("steer_speed");
    t.friction_slip = positive("friction_slip");
    t.center_of_mass = n.vec3("center_of_mass");
    return t;
}

// ---- the controller -------------------------------------------------------------------------------------

VehicleController::VehicleController(VehicleTuning tuning)
    : tuning_(tuning), impl_(std::make_unique<Impl>()) {
    // Keep the chassis arithmetic sane whatever the scene put in.
    tuning_.mass = std::max(tuning_.mass, 1.0f);
    tuning_.wheel_radius = std::max(tuning_.wheel_radius, 0.05f);
    tuning_.suspension_rest = std::max(tuning_.suspension_rest, 0.05f);
    tuning_.suspension_stiffness = std::max(tuning_.suspension_stiffness, 1.0f);
    tuning_.body_size = glm::max(tuning_.body_size, Vec3(0.1f));
}

VehicleController::~VehicleController() = default;

float VehicleController::steer_reach(float kmh) const {
    const float v = kmh / kMsToKmh;
    const float pull = kSteerGripShare * tuning_.friction_slip * kGravity; // m/s^2 across the turn
    if (v * v * std::tan(glm::radians(tuning_.max_steer_degrees)) <= pull * tuning_.wheel_base)
        return tuning_.max_steer_degrees;
    return glm::degrees(std::atan(pull * tuning_.wheel_base / (v * v)));
}

float VehicleTuning::ride_height() const {
    return body_size.y * 0.5f + kClearanceOfRadius * wheel_radius;
}

void VehicleController::set_input(float throttle, float steer, float brake, bool handbrake) {
    auto clean = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; };
    throttle_ = clean(throttle, -1.0f, 1.0f);
    steer_ = clean(steer, -1.0f, 1.0f);
    brake_ = clean(brake, 0.0f, 1.0f);
    handbrake_ = handbrake;
}

void VehicleController::start_motor() {
    motor_ = true;
}

void VehicleController::kill_motor() {
    motor_ = false;
}

float VehicleController::speed_kmh() const {
    const Rigidbody* rb = impl_->body.get();
    if (!rb) return 0.0f;
    Vec3 v = rb->velocity();
    Vec3 up = transform().up();
    return glm::length(v - up * glm::dot(v, up)) * kMsToKmh;
}

float VehicleController::forward_speed_kmh() const {
    const Rigidbody* rb = impl_->body.get();
    if (!rb) return 0.0f;
    return glm::dot(rb->velocity(), transform().forward()) * kMsToKmh;
}

int VehicleController::wheel_count() const {
    return impl_->vehicle ? impl_->vehicle->wheel_count() : 0;
}

Vec3 VehicleController::wheel_position(int i) const {
    if (i < 0 || i >= wheel_count() || !impl_->body) return transform().position();
    return impl_->vehicle->wheel_position(i);
}

bool VehicleController::wheel_on_ground(int i) const {
    if (i < 0 || i >= wheel_count()) return false;
    return impl_->vehicle->wheel_on_ground(i);
}

void VehicleController::awake() {
    GameObject& g = game_object();
    Rigidbody* rb = g.get_component<Rigidbody>();
    if (!rb) rb = &g.add_component<Rigidbody>(tuning_.mass);
    bool has_solid = false;
    for (Collider* c : g.get_components_in_children<Collider>(true))
        has_solid |= !c->is_trigger();
    if (!has_solid) g.add_component<BoxCollider>(tuning_.body_size);
    // The origin is the middle of the chassis box; the centre of mass sits lower to keep the vehicle upright.
    rb->set_center_of_mass(tuning_.center_of_mass);
    rb->set_can_sleep(false);
    impl_->body = Ref<Rigidbody>(rb);

    Impl& m = *impl_;
    VehicleSuspension springs;
    const float k = tuning_.suspension_stiffness;
    springs.stiffness = k;
    springs.compression = 0.3f * 2.0f * std::sqrt(k); // spring rates are per unit of chassis mass
    springs.damping = 0.5f * 2.0f * std::sqrt(k);
    springs.max_travel = tuning_.suspension_rest;
    springs.friction_slip = tuning_.friction_slip;
    springs.max_force = rb->mass() * kGravity * 1.5f; // per wheel: six times its share at rest
    m.vehicle = std::make_unique<VehicleBody>(*rb, springs);

    // Wheel tops, so that at rest each wheel just touches the ground under the chassis.
    const float sag = kGravity / (4.0f * k);
    const float ground = -tuning_.ride_height();
    const float top = ground + tuning_.wheel_radius + tuning_.suspension_rest - sag;
    const float x = tuning_.track_width * 0.5f, z = tuning_.wheel_base * 0.5f;
    const Vec3 points[4] = {
        {-x, top, z}, {x, top, z}, {-x, top, -z}, {x, top, -z}}; // front left, right; rear
    for (int i = 0; i < 4; ++i) {
        VehicleWheel w;
        w.connection = points[i] - tuning_.center_of_mass; // measured from the centre of mass
        w.direction = {0.0f, -1.0f, 0.0f};
        w.axle = {-1.0f, 0.0f, 0.0f};
        w.rest_length = tuning_.suspension_rest;
        w.radius = tuning_.wheel_radius;
        w.front = i < 2;
        w.roll_influence = kRollInfluence;
        m.vehicle->add_wheel(w);
    }
    m.vehicle->reset_suspension();
}

void VehicleController::on_enable() {
    if (impl_->vehicle) impl_->vehicle->attach(scene().system<PhysicsWorld>());
}

void VehicleController::on_disable() {
    // The wheels keep carrying the body; with nobody driving it rolls out against light resistance.
    Impl& m = *impl_;
    if (!m.vehicle) return;
    const Rigidbody* rb = m.body.get();
    float coast = (rb ? rb->mass() : tuning_.mass) * 0.25f * kCoastDecel * runtime().time().fixed_delta_time;
    for (int i = 0; i < m.vehicle->wheel_count(); ++i) {
        m.vehicle->set_engine_force(i, 0.0f);
        m.vehicle->set_brake(i, coast);
    }
}

void VehicleController::on_destroy() {
    if (impl_->vehicle) impl_->vehicle->detach();
}

void VehicleController::fixed_update() {
    Impl& m = *impl_;
    Rigidbody* rb = m.body.get();
    if (!m.vehicle) return;
    if (!rb || !rb->is_live()) return; // no chassis in the world: nothing to drive
    VehicleBody& v = *m.vehicle;
    const float dt = runtime().time().fixed_delta_time;

    // Steering: the wheels follow the input at steer_speed (full input in 1 / steer_speed seconds, whatever
    // the speed), come back to straight faster still, and turn at most as far as the grip holds at this
    // speed.
    const float speed = speed_kmh();
    const bool returning = std::fabs(steer_) < std::fabs(steer_position_) || steer_ * steer_position_ < 0.0f;
    const float rate = tuning_.steer_speed * (returning ? kCentreRate : 1.0f);
    steer_position_ = move_towards(steer_position_, steer_, rate * dt);
    steer_angle_ = steer_position_ * steer_reach(speed);
    for (int i = 0; i < 2; ++i)
        v.set_steering(i, glm::radians(steer_angle_));

    // Drive: the motor's pull fades as the vehicle nears its top speed. Driving against the way it rolls
    // brakes it first.
    const float fwd = forward_speed_kmh();
    const bool against = throttle_ * fwd < 0.0f && std::fabs(fwd) > kTurnAroundKmh;
    float drive = 0.0f;
    if (motor_ && brake_ <= 0.0f && !handbrake_ && throttle_ != 0.0f && !against) {
        float limit = throttle_ > 0.0f ? tuning_.max_speed_kmh : tuning_.reverse_speed_kmh;
        float along = throttle_ > 0.0f ? fwd : -fwd;
        float x = std::clamp(along / limit, 0.0f, 1.0f);
        drive = throttle_ * tuning_.engine_force * (1.0f - x * x * x * x);
    }
    // Brakes are impulses per wheel and step, more of them on the front wheels; with no throttle the wheels
    // roll against a light resistance, and near a standstill they hold the vehicle so it does not creep.
    const float per_wheel_mass = rb->mass() * 0.25f;
    float pedal = against ? std::max(brake_, std::fabs(throttle_)) : brake_;
    float brake = pedal * tuning_.brake_force;
    float idle = 0.0f;
    if (drive == 0.0f)
        idle = std::fabs(fwd) < kParkSpeedKmh && throttle_ == 0.0f ? tuning_.brake_force
                                                                   : per_wheel_mass * kCoastDecel * dt;
    for (int i = 0; i < 4; ++i) {
        bool rear = i >= 2;
        v.set_engine_force(i, rear ? drive * 0.5f : 0.0f);
        float b = std::max(brake * 2.0f * (rear ? 1.0f - kFrontBrakeShare : kFrontBrakeShare), idle);
        if (rear && handbrake_) b = std::max(b, tuning_.brake_force * 2.0f);
        v.set_brake(i, b);
    }
    if (drive != 0.0f || speed > 0.1f) rb->wake_up();
}

} // namespace kit
