// The saved progress store's interface: ints, floats and texts by case-sensitive key.
#pragma once

#include "engine/core/StoreValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One saved key and its value (the value's kind is its type: int, float or text).
struct StoreEntry {
    std::string key;
    StoreValue value;
    friend bool operator==(const StoreEntry&, const StoreEntry&) = default;
};

class Store {
  public:
    virtual ~Store() = default;
    // Reading a missing key, or a key written with another kind, yields the default.
    virtual int get_int(std::string_view key, int def = 0) = 0;
    virtual float get_float(std::string_view key, float def = 0.0f) = 0;
    virtual std::string get_string(std::string_view key, std::string_view def = "") = 0;
    // Each write is durable when it returns; writing the value a key already holds does nothing.
    virtual void set_int(std::string_view key, int value) = 0;
    virtual void set_float(std::string_view key, float value) = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    virtual bool has_key(std::string_view key) = 0;
    virtual void delete_key(std::string_view key) = 0;
    virtual void delete_all() = 0;
    // Every key that reads back, with its value, sorted by key (bytewise).
    virtual std::vector<StoreEntry> entries() = 0;
    // One short line for the player while progress cannot be saved ("Progress cannot be saved: the disk is
    // full"); empty while every change reaches the save.
    virtual std::string problem() const { return {}; }
};

} // namespace engine
