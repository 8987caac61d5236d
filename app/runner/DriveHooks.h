// The runner's tester driving on the city level: the water cannon kept on a named object, cruising the
// lanes, and driving by road to a named object, with the demo pilot's lane driving.
#pragma once

#include "app/runner/GameHooks.h"

namespace app {

// Adds the aim, cruise and route hooks (and goto's road points) to `hooks`.
void add_drive_hooks(GameHooks& hooks);

// Cruising speed, above the speed at which calls ring.
inline constexpr float kCruiseKmh = 45.0f;

} // namespace app
