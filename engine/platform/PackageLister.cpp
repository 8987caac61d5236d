// Listing installed apps from desktop entries and Flatpak folders, and the toast line.
#include "engine/platform/PackageLister.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask. The result is empty
// when HOME is unset too, and callers must test for that before appending to it.
fs::path data_home() {
    const fs::path xdg = env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return xdg;
    const std::string home = env("HOME");
    return home.empty() ? fs::path() : fs::path(home) / ".local" / "share";
}

std::vector<fs::path> data_dirs() {
    std::string list = env("XDG_DATA_DIRS");
    if (list.empty()) list = "/usr/local/share/:/usr/share/";
    std::vector<fs::path> out;
    std::size_t from = 0;
    // The bound includes size() so that a trailing colon ends cleanly: "/a:" yields "/a", then an
    // empty piece at position 3, which is dropped because it is not absolute.
    while (from <= list.size()) {
        const std::size_t colon = list.find(':', from);
        const fs::path dir = list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (dir.is_absolute()) out.push_back(dir);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return out;
}

// Ends the toast after its time; the runtime's game time may be frozen, so it counts unscaled time.
class ToastTimer final : public Behaviour {
  public:
    float seconds_left = 2.0f;
    void update() override {
        seconds_left -= runtime().time().unscaled_delta_time;
        if (seconds_left <= 0.0f) scene().destroy(game_object());
    }
};

void end_toasts(Runtime& rt) {
    for (Scene* scene : {&rt.scene(), &rt.persistent_scene()}) {
        // Collected first and destroyed afterwards, so the object list is not changed while it is
        // being walked; the shared pointers keep each toast alive meanwhile.
        std::vector<std::shared_ptr<GameObject>> toasts;
        for (const auto& object : scene->objects())
            if (object->name() == PackageLister::kToastName && !object->is_pending_destroy())
                toasts.push_back(object);
        for (const auto& toast : toasts)
            scene->destroy(*toast);
    }
}

} // namespace

float HostActivity::screen_dpi() const {
    return app_services().screen_dpi();
}

bool PackageLister::plain_id(std::string_view id) {
    // Refusing a leading dot rules out ".", ".." and hidden names. Commas fail the character test
    // below, so an id can never be confused with the separator in GetPackageList().
    if (id.empty() || id.front() == '.' || id.size() > 255) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_';
    });
}

std::vector<fs::path> PackageLister::application_dirs() {
    std::vector<fs::path> out;
    if (const fs::path home = data_home(); !home.empty()) out.push_back(home / "applications");
    for (const fs::path& d : data_dirs())
        out.push_back(d / "applications");
    return out;
}

std::vector<fs::path> PackageLister::flatpak_app_dirs() {
    std::vector<fs::path> out;
    const fs::path user = env("FLATPAK_USER_DIR");
    // An unset variable gives an empty path, which is not absolute, so it falls through to the
    // default just as a relative one does.
    if (user.is_absolute())
        out.push_back(user / "app");
    else if (const fs::path home = data_home(); !home.empty())
        out.push_back(home / "flatpak" / "app");
    const fs::path system = env("FLATPAK_SYSTEM_DIR");
    out.push_back((system.is_absolute() ? system : fs::path("/var/lib/flatpak")) / "app");
    return out;
}

std::string PackageLister::GetPackageList(const HostActivity&, std::string_view search) const {
    // The set sorts the ids and merges an app found in several folders into one entry.
    std::set<std::string> found;
    auto consider = [&](const std::string& id) {
        // A prefix test: "org.g" accepts "org.gnome.Maps", an empty search accepts every plain id,
        // and an id shorter than the search never matches.
        if (plain_id(id) && id.compare(0, search.size(), search) == 0) found.insert(id);
    };
    std::error_code ec;
    for (const fs::path& dir : application_dirs()) {
        // A missing or unreadable folder sets ec and ends only this loop. Ids found before an
        // error are kept, and the next folder is still tried.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.extension() != ".desktop") continue;
            // A separate error code, so one entry that cannot be examined is skipped without
            // ending the walk through its folder.
            std::error_code e;
            if (!it->is_regular_file(e) || e) continue;
            // Only the last extension goes: "org.gnome.Maps.desktop" becomes "org.gnome.Maps".
            consider(p.stem().string());
        }
        ec.clear();
    }
    for (const fs::path& dir : flatpak_app_dirs()) {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code e;
            if (!it->is_directory(e) || e) continue;
            consider(it->path().filename().string());
        }
        ec.clear();
    }
    std::string out;
    for (const std::string& id : found)
        out += id + ",";
    return out;
}

int PackageLister::GetDensity(const HostActivity& activity) const {
    // Rounds to the nearest whole number, so 95.6 gives 96 where a plain cast would give 95.
    return static_cast<int>(std::lround(activity.screen_dpi()));
}

void PackageLister::DisplayToast(const HostActivity&, std::string_view message, int seconds) const {
    Runtime* rt = Runtime::current_ptr();
    if (!rt) return;
    // Must come before the new toast is created: toasts are found by name, so a later call would
    // end the new one as well.
    end_toasts(*rt);
    const float w = 720.0f, h = 48.0f;
    GameObject& toast = rt->scene().create(kToastName);
    toast.add_component<UiRect>((UiRect::kReferenceWidth - w) / 2.0f, UiRect::kReferenceHeight - 110.0f, w,
                                h);
    auto& back = toast.add_component<Image>(Color(0.1f, 0.1f, 0.12f, 0.88f));
    back.raycast_target = false;
    // Cut to 200 bytes, and copied so the text does not depend on the caller's buffer.
    auto& text = toast.add_component<Text>(std::string(message.substr(0, 200)));
    text.font_size = 22.0f;
    // Replaces the timer's default of 2 seconds; a request for 0 or less shows for 1 second, and
    // 60 becomes 10.
    toast.add_component<ToastTimer>().seconds_left = static_cast<float>(std::clamp(seconds, 1, 10));
}

void PackageLister::ForceEndToast() const {
    if (Runtime* rt = Runtime::current_ptr()) end_toasts(*rt);
}

HostActivity& host_activity() {
    // Built on the first call and shared by all callers afterwards.
    static HostActivity activity;
    return activity;
}

PackageLister& package_lister() {
    static PackageLister lister;
    return lister;
}

} // namespace engine
