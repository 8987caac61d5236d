// What the scene controller asks of the call dispatchers above it, sent through the scene's signals so the
// gameplay never includes the missions (see engine/core/Signal.h).
#pragma once

namespace game {

// Whether the second call dispatcher has a call accepted, for the direction arrow; it connects when it
// wakes. Unanswered (no dispatcher) reads as no call, and the arrow stays off.
struct SecondCallAccepted {
    bool accepted = false;
};

} // namespace game
