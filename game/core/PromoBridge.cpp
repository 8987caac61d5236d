// The banner re-selection hook the promotion manager plugs in.
#include "game/core/PromoBridge.h"

#include "engine/core/Log.h"

namespace game::promo_bridge {

namespace {
std::function<void()>& reset_hook() {
    static std::function<void()> f;
    return f;
}
} // namespace

void reset_banners() {
    if (reset_hook()) engine::guarded("promotion refresh", reset_hook());
}

void set_reset_hook(std::function<void()> reset) {
    reset_hook() = std::move(reset);
}

} // namespace game::promo_bridge
