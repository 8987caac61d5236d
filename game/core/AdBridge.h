// Banner advert calls from the game's panels. They go to the ad manager when one has registered its hooks
// and do nothing otherwise, so a scene runs the same with or without advertising.
#pragma once

#include <functional>

namespace game::ad_bridge {

void hide_banner();
void show_banner();

// The ad manager registers what hiding and showing do; empty functions make the calls no-ops again.
void set_banner_hooks(std::function<void()> hide, std::function<void()> show);
void clear_banner_hooks();

} // namespace game::ad_bridge
