// The app services: address checks, the opener started by argument vector, and the process-wide instance.
#include "engine/platform/AppServices.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine {

namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// An http or https address with something after the scheme, and no spaces or control characters
// (which no valid address has, and which would garble the log).
bool acceptable_url(std::string_view url) {
    std::size_t rest;
    if (starts_with_nocase(url, "http://"))
        rest = 7;
    else if (starts_with_nocase(url, "https://"))
        rest = 8;
    else
        return false;
    if (url.size() == rest || url[rest] == '/') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

// Log text for a refused address: control characters shown as '?', long ones cut.
std::string printable(std::string_view s) {
    std::string out(s.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (s.size() > 200) out += "...";
    return out;
}

std::shared_ptr<AppServices>& instance() {
    static std::shared_ptr<AppServices> services;
    return services;
}

} // namespace

AppServices::AppServices(bool headless, StorePaths paths) : headless_(headless), paths_(std::move(paths)) {}

bool AppServices::open_url(std::string_view url) {
    if (!acceptable_url(url)) {
        log("open url refused (only http and https addresses): \"" + printable(url) + "\"");
        return false;
    }
    std::string address(url);
    opened_urls_.push_back(address);
    log("open url: " + address);
    if (headless_) return true;

    // The address is one argument of the opener, never text for a shell to read.
    std::string program = opener_;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    int err = program.find('/') == std::string::npos
                  ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                  : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        log("cannot start " + program + ": " + std::strerror(err));
        return false;
    }
    // Reap the opener when it ends so it does not linger as a zombie; it usually exits at once.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

const std::vector<std::string>& AppServices::quality_names() {
    static const std::vector<std::string> names = {"Lowest", "Low", "Medium", "High", "Higher", "Best"};
    return names;
}

void AppServices::set_quality_level(int level) {
    quality_ = std::clamp(level, 0, kQualityLevels - 1);
}

std::string AppServices::persistent_data_path() {
    std::filesystem::path dir = paths_.files_dir();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) log("cannot create the data folder " + dir.string() + ": " + ec.message());
    }
    return dir.string();
}

void AppServices::set_screen_dpi(float dpi) {
    if (!std::isfinite(dpi) || dpi <= 0.0f) {
        log("screen dpi must be a positive number; keeping " + std::to_string(dpi_));
        return;
    }
    dpi_ = dpi;
}

AppServices& app_services() {
    auto& s = instance();
    if (!s) s = std::make_shared<AppServices>();
    return *s;
}

std::shared_ptr<AppServices> set_app_services(std::shared_ptr<AppServices> services) {
    auto& s = instance();
    auto previous = std::move(s);
    s = services ? std::move(services) : std::make_shared<AppServices>();
    return previous;
}

} // namespace engine
