// The frame loop and the schedulers for delayed calls and sequences. The order of phases is documented in
// Runtime.h; everything here runs on the main thread.
#include "engine/core/Runtime.h"

#include "engine/core/MemoryStore.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
// Each thread has its own pointer. The constructor sets it and the destructor clears it.
thread_local Runtime* g_current = nullptr;
}

// The current pointer is set before the scenes are made, so code that asks for the runtime during
// their construction finds it. An empty scene is in place from the start because find and the
// frame loop dereference scene_ without a check.
Runtime::Runtime(std::uint64_t seed) : random_(seed), store_(std::make_shared<MemoryStore>()) {
    g_current = this;
    persistent_ = std::make_unique<Scene>(*this, -1, "DontDestroyOnLoad");
    scene_ = std::make_unique<Scene>(*this, -1, "Empty");
}

// The scenes go first, by hand: scene_ is declared before the hook lists, calls_ and running_, so
// by default it would outlive them, and forget_behaviour needs them. Coroutine frames still listed
// afterwards are destroyed here, since a handle does not free its frame.
Runtime::~Runtime() {
    scene_.reset();
    persistent_.reset();
    for (auto& r : running_)
        if (r.handle) r.handle.destroy();
    running_.clear();
    if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no runtime");
    return *g_current;
}
Runtime* Runtime::current_ptr() {
    return g_current;
}

// A null store selects a fresh in-memory one, so store() can always dereference.
void Runtime::set_store(std::shared_ptr<Store> s) {
    store_ = s ? std::move(s) : std::make_shared<MemoryStore>();
    bindings_.load(*store_);
}

// The condition keeps its own share of the load, so the load outlives the caller's pointer. A null
// load counts as finished.
WaitAwaiter wait_load(std::shared_ptr<AsyncLoad> load) {
    return wait_until([load] { return !load || load->is_done(); });
}

// ---- scenes ---------------------------------------------------------------------------------------------

void Runtime::register_scene(int build_index, std::string name, SceneBuilder builder) {
    builders_[build_index] = {std::move(name), std::move(builder)};
}

void Runtime::load_scene(int build_index) {
    if (!has_scene(build_index)) {
        log("cannot load scene " + std::to_string(build_index) + ": no such scene");
        return;
    }
    // During a frame, hooks of the old scene may still be on the call stack, so the switch waits
    // for apply_scene_switch. A later request in the same frame replaces an earlier one.
    if (in_frame_)
        requested_scene_ = build_index;
    else
        switch_to(build_index);
}

std::shared_ptr<AsyncLoad> Runtime::load_scene_async(int build_index) {
    auto op = std::make_shared<AsyncLoad>();
    op->index_ = build_index;
    if (!has_scene(build_index)) {
        log("cannot load scene " + std::to_string(build_index) + ": no such scene");
        // Marked done at once, so a sequence in wait_load does not wait forever for a scene that
        // cannot come.
        op->done_ = true;
        return op;
    }
    async_ = op;
    return op;
}

void Runtime::dont_destroy_on_load(GameObject& root) {
    if (root.scene_ == persistent_.get()) return;
    // Detached from its parent first, because the parent stays behind in a scene that a later load
    // destroys.
    root.transform().set_parent(nullptr, true);
    Scene& from = root.scene();
    auto it =
        std::find_if(from.objects_.begin(), from.objects_.end(), [&](auto& p) { return p.get() == &root; });
    if (it == from.objects_.end()) return;
    persistent_->adopt(*it);
}

// The index must be registered, as at() throws otherwise; both load functions check it. While the
// old scene is torn down scene_ is null, so teardown code must not call scene() or find().
void Runtime::switch_to(int build_index) {
    auto& entry = builders_.at(build_index);
    auto& builder =
        entry.second; // a plain reference: lambdas may not capture structured bindings in clang 14
    // The old scene goes first, with its sequences; persistent objects stay.
    scene_.reset();
    scene_ = std::make_unique<Scene>(*this, build_index, entry.first);
    scene_->building_ = true;
    // A builder that throws is logged, and finish_building still runs on whatever it had made.
    guarded("scene builder", [&] { builder(*scene_); });
    scene_->finish_building();
}

void Runtime::apply_scene_switch() {
    if (async_ && !async_->done_) {
        // Progress goes 0.3, 0.6, 0.9 over three frame ends, so the switch comes at the third at
        // the earliest. The scene itself is built in one go inside switch_to.
        async_->progress_ = std::min(0.9f, async_->progress_ + 0.3f);
        if (async_->progress_ >= 0.9f && async_->allow_scene_activation) {
            // async_ is released before the switch, so a load started by the new scene's builder
            // is not wiped out. A plain request still waiting is dropped in favour of this load.
            auto op = async_;
            async_.reset();
            requested_scene_ = -1;
            switch_to(op->index_);
            op->progress_ = 1.0f;
            op->done_ = true;
            return;
        }
    }
    if (requested_scene_ >= 0) {
        int idx = requested_scene_;
        requested_scene_ = -1;
        switch_to(idx);
    }
}

