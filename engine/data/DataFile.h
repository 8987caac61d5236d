// The game's data files (JSON under data/): read once, with every value's line kept, so a broken file is
// reported by file, line and field instead of starting half a scene.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::data {

// A fault in a data file. what() reads "scenes/menu.json:42: panels/3/op: no operation \"Fly\" here".
class DataError : public std::runtime_error {
  public:
    DataError(std::string file, int line, std::string field, std::string problem);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& field() const { return field_; }
    const std::string& problem() const { return problem_; }

  private:
    std::string file_;
    int line_;
    std::string field_;
    std::string problem_;
};

class DataFile;

// One value of a data file with its place in it. Reading a missing field or a value of the wrong kind
// throws a DataError naming the file, the value's line and its field path.
class Node {
  public:
    Node(std::shared_ptr<const DataFile> file, const nlohmann::json* value, std::string path);

    const nlohmann::json& json() const { return *value_; }
    const std::string& path() const { return path_; } // "panels/hud/3/rect"; "" for the root
    int line() const;
    const std::string& file_name() const;

    bool is_object() const { return value_->is_object(); }
    bool is_array() const { return value_->is_array(); }
    bool is_string() const { return value_->is_string(); }
    bool is_number() const { return value_->is_number(); }

    // Members of an object.
    bool has(std::string_view key) const;
    Node operator[](std::string_view key) const; // required
    std::optional<Node> get(std::string_view key) const;
    std::vector<std::string> keys() const; // in file order
    // Fails on a member outside `allowed` (a misspelt field would otherwise be dropped without a word).
    // Members whose name starts with '_' are the designer's notes and always allowed.
    void only(std::initializer_list<std::string_view> allowed) const;

    // Elements of an array.
    std::size_t size() const;
    Node at(std::size_t i) const;
    std::vector<Node> items() const; // requires an array

    // Scalars.
    float number() const;
    int integer() const;
    bool boolean() const;
    std::string string() const;
    Vec3 vec3() const;                      // [x, y, z]
    std::vector<Vec3> vec3_list() const;    // [[x, y, z], ...]
    std::vector<float> number_list() const; // [a, b, ...]

    // Shorthands for a member: required, or with a default when absent.
    float number(std::string_view key) const { return (*this)[key].number(); }
    float number(std::string_view key, float fallback) const;
    int integer(std::string_view key) const { return (*this)[key].integer(); }
    int integer(std::string_view key, int fallback) const;
    bool boolean(std::string_view key, bool fallback) const;
    std::string string(std::string_view key) const { return (*this)[key].string(); }
    std::string string(std::string_view key, const std::string& fallback) const;
    Vec3 vec3(std::string_view key) const { return (*this)[key].vec3(); }

    [[noreturn]] void fail(const std::string& problem) const;

  private:
    std::shared_ptr<const DataFile> file_;
    const nlohmann::json* value_;
    std::string path_;
};

// A parsed data file. `name` is how errors name it (the path below the data root, "scenes/menu.json").
class DataFile : public std::enable_shared_from_this<DataFile> {
  public:
    static std::shared_ptr<const DataFile> parse(std::string_view text, std::string name);
    static std::shared_ptr<const DataFile> load(const std::filesystem::path& path, std::string name);

    Node root() const;
    const std::string& name() const { return name_; }
    // Line (1-based) where the value at a field path begins; the nearest enclosing value's when unknown.
    int line_of(const std::string& path) const;

  private:
    DataFile() = default;
    std::string name_;
    nlohmann::json value_;
    std::unordered_map<std::string, int> lines_;
};

} // namespace engine::data
