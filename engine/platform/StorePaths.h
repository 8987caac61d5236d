// Where the player's data lives: the progress store file and, beside it, the files folder the banner cache
// uses.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct StorePaths {
    std::filesystem::path data_dir;

    // <data>/progress.sqlite
    std::filesystem::path store_file() const { return data_dir / "progress.sqlite"; }
    // <data>/files: beside the store, never around it, so clearing the cache cannot reach the save.
    std::filesystem::path files_dir() const { return data_dir / "files"; }

    // The override when given, else $XDG_DATA_HOME/siren-city, else $HOME/.local/share/siren-city.
    static StorePaths resolve(std::string_view data_dir_override = {});
    // The value of "--data-dir DIR" or "--data-dir=DIR" among the arguments, empty when absent.
    static std::string data_dir_argument(int argc, const char* const* argv);
};

} // namespace engine
