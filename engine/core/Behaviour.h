// A component with frame hooks: the game's logic lives in Behaviours. Delayed calls and sequences started
// by a behaviour belong to it and end with it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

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

    // The frame hooks a behaviour class defines. The frame loop keeps one list per hook and calls only the
    // behaviours that define it, so objects that wait for contacts or buttons cost nothing per frame.
    enum Hook : unsigned { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };
    template <class T> static constexpr unsigned hooks_of() {
        static_assert(std::is_base_of_v<Behaviour, T>);
        unsigned m = 0;
        // A hook the class cannot show us (a private override) counts as defined.
        if constexpr (!requires { &T::update; } ||
                      !std::is_same_v<decltype(&T::update), void (Behaviour::*)()>)
            m |= kUpdate;
        if constexpr (!requires { &T::fixed_update; } ||
                      !std::is_same_v<decltype(&T::fixed_update), void (Behaviour::*)()>)
            m |= kFixedUpdate;
        if constexpr (!requires { &T::late_update; } ||
                      !std::is_same_v<decltype(&T::late_update), void (Behaviour::*)()>)
            m |= kLateUpdate;
        return m;
    }
    unsigned hooks() const { return hooks_; }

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
    friend class GameObject;
    bool started_ = false;
    bool in_runtime_ = false;          // live as far as the frame loop knows
    unsigned hooks_ = kAllHooks;       // narrowed by add_component to what the class defines
    int slots_[3] = {-1, -1, -1};      // index in each hook's list (update, fixed, late) while live
    std::vector<std::uint64_t> calls_; // the delayed calls it has pending, by schedule order
};

} // namespace engine
