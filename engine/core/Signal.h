// A scene's signal: one module emits an event, the modules that connected to it handle it, and neither
// includes the other. The scene keeps one signal per event type (Scene::signal), so unloading the scene
// clears every connection. An event is a plain struct; a question is an event whose handlers fill in the
// answer (emit returns the event as the handlers left it), so a lower layer can ask a higher one.
#pragma once

#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class SignalBase {
  public:
    virtual ~SignalBase() = default;
};

template <class Event> class Signal final : public SignalBase {
  public:
    using Handler = std::function<void(Event&)>;
    // Names one connection; 0 names none.
    using Connection = std::uint64_t;

    // Handlers run in the order they were connected.
    Connection connect(Handler handler) { return add(std::move(handler), nullptr); }
    // A handler that belongs to an object (usually the connecting component): once the object is
    // destroyed the handler is never called again, as if disconnected.
    Connection connect(Object& owner, Handler handler) { return add(std::move(handler), &owner); }

    // Safe from inside a handler, also for the running handler itself; an unknown connection is ignored.
    void disconnect(Connection connection) {
        for (Slot& slot : slots_)
            if (slot.id == connection) slot.handler = nullptr;
        if (emitting_ == 0) compact();
    }

    // True while some handler would run.
    bool connected() const {
        for (const Slot& slot : slots_)
            if (live(slot)) return true;
        return false;
    }

    // Calls every live handler connected before the call began, and returns the event as they left it.
    Event emit(Event event = {}) {
        const std::size_t count = slots_.size();
        {
            Emitting guard{*this};
            for (std::size_t i = 0; i < count; ++i) {
                if (!live(slots_[i])) continue;
                Handler handler = slots_[i].handler; // a handler may connect and so move the slots
                handler(event);
            }
        }
        if (emitting_ == 0) compact();
        return event;
    }

  private:
    struct Slot {
        Connection id = 0;
        Handler handler;
        bool owned = false;
        std::weak_ptr<Object> owner;
    };
    struct Emitting {
        Signal& signal;
        explicit Emitting(Signal& s) : signal(s) { ++signal.emitting_; }
        ~Emitting() { --signal.emitting_; }
        Emitting(const Emitting&) = delete;
        Emitting& operator=(const Emitting&) = delete;
    };

    Connection add(Handler handler, Object* owner) {
        if (!handler) return 0;
        Slot slot;
        slot.id = ++last_id_;
        slot.handler = std::move(handler);
        if (owner) {
            slot.owned = true;
            slot.owner = owner->weak_from_this();
        }
        slots_.push_back(std::move(slot));
        return slots_.back().id;
    }

    static bool live(const Slot& slot) {
        if (!slot.handler) return false;
        if (!slot.owned) return true;
        std::shared_ptr<Object> owner = slot.owner.lock();
        return owner && !owner->is_destroyed();
    }

    void compact() {
        std::erase_if(slots_, [](const Slot& slot) { return !live(slot); });
    }

    std::vector<Slot> slots_;
    Connection last_id_ = 0;
    int emitting_ = 0;
};

} // namespace engine
