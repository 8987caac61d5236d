// The city's sound: engines on every vehicle with a motor (quiet ones on traffic), the siren, the hose and
// where its water lands, fires that crackle with their budget, the splash, the diamond chime, the ringing
// call, button clicks, result jingles and the level music. The city's builder puts them on its objects.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/physics/ParticleSystem.h"

#include <string>
#include <vector>

namespace kit {
class TrafficVehicle;
class VehicleController;
} // namespace kit

namespace game {

namespace city_volume {
// Loudness of the sounds, set by ear: the player's engine is the loudest thing on the road; the siren
// carries far down a street yet sits beside the engine from the chase camera; interface sounds are
// clear without being sharp.
inline constexpr float kPlayerEngine = 0.9f;
inline constexpr float kTrafficEngine = 0.28f;
inline constexpr float kSiren = 0.4f;
inline constexpr float kHose = 0.5f;
inline constexpr float kSpatter = 0.6f;
inline constexpr float kFire = 0.8f;
inline constexpr float kRing = 0.6f;
inline constexpr float kClick = 0.5f;
inline constexpr float kChime = 0.7f;
inline constexpr float kJingle = 0.7f;
inline constexpr float kMusic = 0.18f;
} // namespace city_volume

// An engine note that follows the vehicle on its object: a vehicle controller (pitch with speed and
// throttle, silent while the motor is killed) or a traffic vehicle (pitch with its speed).
class EngineSound final : public engine::Behaviour {
  public:
    engine::Ref<engine::AudioSource> source;
    float loudness = 1.0f;    // the source's volume at full throttle
    float pitch_scale = 1.0f; // per vehicle, so a street of engines does not drone in unison
    // Pitch of the engine clip at a ground speed (km/h) and throttle (0..1).
    static float pitch_for(float speed_kmh, float throttle);
    void update() override;
    void on_enable() override; // the note takes the revs at once on its first frame

  private:
    float pitch_ = 0.0f;
    engine::Ref<kit::VehicleController> controller_;
    engine::Ref<kit::TrafficVehicle> traffic_;
};

// Hiss while the jet on this object plays, and a spatter where its water lands.
class HoseSound final : public engine::Behaviour {
  public:
    engine::Ref<engine::ParticleSystem> jet;
    engine::Ref<engine::AudioSource> hiss;
    engine::Ref<engine::AudioSource> spatter; // on an object of its own, moved to the landing point
    void update() override;
    void on_particle_collision(engine::GameObject& other) override;

  private:
    double last_hit_ = -1.0;
};

// A crackle whose loudness follows the fire's budget; silent when it is out or its site is dark.
class FireSound final : public engine::Behaviour {
  public:
    engine::Ref<engine::ParticleSystem> fire;
    engine::Ref<engine::AudioSource> source;
    float loudness = 0.8f;
    void update() override;

  private:
    int full_budget_ = 0;
};

// Interface sounds that follow the game's panels and pickups: the ring while a call rings, the chime when
// a diamond goes, a jingle when a result panel opens.
class CityCues final : public engine::Behaviour {
  public:
    engine::Ref<engine::AudioSource> ui;   // one-shots: chime, jingles, clicks
    engine::Ref<engine::AudioSource> ring; // loop
    std::vector<engine::Ref<engine::GameObject>> diamonds;
    void start() override;
    void late_update() override;

  private:
    std::vector<bool> diamond_shown_;
    bool result_shown_ = false;
};

} // namespace game
