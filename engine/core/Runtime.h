// The runtime: clocks, input, random source, store, scenes and the frame loop that drives every hook.
//
// One frame, in this order:
//   1. input snapshot, then frame services (downloads handed over)
//   2. fixed steps of 0.02 s of game time: fixed hooks, then each scene system (physics step, trigger
//      enter/stay/exit, particle contacts)
//   3. first-frame hooks (start) of behaviours that became live
//   4. every-frame hooks (update)
//   5. due delayed calls
//   6. sequences resumed (waits for seconds, next frame, conditions)
//   7. late hooks (late_update), then each scene system's frame step
//   8. drawing (desktop only)
//   9. end-of-frame waits
//  10. destruction of objects and components marked during the frame
//  11. a requested scene switch
//
// Each frame hook keeps its own list of the live behaviours whose class defines it (Behaviour::hooks_of),
// in the order they became live, so behaviours that only wait for contacts or buttons cost nothing per
// frame. Delayed calls wait in a queue ordered by due time, then by the order they were scheduled.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Bindings.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/core/Store.h"
#include "engine/core/Time.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using SceneBuilder = std::function<void(Scene&)>;
class AsyncLoad;

// Lets a sequence wait for a background scene load to finish (activation included).
WaitAwaiter wait_load(std::shared_ptr<AsyncLoad> load);

// A scene being loaded in the background. Progress climbs to 0.9 and holds there until activation is allowed.
class AsyncLoad {
  public:
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    bool allow_scene_activation = true;
    int build_index() const { return index_; }

  private:
    friend class Runtime;
    int index_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
};

class Runtime {
  public:
    explicit Runtime(std::uint64_t seed = 1);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this thread; exactly one exists at a time.
    static Runtime& current();
    static Runtime* current_ptr();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    // The saved progress store; an in-memory one until the app sets another.
    Store& store() { return *store_; }
    // Setting the store also reads the player's key bindings from it.
    void set_store(std::shared_ptr<Store> s);
    // The controls table every key consumer reads (engine/core/Bindings.h).
    Bindings& bindings() { return bindings_; }

    // Scenes by build index: 0 is the menu, level n is n + 1.
    void register_scene(int build_index, std::string name, SceneBuilder builder);
    bool has_scene(int build_index) const { return builders_.count(build_index) != 0; }
    // Replaces the scene after the current frame (or at once when no frame is running).
    void load_scene(int build_index);
    std::shared_ptr<AsyncLoad> load_scene_async(int build_index);
    Scene& scene() { return *scene_; }
    Scene& persistent_scene() { return *persistent_; }
    int scene_build_index() const { return scene_->build_index(); }
    // Keeps an object (and its children) alive across later scene loads.
    void dont_destroy_on_load(GameObject& root);

    // Across the active and the persistent scene.
    GameObject* find(std::string_view name) const;
    GameObject* find_with_tag(std::string_view tag) const;
    GameObject* find_any(std::string_view name) const;
    template <class T> T* find_object_of_type(bool include_inactive = false) const {
        if (T* t = scene_->find_object_of_type<T>(include_inactive)) return t;
        return persistent_->find_object_of_type<T>(include_inactive);
    }

    // Runs one frame of dt real seconds.
    void frame(float dt);
    void run_frames(int n, float dt) {
        for (int i = 0; i < n; ++i)
            frame(dt);
    }
    bool in_frame() const { return in_frame_; }
    // Live behaviours, and delayed calls waiting to fire (for stats and tests).
    int live_behaviour_count() const { return live_count_; }
    int pending_call_count() const { return static_cast<int>(calls_.size()); }
    // Live behaviours that define one frame hook (those the frame loop calls for it).
    int hook_count(Behaviour::Hook hook) const;
    void set_draw_hook(std::function<void()> draw) { draw_ = std::move(draw); }
    // Services polled at the start of every frame, right after the input snapshot (the download
    // facility hands its finished results over here, so sequences see them in the same frame).
    void add_frame_service(std::function<void()> service) { services_.push_back(std::move(service)); }
    void set_time_scale(float s) { time_.time_scale = s < 0.0f ? 0.0f : s; }

    // Calls f, logging instead of throwing; the frame goes on after a fault.
    template <class F> void guarded(const char* what, F&& f);

  private:
    friend class Behaviour;
    friend class Component;
    friend class GameObject;
    friend class Scene;
    friend struct Sequence::ChildAwaiter;

    struct DelayedCall {
        Ref<Behaviour> owner;
        Behaviour* raw;
        CallKey key;
        std::function<void()> fn;
        double due;
        float rate; // < 0: once
    };
    struct Running {
        Ref<Behaviour> owner;
        Behaviour* raw;
        Sequence::Handle handle;
        std::shared_ptr<SequenceState> state;
    };

    void behaviour_live(Behaviour& b, bool live);
    void schedule(Behaviour& b, const CallKey& key, std::function<void()> fn, float delay, float rate);
    void cancel(Behaviour& b, const CallKey& key);
    void cancel_all(Behaviour& b);
    bool has_scheduled(const Behaviour& b, const CallKey& key) const;
    SequenceHandle start_sequence(Behaviour& owner, Sequence seq);
    std::shared_ptr<SequenceState> start_sequence_handle(Behaviour& owner, Sequence::Handle h);
    void stop_sequences(Behaviour& b);
    bool resume(Running& r); // false once finished
    void forget_behaviour(Behaviour& b);

    void run_fixed_steps();
    void run_starts();
    struct HookList;
    void run_hook(HookList& list, const char* what, void (Behaviour::*hook)());
    void run_updates();
    void run_late_updates();
    void run_delayed_calls();
    void run_sequences(bool end_of_frame);
    void apply_scene_switch();
    void switch_to(int build_index);
    void compact_behaviours();
    void drop_call(std::map<std::uint64_t, DelayedCall>::iterator it);

    Time time_;
    Input input_;
    Bindings bindings_;
    Random random_;
    std::shared_ptr<Store> store_;
    std::map<int, std::pair<std::string, SceneBuilder>> builders_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> scene_;
    int requested_scene_ = -1;
    std::shared_ptr<AsyncLoad> async_;
    bool in_frame_ = false;
    std::function<void()> draw_;
    std::vector<std::function<void()>> services_;

    // One list per frame hook, of the live behaviours that define it, in the order they became live.
    // Behaviours that stop being live leave a gap, closed at the end of the frame.
    struct HookList {
        std::vector<Behaviour*> items;
        bool dirty = false;
    };
    HookList hook_lists_[3]; // update, fixed_update, late_update
    std::vector<Behaviour*> start_queue_;
    int live_count_ = 0;
    // Delayed calls by schedule order, and the queue of (due time, order) they fire from: equal due times
    // fire in the order they were scheduled.
    std::map<std::uint64_t, DelayedCall> calls_;
    std::set<std::pair<double, std::uint64_t>> call_queue_;
    std::uint64_t call_order_ = 0;
    std::vector<Running> running_;
};

template <class F> void Runtime::guarded(const char* what, F&& f) {
    engine::guarded(what, std::forward<F>(f));
}

} // namespace engine
