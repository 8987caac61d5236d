// One value of the saved progress store, shared by the memory and SQLite stores so both read alike.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <variant>

namespace engine {

// int, float or text; the index is the kind.
using StoreValue = std::variant<int, float, std::string>;

// The kind's name as the store file and the runner's dump spell it: "int", "float" or "text".
inline const char* store_kind_name(const StoreValue& v) {
    switch (v.index()) {
    case 0:
        return "int";
    case 1:
        return "float";
    default:
        return "text";
    }
}

// Same kind and same value. Floats compare by their bits, so rewriting -0 over 0 is a change and a
// repeated NaN would not be (the stores refuse NaN anyway).
inline bool store_values_equal(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

} // namespace engine
