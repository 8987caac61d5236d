// Behaviour of the story missions' content: the helicopter's flight, mission 2's finish ring,
// the getaway car, and a director that resets each mission's props when it starts and keeps the rope car,
// drums, rain and arrow with the player's vehicle.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class GameObject;
class Image;
} // namespace engine
namespace kit {
class Minimap;
}

namespace game {

// Flies the helicopter of mission 2 along its route over the streets, then lands it on its pad and opens the
// mission's second stage (`HumanMethod`). Switching it on starts the flight again from the first stage.
class HeliFlight : public engine::Behaviour {
  public:
    std::vector<engine::Vec3> route; // ground points under the flight
    engine::Vec3 pad{0.0f};
    float altitude = 28.0f;
    float speed = 10.0f; // m/s, a little slower than a fire engine in the streets
    engine::Ref<engine::GameObject> rotor, tail_rotor;

    enum class Phase { Flying, Landing, Landed };
    Phase phase() const { return phase_; }

    void on_enable() override;
    void update() override;

  private:
    Phase phase_ = Phase::Flying;
    float s_ = 0.0f;
};

// Mission 2 ends in success when the player's vehicle reaches this ring while the chase is still on.
class HeliFinish : public engine::Behaviour {
  public:
    void on_trigger_enter(engine::Collider& other) override;
};

// The getaway car of mission 4: drives its loop while the player chases, waits when the player falls far
// behind, and once the arrest bar is full pulls over at its stop and lights the arrest ring behind it.
class GetawayDriver : public engine::Behaviour {
  public:
    static constexpr float kArrestFull = 300.0f; // 6 s of contact at 50 a second
    std::vector<engine::Vec3> loop;
    float start_s = 0.0f, stop_s = 0.0f;
    float speed = 7.5f; // m/s on the straights
    float ride_height = 0.8f;
    engine::Ref<engine::GameObject> final_point;
    engine::Ref<engine::Image> arrest_bar;

    bool stopped() const { return stopped_; }
    float distance_travelled() const { return s_; }

    void on_enable() override;
    void fixed_update() override;

  private:
    void pose_at(float s);
    float s_ = 0.0f;
    float target_s_ = -1.0f; // where it stops; < 0 while fleeing
    bool stopped_ = false;
};

// Resets each mission's props when its objects are switched on, and keeps the pieces that ride with the
// player (rope car, drums, rain, arrow) with the current vehicle. Adds the start rings and the running
// mission's targets to the minimap.
class StoryDirector : public engine::Behaviour {
  public:
    // The director created last.
    static inline engine::Ref<StoryDirector> Instance;

    engine::Ref<engine::GameObject> rope_holder, drum_holder;
    std::vector<engine::Ref<engine::GameObject>> checkpoints4, checkpoints5;
    engine::Vec3 arrow_target{0.0f};
    engine::Ref<kit::Minimap> minimap;
    std::vector<engine::Ref<engine::GameObject>> map_targets; // shown on the minimap while active

    void awake() override;
    void update() override;
    void late_update() override;

    // Where the running mission sends the player next: the last of its goals that shows (the landed
    // helicopter's finish ring after the helicopter, the arrest ring after the getaway car, the lit
    // checkpoint of the chain); null while no mission runs.
    engine::Transform* next_point() const;

  private:
    void started(int index);
    void ended(int index);
    std::vector<bool> was_on_;
    engine::Ref<engine::GameObject> carried_by_;
};

} // namespace game
