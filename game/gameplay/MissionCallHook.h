// Where the second call dispatcher tells the scene controller whether a call is accepted, for the direction
// arrow. Until a dispatcher plugs in, no call is accepted and the arrow stays off.
#pragma once

#include <functional>

namespace game {

struct MissionCallHook {
    // Set by the dispatcher; empty means no dispatcher exists.
    static inline std::function<bool()> second_dispatcher_accepted;

    static bool accepted() { return second_dispatcher_accepted && second_dispatcher_accepted(); }
};

} // namespace game
