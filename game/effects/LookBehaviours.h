// Small behaviours that make the city's content move the way it looks it should: wheels that roll
// and steer with their vehicle, diamonds that spin, fires whose flames and smoke follow their budget, and
// splashes where the water jet lands. None of them changes game state.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Camera;
class GameObject;
class Light;
class ParticleSystem;
class Shape;
class Transform;
} // namespace engine

namespace kit {
class RoadTraffic;
class TrafficVehicle;
class VehicleController;
} // namespace kit

namespace game {

// Turns a vehicle's wheel objects: each rolls about its axle by the distance travelled and the front ones
// steer. A player's vehicle is read through its controller's forward speed and steer angle; a traffic
// vehicle (no controller) through its lane speed and how fast it turns.
class WheelTurner : public engine::Behaviour {
  public:
    struct Wheel {
        engine::Ref<engine::Transform> transform;
        bool steers = false;
        float side = 1.0f; // +1 on the right, -1 on the left (the tyre's outer face looks outwards)
    };
    std::vector<Wheel> wheels;
    float radius = 0.4f;     // metres
    float wheel_base = 2.6f; // front to rear axle, for the traffic's steering

    float spin_degrees() const { return spin_; }
    float steer_degrees() const { return steer_; }
    void start() override;
    void update() override;
    void on_enable() override; // back from far away: the heading it last saw is stale

  private:
    engine::Ref<kit::VehicleController> controller_;
    engine::Ref<kit::TrafficVehicle> traffic_;
    float spin_ = 0.0f, steer_ = 0.0f;
    float last_yaw_ = 0.0f;
    bool has_yaw_ = false;
    // The angles the wheels were last turned to, and for how many wheels.
    std::size_t posed_wheels_ = ~std::size_t(0);
    float posed_spin_ = 0.0f, posed_steer_ = 0.0f;
};

class EngineSound;

// Keeps the frame-by-frame looks of the traffic (wheels that turn, engine notes that follow the speed) only
// on the vehicles near the eyes and ears of the game, the main camera (else the traffic's monitored
// transform): a vehicle farther than far_distance has its wheel turner and engine note switched off, one
// back within near_distance has them on again, and they catch up on their first frame. Each vehicle is
// looked at once every frames_per_pass frames. Sits on the traffic's object.
class NearTrafficDetail : public engine::Behaviour {
  public:
    float near_distance = 150.0f; // metres
    float far_distance = 170.0f;  // metres; the gap keeps a vehicle on the edge from switching every look
    int frames_per_pass = 8;

    // Whether the vehicle's looks are on now; a vehicle this has not looked at yet counts as near.
    bool is_near(const kit::TrafficVehicle& v) const;
    void update() override;

  private:
    struct Entry {
        engine::Ref<kit::TrafficVehicle> vehicle;
        engine::Ref<WheelTurner> wheels;
        engine::Ref<EngineSound> engine;
        bool near = true;
    };
    bool eyes(engine::Vec3& at);
    engine::Ref<engine::Camera> camera_; // the main camera, looked for again every so often
    int camera_age_ = 0;
    std::vector<Entry> entries_; // in step with the traffic's vehicle list
    std::size_t next_ = 0;
};

// Bobs its object gently up and down about where it rests (the diamonds; their spin is a `rotate`).
class Bobber : public engine::Behaviour {
  public:
    float bob_height = 0.15f;
    float bob_period = 2.0f;
    void start() override;
    void update() override;

  private:
    float clock_ = 0.0f;
    engine::Vec3 rest_{0.0f};
};

// Keeps a fire's looks in step with its budget (the flame system's maximum particle count): the flames
// shrink as water lowers it, extra flame tongues lose particles in proportion, and the smoke thins to a
// last wisp of steam and stops when the fire is out.
class FireLook : public engine::Behaviour {
  public:
    engine::Ref<engine::ParticleSystem> flames; // the budget
    std::vector<engine::Ref<engine::ParticleSystem>> tongues;
    engine::Ref<engine::ParticleSystem> smoke;
    engine::Ref<engine::Light> glow; // optional
    int full_budget = 1500;
    float full_size = 0.6f;
    float full_smoke_rate = 14.0f;
    float full_glow = 3.0f;
    void start() override;
    void update() override;

  private:
    std::vector<int> tongue_full_;
    int shown_budget_ = -1;
};

// While the fire engine's jet plays, follows the water's arc from the nozzle and keeps a splash emitter
// where it lands.
class JetSplash : public engine::Behaviour {
  public:
    engine::Ref<engine::ParticleSystem> jet;
    engine::Ref<engine::ParticleSystem> splash; // on an object of its own, moved to the landing point
    float speed = 25.0f;                        // the water's muzzle speed
    float gravity = 0.35f;                      // share of world gravity
    void update() override;
};

} // namespace game
