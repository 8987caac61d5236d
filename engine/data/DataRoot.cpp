// The data root lookup: set once from the command line, found from the executable's place otherwise.
#include "engine/data/DataRoot.h"

#include "engine/data/DataFile.h"

#include <system_error>

namespace engine::data {

namespace {

// Resolves the data folder from two pieces of process-wide state, the chosen root and a counter,
// both kept as function-local statics. A chosen root wins; without one, the folder is searched for
// from the executable's location.
std::filesystem::path& chosen_root() {
    static std::filesystem::path root;
    return root;
}

unsigned& version() {
    static unsigned v = 0;
    return v;
}

} // namespace

std::filesystem::path executable_dir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

std::optional<std::filesystem::path> find_data_root(const std::filesystem::path& exe_dir) {
    if (exe_dir.empty()) return std::nullopt;
    // For /opt/game/bin this tries /opt/game/bin/data, then /opt/game/data. The error code makes a
    // folder that cannot be examined count as absent instead of throwing.
    for (const std::filesystem::path& candidate : {exe_dir / "data", exe_dir.parent_path() / "data"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate / "scenes", ec)) return candidate;
    }
    return std::nullopt;
}

std::filesystem::path data_root() {
    if (!chosen_root().empty()) return chosen_root();
    // The search runs once and its result is kept, even a failed one; a root set later still takes
    // precedence.
    static const std::optional<std::filesystem::path> found = find_data_root(executable_dir());
    if (!found)
        throw DataError("data", 0, "",
                        "no data folder beside the game (" + executable_dir().string() +
                            "/data) nor one folder above it; give one with --data-root DIR");
    return *found;
}

void set_data_root(const std::filesystem::path& root) {
    chosen_root() = root;
    ++version();
}

unsigned data_root_version() {
    return version();
}

} // namespace engine::data
