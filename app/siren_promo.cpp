// Entry point of siren-promo, the promotion catalogue server the play command starts beside the game.
#include "app/promo/PromoServer.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) {
    stop_requested = 1;
}
} // namespace

int main(int argc, char** argv) {
    promo::ServerOptions options;
    std::string error;
    bool help = false;
    if (!promo::parse_options(argc, argv, options, error, help)) {
        std::cerr << "siren-promo: " << error << "\n" << promo::usage();
        return 2;
    }
    if (help) {
        std::cout << promo::usage();
        return 0;
    }
    promo::Server server(options);
    if (!server.bind(error)) {
        std::cerr << "siren-promo: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGPIPE, SIG_IGN);
    // The first line is the address, for the play command and tests to read.
    std::cout << server.address() << std::endl;
    // The signal only sets a flag; this thread turns it into a clean stop.
    std::thread watcher([&server] {
        while (!stop_requested)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.stop();
    });
    server.run([](const std::string& line) { std::cout << line << std::endl; });
    stop_requested = 1;
    watcher.join();
    return 0;
}
