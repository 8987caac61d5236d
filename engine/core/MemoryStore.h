// The saved progress store kept in memory only: what tests and a store that cannot reach its file use.
#pragma once

#include "engine/core/Store.h"
#include "engine/core/StoreValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace engine {

class MemoryStore final : public Store {
  public:
    MemoryStore() = default;
    // A store standing in for a save that could not be opened: it says so to the player.
    explicit MemoryStore(std::string problem) : problem_(std::move(problem)) {}

    int get_int(std::string_view key, int def = 0) override;
    float get_float(std::string_view key, float def = 0.0f) override;
    std::string get_string(std::string_view key, std::string_view def = "") override;
    void set_int(std::string_view key, int value) override;
    void set_float(std::string_view key, float value) override;
    void set_string(std::string_view key, std::string_view value) override;
    bool has_key(std::string_view key) override;
    void delete_key(std::string_view key) override;
    void delete_all() override;
    std::vector<StoreEntry> entries() override;
    std::string problem() const override { return problem_; }

    // Changes actually made (writes of new values, deletions of present keys); skipped writes do not count.
    std::int64_t write_count() const { return write_count_; }
    std::size_t size() const { return values_.size(); }

  private:
    void put(std::string_view key, StoreValue value);

    std::map<std::string, StoreValue, std::less<>> values_;
    std::int64_t write_count_ = 0;
    std::string problem_;
};

} // namespace engine
