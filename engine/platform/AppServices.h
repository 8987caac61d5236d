// The app's services to the game: opening addresses, quitting, screen wake, quality level, data folder, DPI.
#pragma once

#include "engine/platform/StorePaths.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class AppServices {
  public:
    // Headless services only record what the game asks for; desktop ones act on it.
    explicit AppServices(bool headless = true, StorePaths paths = StorePaths::resolve());

    bool headless() const { return headless_; }
    void set_headless(bool headless) { headless_ = headless; }

    // Accepts only http:// and https:// addresses (logged and refused otherwise). Headless: recorded and
    // logged. Desktop: also handed to the opener program (xdg-open) as one argument, without a shell.
    // Returns whether the address was accepted and, on the desktop, the opener started.
    bool open_url(std::string_view url);
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    // The program the desktop hands addresses to; looked up on PATH unless it contains a '/'.
    void set_url_opener(std::string program) { opener_ = std::move(program); }

    // Asks the app loop to stop after the current frame.
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Read by the desktop front end, which then keeps the screen saver off.
    void keep_screen_awake(bool awake) { screen_awake_ = awake; }
    bool screen_kept_awake() const { return screen_awake_; }

    // A short shake of the player's gamepad (strength 0..1): the desktop plays the strongest request since
    // it last looked, on every connected pad; headless it is only counted.
    struct Rumble {
        float strength = 0.0f;
        float seconds = 0.0f;
    };
    void rumble(float strength, float seconds) {
        ++rumbles_;
        if (strength > rumble_.strength) rumble_ = {strength, seconds};
    }
    Rumble take_rumble() { return std::exchange(rumble_, Rumble{}); }
    int rumble_count() const { return rumbles_; }

    // The window the player asked for in the settings: size, fullscreen, vertical sync. The desktop takes a
    // new request once and applies it; headless it is only kept.
    struct DisplayMode {
        int width = 1280, height = 720;
        bool fullscreen = false;
        bool vsync = true;
        bool operator==(const DisplayMode&) const = default;
    };
    void request_display(const DisplayMode& mode) {
        display_ = mode;
        display_pending_ = true;
    }
    const DisplayMode& display() const { return display_; }
    std::optional<DisplayMode> take_display_request() {
        if (!display_pending_) return std::nullopt;
        display_pending_ = false;
        return display_;
    }

    // Graphics quality, 0-based; out-of-range levels are clamped to 0..5.
    static constexpr int kQualityLevels = 6;
    static const std::vector<std::string>& quality_names();
    int quality_level() const { return quality_; }
    void set_quality_level(int level);

    // The files folder beside the store, created on first use (a failure is logged; the path is still
    // returned).
    std::string persistent_data_path();
    const StorePaths& paths() const { return paths_; }
    void set_paths(StorePaths paths) { paths_ = std::move(paths); }

    float screen_dpi() const { return dpi_; }
    // Keeps the old value, with a log line, for a DPI that is not a positive number.
    void set_screen_dpi(float dpi);

  private:
    bool headless_;
    StorePaths paths_;
    std::string opener_ = "xdg-open";
    std::vector<std::string> opened_urls_;
    bool quit_requested_ = false;
    bool screen_awake_ = false;
    Rumble rumble_;
    DisplayMode display_;
    bool display_pending_ = false;
    int rumbles_ = 0;
    int quality_ = 3;
    float dpi_ = 96.0f;
};

// The process-wide services; created headless on first use.
AppServices& app_services();
// Replaces the process-wide services (null puts fresh headless ones in place) and returns the previous ones.
std::shared_ptr<AppServices> set_app_services(std::shared_ptr<AppServices> services);

} // namespace engine
