// Finding the player's data folder from the environment, the way desktop programs on Linux agree on.
#include "engine/platform/StorePaths.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {
constexpr const char* kFolder = "siren-city";
constexpr std::string_view kFlag = "--data-dir";

// An unset variable and one set to nothing both come back empty, so callers need only one test.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Asks the user database only when HOME is unset or empty; returns empty when that fails too.
std::string home_dir() {
    std::string home = env("HOME");
    if (!home.empty()) return home;
    // getpwuid_r stores the strings that pw points to in here, so buf must outlive the copy of
    // pw_dir.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}
} // namespace

StorePaths StorePaths::resolve(std::string_view data_dir_override) {
    // Taken as given, without kFolder appended; a relative override stays relative to the working
    // directory.
    if (!data_dir_override.empty()) return {std::filesystem::path(data_dir_override)};
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    std::filesystem::path xdg = env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return {xdg / kFolder};
    std::string home = home_dir();
    if (!home.empty()) return {std::filesystem::path(home) / ".local" / "share" / kFolder};
    log("no home folder found; keeping player data in ./siren-city");
    return {std::filesystem::path(kFolder)};
}

std::string StorePaths::data_dir_argument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == kFlag) {
            // The next argument is taken whatever it looks like, even another option.
            if (i + 1 < argc && argv[i + 1]) return argv[i + 1];
            log("--data-dir needs a folder; using the default data folder");
            return {};
        }
        // Requiring '=' keeps "--data-dirs" from matching. "--data-dir=/a" gives "/a";
        // "--data-dir=" gives empty, which resolve() treats as no override.
        if (arg.size() > kFlag.size() && arg.substr(0, kFlag.size()) == kFlag && arg[kFlag.size()] == '=')
            return std::string(arg.substr(kFlag.size() + 1));
    }
    return {};
}

} // namespace engine
