// A long run of the self-playing loop: it takes calls for the given game time and prints the jobs it was paid
// for, the memory it held at the start and at the end, and the longest frame. Usage:
//   bench_soak [--seconds GAME_SECONDS] [--seed N] [--traffic N]
// A run that stops getting paid or grows in memory shows here long before a player meets it.
#include "app/runner/App.h"
#include "app/runner/CommandLine.h"
#include "app/runner/Demo.h"
#include "app/runner/DriveHooks.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "scenes/Content.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

long rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    std::string seconds = "3600", seed = "1", traffic = "50";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds")
            seconds = argv[i + 1];
        else if (flag == "--seed")
            seed = argv[i + 1];
        else if (flag == "--traffic")
            traffic = argv[i + 1];
        else {
            std::cerr << "usage: bench_soak [--seconds GAME_SECONDS] [--seed N] [--traffic N]\n";
            return 2;
        }
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("siren-soak-" + std::to_string(::getpid()));

    app::AppSetup setup;
    setup.register_scenes_for_run = [](engine::Runtime& rt, const app::CommandLine& cl) {
        scenes::register_all(rt, scenes::SceneOptions{cl.traffic});
    };
    setup.load_content = [] { scenes::content(); };
    setup.hooks = app::kit_game_hooks();
    app::add_drive_hooks(setup.hooks);

    long rss_start = 0, rss_end = 0;
    double longest_ms = 0.0;
    long frames = 0;
    setup.demo = [&](app::HeadlessRunner& runner, const app::DemoMode& mode) {
        rss_start = rss_kib();
        auto last = std::chrono::steady_clock::now();
        runner.set_after_frame([&](float) {
            const auto now = std::chrono::steady_clock::now();
            longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            ++frames;
        });
        const int status = app::run_demo(runner, mode);
        rss_end = rss_kib();
        return status;
    };

    // The demo's timeline goes to standard error: kept to count the rewards in it.
    std::ostringstream timeline;
    std::streambuf* err = std::cerr.rdbuf(timeline.rdbuf());
    std::ostringstream log;
    std::istringstream no_input;
    const std::vector<std::string> args = {"siren-city",    "--headless", "--demo",     "loop",
                                           "--seed",        seed,         "--traffic",  traffic,
                                           "--max-seconds", seconds,      "--data-dir", dir.string()};
    std::vector<const char*> argv2;
    for (const auto& a : args)
        argv2.push_back(a.c_str());
    std::ostringstream ignored;
    const int status =
        app::run_app(static_cast<int>(argv2.size()), argv2.data(), setup, no_input, ignored, log);
    std::cerr.rdbuf(err);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    const std::string text = timeline.str();
    int paid = 0;
    for (auto at = text.find("reward:"); at != std::string::npos; at = text.find("reward:", at + 1))
        ++paid;
    std::printf(
        "soak seed %s, %s game s, %s vehicles: %d jobs paid, %ld frames, RSS %.1f MiB at the start and "
        "%.1f MiB at the end, longest frame %.1f ms (exit %d)\n",
        seed.c_str(), seconds.c_str(), traffic.c_str(), paid, frames, rss_start / 1024.0, rss_end / 1024.0,
        longest_ms, status);
    if (!log.str().empty()) std::fprintf(stderr, "%s", log.str().c_str());
    return status;
}
