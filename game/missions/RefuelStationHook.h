// Where the refuelling station plugs in its advert sequence, so the mission-complete button can run it
// without depending on the station. While it is empty the button gives the controls back directly.
#pragma once

#include <functional>

namespace game {

struct RefuelStationHook {
    // The station's `ShowLoading_Advert`, reached through its instance; set when the station registers.
    // It outlives scenes, so it must reach the station through a weak Ref, never a raw this.
    static inline std::function<void()> ShowLoading_Advert;

    static void clear() { ShowLoading_Advert = nullptr; }
};

} // namespace game
