// Base of everything a scene owns (objects and components) and the weak reference the game holds them by.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace engine {

// An empty weak handle dereferenced: a bug in our code, not bad data. It names the handle's type.
class EmptyRefError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Throw: the hook guard logs the error and ends that hook call, the frame goes on (what a player gets).
// Abort: stop at once with the message, so the bug is seen where it happens (the default in debug builds).
enum class EmptyRefPolicy { Throw, Abort };
void set_empty_ref_policy(EmptyRefPolicy policy);
EmptyRefPolicy empty_ref_policy();
[[noreturn]] void empty_ref_dereferenced(const std::type_info& type);

class Object : public std::enable_shared_from_this<Object> {
  public:
    Object() : id_(next_id()) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True once the object was actually destroyed (end of frame or scene unload); its references read empty.
    bool is_destroyed() const { return destroyed_; }
    // True from the moment destruction was requested until it happens.
    bool is_pending_destroy() const { return pending_destroy_ || destroyed_; }
    std::uint64_t instance_id() const { return id_; }

  protected:
    friend class Scene;
    friend class GameObject;
    friend class Runtime;
    bool destroyed_ = false;
    bool pending_destroy_ = false;

  private:
    static std::uint64_t next_id() {
        static std::uint64_t n = 0;
        return ++n;
    }
    std::uint64_t id_;
};

// A weak reference: empty when unset, when its target was destroyed, or when the target no longer exists.
// Scene objects live and die on the game's thread, so a handle only looks whether its target still exists
// (no lock, no atomic write to the shared count) and then hands out the pointer it keeps.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* raw) {
        if (raw) {
            ptr_ = std::static_pointer_cast<T>(static_cast<Object*>(raw)->shared_from_this());
            raw_ = raw;
        }
    }
    Ref(T& raw) : Ref(&raw) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p), raw_(p.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(std::static_pointer_cast<T>(other.lock())) {}

    T* get() const {
        if (!raw_ || ptr_.expired() || static_cast<const Object*>(raw_)->is_destroyed()) return nullptr;
        return raw_; // the scene keeps the target alive for the rest of the frame
    }
    std::shared_ptr<T> lock() const {
        auto s = ptr_.lock();
        if (!s || static_cast<const Object*>(s.get())->is_destroyed()) return {};
        return s;
    }
    explicit operator bool() const { return get() != nullptr; }
    // A hint that the target is about to be used: its memory is asked for now, nothing is read.
    void prefetch() const { __builtin_prefetch(raw_); }
    // Dereferencing an empty handle throws EmptyRefError (or aborts, see EmptyRefPolicy).
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* p = get();
        if (!p) empty_ref_dereferenced(typeid(T));
        return *p;
    }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;
};

} // namespace engine
