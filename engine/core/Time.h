// The clocks of the frame loop. Game time is scaled and stops at time scale 0; real time is not.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    double time = 0.0;                // game time in seconds (scaled)
    float delta_time = 0.0f;          // this frame's scaled duration (the fixed step inside fixed hooks)
    float unscaled_delta_time = 0.0f; // this frame's real duration
    float fixed_delta_time = 0.02f;   // 50 Hz physics
    float time_scale = 1.0f;
    double fixed_time = 0.0;             // game time of the last fixed step
    double realtime_since_startup = 0.0; // unscaled, since the runtime started
    std::uint64_t frame_count = 0;       // frames completed before this one
    std::uint64_t fixed_step_count = 0;  // fixed steps run since the runtime started
    bool in_fixed_step = false;
    int max_fixed_steps_per_frame = 8; // catch-up cap so a slow frame cannot snowball
};

} // namespace engine