// The active scene wins when both scenes hold an object of that name.
GameObject* Runtime::find(std::string_view name) const {
    if (GameObject* g = scene_->find(name)) return g;
    return persistent_->find(name);
}
GameObject* Runtime::find_any(std::string_view name) const {
    if (GameObject* g = scene_->find_any(name)) return g;
    return persistent_->find_any(name);
}
GameObject* Runtime::find_with_tag(std::string_view tag) const {
    if (GameObject* g = scene_->find_with_tag(tag)) return g;
    return persistent_->find_with_tag(tag);
}

// ---- behaviours -----------------------------------------------------------------------------------------

void Runtime::behaviour_live(Behaviour& b, bool live) {
    // Repeated calls with the same state do nothing, which keeps live_count_ right and prevents
    // double entries. Bit h of hooks_ selects list h, and slots_[h] remembers the position there,
    // so leaving needs no search.
    if (live) {
        if (b.in_runtime_) return;
        b.in_runtime_ = true;
        ++live_count_;
        for (int h = 0; h < 3; ++h) {
            if (!(b.hooks_ & (1u << h))) continue;
            b.slots_[h] = static_cast<int>(hook_lists_[h].items.size());
            hook_lists_[h].items.push_back(&b);
        }
        // A behaviour switched off and on before its start is queued twice; run_starts skips the
        // second entry because started_ is set by then.
        if (!b.started_) start_queue_.push_back(&b);
    } else if (b.in_runtime_) {
        b.in_runtime_ = false;
        --live_count_;
        for (int h = 0; h < 3; ++h) {
            if (b.slots_[h] < 0) continue;
            // Only blanked, not erased: run_hook may be walking this list, and the slots of later
            // behaviours must stay valid.
            hook_lists_[h].items[b.slots_[h]] = nullptr;
            hook_lists_[h].dirty = true;
            b.slots_[h] = -1;
        }
    }
}

// Expects a single hook bit; a combination of bits matches no list and gives 0. Gaps are not
// counted.
int Runtime::hook_count(Behaviour::Hook hook) const {
    for (int h = 0; h < 3; ++h)
        if (hook == (1u << h)) {
            const auto& items = hook_lists_[h].items;
            return static_cast<int>(items.size() - std::count(items.begin(), items.end(), nullptr));
        }
    return 0;
}

// Removes the raw pointers to b from the hook lists, start queue and delayed calls. Its sequences
// are only flagged, because one of them may be the code running now; run_sequences destroys their
// frames later.
void Runtime::forget_behaviour(Behaviour& b) {
    behaviour_live(b, false);
    std::replace(start_queue_.begin(), start_queue_.end(), &b, static_cast<Behaviour*>(nullptr));
    cancel_all(b);
    for (auto& r : running_)
        if (r.raw == &b && r.state) r.state->stop_requested = true;
}

void Runtime::compact_behaviours() {
    for (int h = 0; h < 3; ++h) {
        HookList& list = hook_lists_[h];
        if (!list.dirty) continue;
        list.dirty = false;
        // Closing gaps shifts positions, so every slot is rewritten: [A, null, C] becomes [A, C]
        // and C's slot goes from 2 to 1. This must not happen during a hook walk.
        std::erase(list.items, nullptr);
        for (std::size_t i = 0; i < list.items.size(); ++i)
            list.items[i]->slots_[h] = static_cast<int>(i);
    }
}

// ---- delayed calls --------------------------------------------------------------------------------------

void Runtime::schedule(Behaviour& b, const CallKey& key, std::function<void()> fn, float delay, float rate) {
    const std::uint64_t order = call_order_++;
    // Due times are in scaled game time, and a negative delay counts as zero. A zero delay set in
    // update fires in the same frame, as delayed calls run after updates.
    const double due = time_.time + std::max(0.0f, delay);
    calls_.emplace(order, DelayedCall{Ref<Behaviour>(&b), &b, key, std::move(fn), due, rate});
    call_queue_.emplace(due, order);
    b.calls_.push_back(order);
}

// The owner must still exist, since its list is edited through raw. The map entry goes last
// because the other two erasures read from it.
void Runtime::drop_call(std::map<std::uint64_t, DelayedCall>::iterator it) {
    std::erase(it->second.raw->calls_, it->first);
    call_queue_.erase({it->second.due, it->first});
    calls_.erase(it);
}

