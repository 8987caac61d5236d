// What the water jet's fire rules need from the second call dispatcher, reached without depending on it:
// the dispatcher fills these in when it registers; all empty means the scene has no second dispatcher.
#pragma once

#include <functional>

namespace game {

struct SecondDispatcherHook {
    // True while the second dispatcher's instance exists.
    static inline std::function<bool()> exists;
    // Whether the job record it accepted last is marked active.
    static inline std::function<bool()> mission_active;
    // Receives the count of tagged fires put out, for the dispatcher's own completion count.
    static inline std::function<void(int)> set_total_fire_off;

    // The tagged-fire rule applies only when the dispatcher exists and its accepted job is active.
    static bool job_running() { return exists && exists() && mission_active && mission_active(); }

    static void clear() {
        exists = nullptr;
        mission_active = nullptr;
        set_total_fire_off = nullptr;
    }
};

} // namespace game
