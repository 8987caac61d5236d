// Where the promotion catalogue plugs in its banner re-selection, so gameplay controllers can refresh the
// banners without depending on it. Until the catalogue registers, the refresh does nothing.
#pragma once

#include <functional>

namespace game {

struct PromoRefreshHook {
    // Set by the promotion manager when it registers; both empty means there is none in this run.
    static inline std::function<void()> ResetMainBanners;
    static inline std::function<void()> ResetBackscreenBanners;

    static void clear() {
        ResetMainBanners = nullptr;
        ResetBackscreenBanners = nullptr;
    }
};

} // namespace game