void Runtime::cancel(Behaviour& b, const CallKey& key) {
    // Walks a copy, since drop_call erases from b.calls_.
    for (std::uint64_t order : std::vector(b.calls_))
        if (auto it = calls_.find(order); it != calls_.end() && it->second.key == key) drop_call(it);
}

void Runtime::cancel_all(Behaviour& b) {
    for (std::uint64_t order : b.calls_)
        if (auto it = calls_.find(order); it != calls_.end()) {
            call_queue_.erase({it->second.due, order});
            calls_.erase(it);
        }
    b.calls_.clear();
}

bool Runtime::has_scheduled(const Behaviour& b, const CallKey& key) const {
    for (std::uint64_t order : b.calls_)
        if (auto it = calls_.find(order); it != calls_.end() && it->second.key == key) return true;
    return false;
}

void Runtime::run_delayed_calls() {
    // Pick the due calls first: calls scheduled by a call wait at least until the next frame.
    std::vector<std::uint64_t> due;
    // Order numbers are collected rather than iterators, because a call may cancel others that are
    // due; those are then simply not found.
    for (auto q = call_queue_.begin(); q != call_queue_.end() && q->first <= time_.time; ++q)
        due.push_back(q->second);
    for (std::uint64_t order : due) {
        auto it = calls_.find(order);
        if (it == calls_.end()) continue; // cancelled by an earlier call
        DelayedCall& c = it->second;
        if (!c.owner) { // its owner is gone: never touch it
            call_queue_.erase({c.due, order});
            calls_.erase(it);
            continue;
        }
        auto fn = c.fn; // the call may cancel itself or schedule more
        // A one-shot call is removed before it runs, so it can schedule the same key again without
        // being mixed up with itself.
        if (c.rate < 0.0f) {
            drop_call(it);
        } else {
            // The queue is sorted by due time, so the entry is taken out and put back around the
            // change. The next time counts from the old due time, not from now: due 1.0 at rate
            // 0.1, fired at 1.25, becomes 1.1 and fires again next frame to catch up.
            call_queue_.erase({c.due, order});
            c.due += std::max(c.rate, 0.0001f);
            call_queue_.emplace(c.due, order);
        }
        guarded("delayed call", fn);
    }
}

// ---- sequences ------------------------------------------------------------------------------------------

SequenceHandle Runtime::start_sequence(Behaviour& owner, Sequence seq) {
    if (!seq.valid()) return {};
    return SequenceHandle(start_sequence_handle(owner, seq.release()));
}

std::shared_ptr<SequenceState> Runtime::start_sequence_handle(Behaviour& owner, Sequence::Handle h) {
    auto state = std::make_shared<SequenceState>();
    // The owner is set before the first resume, because the body runs right away up to its first
    // wait. A sequence that ends there never enters running_.
    h.promise().owner = &owner;
    h.resume();
    if (h.done()) {
        h.destroy();
        state->done = true;
        return state;
    }
    // Added after the first resume, so sequences started by the body stand ahead of it in the
    // list.
    running_.push_back(Running{Ref<Behaviour>(&owner), &owner, h, state});
    return state;
}

void Runtime::stop_sequences(Behaviour& b) {
    // Only a request: the frame is destroyed on the next pass, so a sequence may stop its own
    // behaviour's sequences while running.
    for (auto& r : running_)
        if (r.raw == &b && r.state) r.state->stop_requested = true;
}

bool Runtime::resume(Running& r) {
    Sequence::Handle h = r.handle;
    h.resume();
    return !h.done();
}

void Runtime::run_sequences(bool end_of_frame) {
    // The count is fixed here, so sequences started during this pass are first looked at in the
    // next one.
    std::size_t n = running_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Running& r = running_[i];
        if (!r.handle) continue;
        if (!r.owner || r.state->stop_requested) {
            r.handle.destroy();
            r.handle = {};
            // A stopped sequence also counts as done, which releases a parent waiting for it as a
            // child.
            r.state->done = true;
            continue;
        }
        const SequenceWait& w = r.handle.promise().wait;
        bool ready = false;
        if (end_of_frame) {
            ready = w.kind == SequenceWait::Kind::EndOfFrame;
        } else if (w.kind != SequenceWait::Kind::EndOfFrame && time_.frame_count > w.frame) {
            switch (w.kind) {
            case SequenceWait::Kind::None:
            case SequenceWait::Kind::NextFrame:
                ready = true;
                break;
            case SequenceWait::Kind::Seconds:
                ready = time_.time >= w.until_time;
                break;
            case SequenceWait::Kind::Until: {
                // A condition that throws leaves ready false and is asked again next frame.
                guarded("sequence condition", [&] { ready = !w.until || w.until(); });
                break;
            }
            case SequenceWait::Kind::Child:
                ready = !w.child || w.child->done;
                break;
            case SequenceWait::Kind::EndOfFrame:
                break;
            }
        }
        if (!ready) continue;
        // Handle and state are copied because r may dangle after the resume; the entry is reached
        // by index afterwards.
        Sequence::Handle h = r.handle;
        auto state = r.state;
        h.resume(); // may start more sequences and move running_
        if (h.done()) {
            h.destroy();
            state->done = true;
            running_[i].handle = {};
        }
    }
    std::erase_if(running_, [](auto& r) { return !r.handle; });
}

