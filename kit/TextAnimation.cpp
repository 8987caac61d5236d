// The title fly-in: slide in from the left, hold, fade out, all on unscaled frame time.
#include "kit/TextAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <algorithm>

using namespace engine;

namespace kit {

// Negative durations count as zero, here as in phase() and apply(), so all three agree on where
// each stage ends. The defaults give 0.4 + 1.5 + 0.6 = 2.5 seconds.
float TextAnimation::total_seconds() const {
    return std::max(0.0f, fly_in_seconds) + std::max(0.0f, hold_seconds) + std::max(0.0f, fade_seconds);
}

TextAnimation::Phase TextAnimation::phase() const {
    if (!playing_) return Phase::Idle;
    float fly = std::max(0.0f, fly_in_seconds), hold = std::max(0.0f, hold_seconds);
    if (elapsed_ < fly) return Phase::FlyIn;
    if (elapsed_ < fly + hold) return Phase::Hold;
    return Phase::Fade;
}

void TextAnimation::play(const std::string& text) {
    UiRect* rect = game_object().get_component<UiRect>();
    Text* label = game_object().get_component<Text>();
    if (!rect && !label) {
        log("text animation on " + name() + ": no text or rect to animate");
        return;
    }
    if (!has_base_) {
        // The rest pose is taken once: a replay mid-flight must not start from where the text was caught.
        base_x_ = rect ? rect->x : 0.0f;
        // A label that starts out fully transparent rests at alpha 1 instead; scaling from 0 would
        // keep the title invisible throughout.
        base_alpha_ = label && label->color.a > 0.0f ? label->color.a : 1.0f;
        has_base_ = true;
    }
    if (label && !text.empty()) label->text = text;
    elapsed_ = 0.0f;
    playing_ = true;
    // Poses the text at its starting offset at once, without waiting for the next update().
    apply();
}

void TextAnimation::update() {
    if (!playing_) return;
    elapsed_ += runtime().time().unscaled_delta_time;
    // Cleared before apply(), so the last frame takes the not-playing branch and lands exactly on
    // base_x_ with alpha 0, however far elapsed_ overshot.
    if (elapsed_ >= total_seconds()) playing_ = false;
    apply();
}

void TextAnimation::apply() {
    UiRect* rect = game_object().get_component<UiRect>();
    Text* label = game_object().get_component<Text>();
    float fly = std::max(0.0f, fly_in_seconds), hold = std::max(0.0f, hold_seconds);
    float fade = std::max(0.0f, fade_seconds);
    float x = base_x_, alpha = base_alpha_;
    if (!playing_) {
        alpha = 0.0f;
    } else if (elapsed_ < fly) {
        // fly is above zero here, since elapsed_ is never negative and is less than it.
        float t = elapsed_ / fly;
        // At t = 0.5 this gives 0.75, so with fly_distance 200 the text is 50 pixels left of rest.
        float eased = 1.0f - (1.0f - t) * (1.0f - t); // decelerates into place
        x = base_x_ - fly_distance * (1.0f - eased);
    } else if (elapsed_ >= fly + hold) {
        // A zero fade jumps straight to transparent instead of dividing by zero.
        float t = fade > 0.0f ? (elapsed_ - fly - hold) / fade : 1.0f;
        alpha = base_alpha_ * (1.0f - clamp01(t));
    }
    if (rect) rect->x = x;
    if (label) label->color.a = alpha;
}

} // namespace kit
