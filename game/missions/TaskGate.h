// One task at a time: whether a call may ring or a mission ring may open its intro, judged from what the two
// call dispatchers and the story missions are doing right now. A call that finds another task under way
// waits; its own wait rules apply once the way is clear.
#pragma once

namespace game {

class CALLSYSTEM;
class MisisonCallSystem;

struct TaskGate {
    // Seconds a call rings unanswered before it counts as declined.
    static constexpr float kRingSeconds = 20.0f;

    // The first dispatcher has a call ringing, a job running or ending, or its result panel up.
    static bool first_dispatcher_busy();
    // The same for the second dispatcher.
    static bool second_dispatcher_busy();
    // A story mission's intro, run or result panel is under way.
    static bool story_busy();

    // Whether the given dispatcher may ring now: neither the other dispatcher nor a story mission is busy.
    static bool may_ring(const CALLSYSTEM& asking);
    static bool may_ring(const MisisonCallSystem& asking);
    // Whether a mission ring may open its intro: no call rings and no call job runs or shows its result.
    static bool rings_open();
};

} // namespace game
