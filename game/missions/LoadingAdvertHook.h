// Where the loading-advert panel plugs into the call dispatchers, so a result panel can close through it.
#pragma once

#include <functional>

namespace game {

struct LoadingAdvertHook {
    // Starts the loading-advert sequence. The loading-advert panel sets it when it registers; while it is
    // empty the dispatchers close their result panels without the advert. It outlives scenes, so what it
    // calls must be reached through a weak Ref (a panel that is gone then shows nothing), never a raw this.
    static inline std::function<void()> ShowLoading_Advert;

    static void clear() { ShowLoading_Advert = nullptr; }
};

} // namespace game
