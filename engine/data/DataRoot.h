// Where the game's data folder is: the one given with --data-root, else "data" beside the executable or one
// folder above it (an installed game keeps it beside the binary; a build tree links it one folder up).
#pragma once

#include <filesystem>
#include <optional>

namespace engine::data {

// The folder the executable runs from (read from /proc/self/exe); empty when that cannot be read.
std::filesystem::path executable_dir();
// The first of `<exe_dir>/data` and `<exe_dir>/../data` that holds a scenes/ folder.
std::optional<std::filesystem::path> find_data_root(const std::filesystem::path& exe_dir);

// The data root of this process: the one set, else the one found from the executable. Throws a DataError
// when there is none, so the game stops with a clear line instead of building empty scenes.
std::filesystem::path data_root();
// Sets the data root (--data-root DIR, or a test's own folder); an empty path goes back to the search.
void set_data_root(const std::filesystem::path& root);
// Bumped whenever the data root is set, so content read from the old root is read again.
unsigned data_root_version();

} // namespace engine::data
