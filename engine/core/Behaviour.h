// A component with frame hooks: the game's logic lives in Behaviours. Delayed calls and sequences started
// by a behaviour belong to it and end with it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

#include <cstring>
#include <functional>
#include <string>

namespace engine {

class Collider;

// Identifies a member function for delayed calls, so it can be cancelled by naming it again.
struct CallKey {
    unsigned char bytes[32] = {};
    bool operator==(const CallKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    template <class M> static CallKey of(M member) {
        static_assert(sizeof(M) <= sizeof(bytes));
        CallKey k;
        std::memcpy(k.bytes, &member, sizeof(M));
        return k;
    }
};

class Behaviour : public Component {
  public:
    ~Behaviour() override;

    // Frame hooks, called only while the behaviour is live. start runs once before its first update.
    virtual void start() {}
    virtual void update() {}
    virtual void fixed_update() {}
    virtual void late_update() {}

    // Physics contacts, delivered after each fixed step, also to disabled behaviours of an active object.
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_stay(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    // Particles of `other`'s system hit this object, or this object's particle system hit `other`.
    virtual void on_particle_collision(GameObject& /*other*/) {}

    // Delayed calls of the behaviour's own operations, timed in game seconds.
    template <class T> void invoke(void (T::*fn)(), float delay) {
        schedule(
            CallKey::of(fn), [this, fn] { (static_cast<T*>(this)->*fn)(); }, delay, -1.0f);
    }
    template <class T> void invoke_repeating(void (T::*fn)(), float delay, float rate) {
        schedule(
            CallKey::of(fn), [this, fn] { (static_cast<T*>(this)->*fn)(); }, delay, rate);
    }
    template <class T> void cancel_invoke(void (T::*fn)()) { cancel(CallKey::of(fn)); }
    template <class T> bool is_invoking(void (T::*fn)()) const { return has_scheduled(CallKey::of(fn)); }
    void cancel_all_invokes();

    // Starts a sequence now: it runs until its first wait, then resumes from the frame loop.
    SequenceHandle start_sequence(Sequence seq);
    void stop_all_sequences();

  private:
    void schedule(const CallKey& key, std::function<void()> fn, float delay, float rate);
    void cancel(const CallKey& key);
    bool has_scheduled(const CallKey& key) const;

    friend class Runtime;
    friend class Scene;
    bool started_ = false;
    int slot_ = -1; // index in the scene's update list while live
};

} // namespace engine
