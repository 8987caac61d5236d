// The in-memory store: a sorted map from key to a kinded value, with the same rules as the file-backed one.
#include "engine/core/MemoryStore.h"

#include "engine/core/Log.h"

#include <cmath>

namespace engine {

namespace {
// Keeps typed values in a sorted map and counts the changes made to it. Reads go through
// find_kind, which yields null both for a missing key and for a value of another kind, so the
// getters fall back to the caller's default in either case. Writes go through put, which skips
// values equal to the stored one.
template <class T, class Map> const T* find_kind(const Map& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : std::get_if<T>(&it->second);
}
} // namespace

int MemoryStore::get_int(std::string_view key, int def) {
    const int* v = find_kind<int>(values_, key);
    return v ? *v : def;
}

float MemoryStore::get_float(std::string_view key, float def) {
    const float* v = find_kind<float>(values_, key);
    return v ? *v : def;
}

std::string MemoryStore::get_string(std::string_view key, std::string_view def) {
    const std::string* v = find_kind<std::string>(values_, key);
    return v ? *v : std::string(def);
}

void MemoryStore::set_int(std::string_view key, int value) {
    put(key, value);
}

void MemoryStore::set_float(std::string_view key, float value) {
    // The file store cannot hold NaN, so neither does this one: both must read back alike.
    if (std::isnan(value)) {
        // A refused NaN leaves any earlier value under the key in place and the write count
        // unchanged.
        log("store: refused NaN for key " + std::string(key));
        return;
    }
    put(key, value);
}

void MemoryStore::set_string(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

bool MemoryStore::has_key(std::string_view key) {
    return values_.find(key) != values_.end();
}

void MemoryStore::delete_key(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    ++write_count_;
}

void MemoryStore::delete_all() {
    if (values_.empty()) return;
    values_.clear();
    // Counts as one change however many keys were dropped; clearing an empty store counts as none.
    ++write_count_;
}

void MemoryStore::put(std::string_view key, StoreValue value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (store_values_equal(it->second, value)) return;
        // Replaces the whole variant, so a key may change kind here, and getters of the old kind
        // then return their default.
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    ++write_count_;
}

std::vector<StoreEntry> MemoryStore::entries() {
    std::vector<StoreEntry> out;
    out.reserve(values_.size());
    // The map's order makes the entries come out sorted by key.
    for (const auto& [key, value] : values_)
        out.push_back({key, value});
    return out;
}

} // namespace engine
