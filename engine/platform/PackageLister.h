// The host's package lister on a Linux desktop: an app counts as installed when a desktop entry of its id
// exists ($XDG_DATA_HOME/applications, each $XDG_DATA_DIRS entry's applications/) or a Flatpak app folder
// of that id (the user's and the system's installation). Also the display density and short notifications
// drawn as one line of the UI model.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What the lister is handed on every call: the running app, which knows its screen.
class HostActivity {
  public:
    float screen_dpi() const;
};

class PackageLister {
  public:
    // Installed ids starting with `search`, each followed by ","; empty when there are none.
    std::string GetPackageList(const HostActivity& activity, std::string_view search) const;
    int GetDensity(const HostActivity& activity) const;
    // Shows `message` for `seconds` (1 to 10) at the bottom of the screen, replacing any toast shown.
    void DisplayToast(const HostActivity& activity, std::string_view message, int seconds) const;
    void ForceEndToast() const;

    // The folders looked in, from the environment as it is now.
    static std::vector<std::filesystem::path> application_dirs();
    static std::vector<std::filesystem::path> flatpak_app_dirs();
    // An id as a desktop entry or Flatpak folder names it: letters, digits, ".", "-" and "_".
    static bool plain_id(std::string_view id);

    static constexpr const char* kToastName = "Toast";
};

HostActivity& host_activity();
PackageLister& package_lister();

} // namespace engine
