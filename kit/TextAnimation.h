// A short fly-in and fade of a title text (mission names). Playing restarts it from its first action.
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

    // Plays with the text component's current text (or the given one) from its first action, no delay.
    void play(const std::string& text = {});
    bool is_playing() const { return playing_; }
    float elapsed() const { return elapsed_; }

    void update() override;

private:
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float base_x_ = 0.0f;
    bool has_base_ = false;
};

} // namespace kit
