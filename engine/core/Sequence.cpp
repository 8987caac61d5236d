// The waits a sequence can suspend on; the runtime decides when each is over.
#include "engine/core/Sequence.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <exception>

namespace engine {

// Turns a co_await into a wait record in the suspended coroutine's promise, which the runtime
// reads to decide when to resume. The free functions fill the record from the current runtime's
// clock; awaiting another sequence starts it first and then waits on its shared state. An
// exception that escapes a sequence is logged and ends that sequence.
void Sequence::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        log(std::string("fault in sequence: ") + e.what());
    } catch (...) {
        log("fault in sequence");
    }
}

bool Sequence::ChildAwaiter::await_ready() {
    return !child.valid();
}

bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
    Behaviour* owner = parent.promise().owner;
    // release() empties child, so destroying this awaiter does not destroy the coroutine just
    // handed to the runtime.
    state = Runtime::current().start_sequence_handle(*owner, child.release());
    if (state->done) return false; // finished without waiting: carry on at once
    parent.promise().wait =
        SequenceWait{SequenceWait::Kind::Child, 0.0, Runtime::current().time().frame_count, {}, state};
    return true;
}

static SequenceWait make_wait(SequenceWait::Kind k) {
    SequenceWait w;
    w.kind = k;
    w.frame = Runtime::current().time().frame_count;
    return w;
}

WaitAwaiter wait_seconds(float seconds) {
    SequenceWait w = make_wait(SequenceWait::Kind::Seconds);
    // At game time 12.0, waiting 0.5 sets 12.5 as the time to reach.
    w.until_time = Runtime::current().time().time + seconds;
    return WaitAwaiter{std::move(w)};
}
WaitAwaiter next_frame() {
    return WaitAwaiter{make_wait(SequenceWait::Kind::NextFrame)};
}
WaitAwaiter end_of_frame() {
    return WaitAwaiter{make_wait(SequenceWait::Kind::EndOfFrame)};
}
WaitAwaiter wait_until(std::function<bool()> condition) {
    SequenceWait w = make_wait(SequenceWait::Kind::Until);
    w.until = std::move(condition);
    return WaitAwaiter{std::move(w)};
}

} // namespace engine