// ---- the frame ------------------------------------------------------------------------------------------

void Runtime::run_fixed_steps() {
    int steps = 0;
    const double dt = time_.fixed_delta_time;
    float frame_dt = time_.delta_time;
    // The tolerance keeps rounding from delaying a step. With 0.02 steps and 0.05 frames, the
    // first frame runs two steps and the second three, as the remainder carries over.
    while (time_.fixed_time + dt <= time_.time + 1e-9) {
        if (steps++ >= time_.max_fixed_steps_per_frame) {
            time_.fixed_time = time_.time; // drop the backlog rather than spiral
            break;
        }
        time_.fixed_time += dt;
        ++time_.fixed_step_count;
        time_.in_fixed_step = true;
        // Code run inside a step reads the step length from delta_time; the frame's value is put
        // back after each step.
        time_.delta_time = static_cast<float>(dt);
        run_hook(hook_lists_[1], "fixed_update", &Behaviour::fixed_update);
        // A copy: a system created during a step must not upset this loop.
        auto systems = scene_->systems_in_order();
        for (SceneSystem* s : systems)
            guarded("fixed step", [&] { s->fixed_step(float(dt)); });
        time_.in_fixed_step = false;
        time_.delta_time = frame_dt;
    }
}

void Runtime::run_starts() {
    // A start may make more behaviours live; they are started in further passes, and whatever
    // remains after 16 waits for the next frame.
    for (int pass = 0; pass < 16 && !start_queue_.empty(); ++pass) {
        auto queue = std::move(start_queue_);
        start_queue_.clear();
        for (Behaviour* b : queue) {
            if (!b || b->started_ || !b->is_live()) continue;
            // Set before the call, so a start that throws is not repeated. A behaviour skipped for
            // not being live is queued again when it becomes live.
            b->started_ = true;
            guarded("start", [&] { b->start(); });
        }
    }
}

void Runtime::run_hook(HookList& list, const char* what, void (Behaviour::*hook)()) {
    // Behaviours that become live during the walk join the next one; a hook that switches one off leaves a
    // gap, so the walk is never disturbed.
    const std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Behaviours lie all over the heap: ask for one a few places ahead while this one runs.
        if (i + 4 < list.items.size()) __builtin_prefetch(list.items[i + 4]);
        Behaviour* b = list.items[i];
        // A behaviour that has not started is passed over, so a fixed step before its start does
        // not reach it.
        if (b && b->started_) guarded(what, [&] { (b->*hook)(); });
    }
}

void Runtime::run_updates() {
    run_hook(hook_lists_[0], "update", &Behaviour::update);
}

void Runtime::run_late_updates() {
    run_hook(hook_lists_[2], "late_update", &Behaviour::late_update);
}

void Runtime::frame(float dt) {
    in_frame_ = true;
    ++time_.frame_count;
    if (dt < 0.0f) dt = 0.0f;
    time_.unscaled_delta_time = dt;
    time_.realtime_since_startup += dt;
    // With a time scale of 0 the hooks still run, but game time stands still, so no new fixed
    // steps, timed waits or later calls fall due.
    time_.delta_time = dt * time_.time_scale;
    time_.time += time_.delta_time;

    input_.begin_frame();
    for (auto& service : services_)
        guarded("frame service", service);
    run_fixed_steps();
    run_starts();
    run_updates();
    run_delayed_calls();
    run_sequences(false);
    run_late_updates();
    for (SceneSystem* s : scene_->systems_in_order())
        guarded("frame step", [&] { s->frame_step(time_.delta_time); });
    if (draw_) guarded("draw", draw_);
    run_sequences(true);
    // Destruction waits until here because Ref::get hands out raw pointers that must last the
    // frame. Compaction follows, to close the gaps it leaves.
    scene_->destroy_pending();
    persistent_->destroy_pending();
    compact_behaviours();
    in_frame_ = false;
    apply_scene_switch();
}

} // namespace engine
