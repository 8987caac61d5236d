// A short fly-in and fade of a title text (mission names). Playing restarts it from its first action.
//
// The object needs a UiRect (moved along x) and a Text (faded by its colour's alpha). The animation runs on
// unscaled frame time, so a title also plays while the game is frozen behind a panel. It ends with the text
// at its resting place and fully transparent. Playing does not switch the object on: an inactive object
// shows nothing and its animation waits.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace kit {

class TextAnimation : public engine::Behaviour {
  public:
    float fly_in_seconds = 0.4f;
    float hold_seconds = 1.5f;
    float fade_seconds = 0.6f;
    float fly_distance = 200.0f; // screen pixels the text travels in from

    enum class Phase { Idle, FlyIn, Hold, Fade };

    // Plays with the text component's current text (or the given one) from its first action, no delay.
    void play(const std::string& text = {});
    bool is_playing() const { return playing_; }
    float elapsed() const { return elapsed_; }
    Phase phase() const;
    float total_seconds() const;

    void update() override;

  private:
    void apply();
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float base_x_ = 0.0f;
    float base_alpha_ = 1.0f;
    bool has_base_ = false;
};

} // namespace kit
