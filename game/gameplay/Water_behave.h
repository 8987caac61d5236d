// A deep-water volume: when the player drives in, a splash plays, the motor dies, the screen goes black with
// a blinking text and, after a while, the vehicle is put back at the scene's respawn point.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <deque>
#include <memory>

namespace engine {
struct AudioClip;
class Text;
} // namespace engine

namespace game {

class Water_behave : public engine::Behaviour {
  public:
    engine::Prefab splash;
    engine::Prefab split;
    engine::Ref<engine::GameObject> splash_obj;
    engine::Ref<engine::GameObject> slpit_obj;
    engine::Ref<engine::GameObject> blackScreen;
    // The vehicle camera's object: its audio source plays the splash, its follow camera freezes.
    engine::Ref<engine::GameObject> camera;
    engine::Ref<engine::Transform> Player;
    std::shared_ptr<engine::AudioClip> water_sound;
    bool respawn_at_mission = false;
    engine::Ref<engine::Text> LoadingText;
    bool Loading_text = false;
    float waitTime = 0.0f;
    float xtime = 3.0f;

    void start() override;
    void update() override;
    void on_trigger_enter(engine::Collider& other) override;

    void Off_splash();
    void Off_split();
    void ReSpawn();
    void blackscreenoff();

  private:
    // Every entry spawns a split and schedules its own Off_split: a second entry while the first split still
    // shows must not leave that one in the scene, so each Off_split takes the oldest split still out.
    std::deque<engine::Ref<engine::GameObject>> splits_out_;
};

} // namespace game
