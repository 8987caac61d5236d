// Failing soft on scene data: index and handle lookups that log the caller's message and hand back a fallback
// instead of reading past a list the level designer filled. The message is text or a function that builds
// it, so a check that passes costs no string.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

namespace checked_detail {
template <class M> void say(M&& message) {
    if constexpr (std::is_invocable_v<M>)
        log(std::forward<M>(message)());
    else
        log(std::string_view(message));
}
} // namespace checked_detail

// True when i indexes c.
template <class C, std::integral I> bool in_range(const C& c, I i) {
    if constexpr (std::is_signed_v<I>)
        if (i < 0) return false;
    return static_cast<std::size_t>(i) < std::size(c);
}

// True when i indexes c; otherwise logs the message and gives false.
template <class C, class M> bool check_index(const C& c, int i, M&& message) {
    if (in_range(c, i)) return true;
    checked_detail::say(std::forward<M>(message));
    return false;
}

// The element at i, or null after logging the message when i is outside c.
template <class C, class M> auto* element_at(C& c, int i, M&& message) {
    decltype(&c[0]) none = nullptr;
    return check_index(c, i, std::forward<M>(message)) ? &c[static_cast<std::size_t>(i)] : none;
}

// A copy of the element at i, or the fallback after logging the message (lists of bools included).
template <class C, class V, class M> auto value_at(const C& c, int i, V fallback, M&& message) {
    using T = std::decay_t<decltype(c[0])>;
    return check_index(c, i, std::forward<M>(message)) ? T(c[static_cast<std::size_t>(i)]) : T(fallback);
}

// Writes the element at i, or logs the message and writes nothing; true when written.
template <class C, class V, class M> bool set_at(C& c, int i, V&& value, M&& message) {
    if (!check_index(c, i, std::forward<M>(message))) return false;
    c[static_cast<std::size_t>(i)] = std::forward<V>(value);
    return true;
}

// What the weak handle at i points at, or null after logging the message when i is outside the list or the
// handle is empty (never set, or its object destroyed).
template <class C, class M> auto* ref_at(const C& refs, int i, M&& message) {
    decltype(refs[0].get()) none = nullptr;
    auto* target = in_range(refs, i) ? refs[static_cast<std::size_t>(i)].get() : none;
    if (!target) checked_detail::say(std::forward<M>(message));
    return target;
}

} // namespace engine
