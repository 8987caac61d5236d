// The screen flash.
#include "game/effects/FlashCamera.h"

#include "engine/core/Runtime.h"
#include "game/effects/FlashingSetting.h"

namespace game {

void FlashCamera::MineHit() {
    peak_ = FlashingSetting::reduced() ? kFaintPeak : 1.0f;
    flash = true;
    if (engine::UiGroup* g = myCG.get()) g->alpha = peak_;
}

void FlashCamera::update() {
    if (!flash) return;
    engine::UiGroup* g = myCG.get();
    if (!g) {
        flash = false;
        return;
    }
    // The same one-second fade from whatever height the flash started at.
    g->alpha -= runtime().time().delta_time * peak_;
    if (g->alpha <= 0.0f) {
        g->alpha = 0.0f;
        flash = false;
    }
}

} // namespace game
