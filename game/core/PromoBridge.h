// Where the promotion manager plugs in: the menu and the mission controller ask it every few seconds to
// re-select its banners. Until a promotion manager registers, the calls do nothing.
#pragma once

#include <functional>

namespace game::promo_bridge {

// Re-selects the main banners, then the back-screen banners, when a promotion manager is registered.
void reset_banners();
void set_reset_hook(std::function<void()> reset);

} // namespace game::promo_bridge
