// Frame-spanning sequences: C++20 coroutines that a behaviour starts and the frame loop resumes.
//
//   Sequence Blink() {
//       while (true) { toggle(); co_await wait_seconds(0.5f); }
//   }
//   start_sequence(Blink());
//
// A sequence waits for game seconds (stopped while the time scale is 0), the next frame, the end of the
// frame, a condition, or another sequence. It is destroyed with its owner or its owner's scene.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Behaviour;

struct SequenceState {
    bool done = false;
    bool stop_requested = false;
};

// What a suspended sequence waits for.
struct SequenceWait {
    enum class Kind { None, Seconds, NextFrame, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    double until_time = 0.0;     // Seconds: game time to reach
    std::uint64_t frame = 0;     // NextFrame: resume in a frame after this one
    std::function<bool()> until; // Until: resume once true (checked once a frame)
    std::shared_ptr<SequenceState> child;
};

class Sequence {
  public:
    struct promise_type {
        SequenceWait wait;
        Behaviour* owner = nullptr;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a sequence inside another starts it under the same owner and waits until it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

  private:
    Handle h_;
};

struct Sequence::ChildAwaiter {
    Sequence child;
    std::shared_ptr<SequenceState> state;
    bool await_ready();
    bool await_suspend(Handle parent);
    void await_resume() {}
};
inline Sequence::ChildAwaiter Sequence::operator co_await() && {
    return ChildAwaiter{std::move(*this), nullptr};
}

// A started sequence: ask whether it ended, or stop it.
class SequenceHandle {
  public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::shared_ptr<SequenceState> s) : state_(std::move(s)) {}
    bool done() const { return !state_ || state_->done; }
    void stop() {
        if (state_) state_->stop_requested = true;
    }

  private:
    std::shared_ptr<SequenceState> state_;
};

struct WaitAwaiter {
    SequenceWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

// Waits the given seconds of game time.
WaitAwaiter wait_seconds(float seconds);
// Resumes in the sequence phase of the next frame, whatever the time scale.
WaitAwaiter next_frame();
// Resumes after this frame's drawing.
WaitAwaiter end_of_frame();
// Resumes in the first frame in which the condition holds (checked once a frame).
WaitAwaiter wait_until(std::function<bool()> condition);

} // namespace engine
