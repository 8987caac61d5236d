// siren-promo: the promotion catalogue server. It serves one folder: the catalogue at /ad/1.json (its
// "{base}" placeholders replaced by the server's own address), the banner images under /banners/, and a
// simple store page per app of apps.json at /store/apps/details?id=ID. Everything else is a 404.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace promo {

struct ServerOptions {
    std::filesystem::path root; // empty: the promo/ folder of the game's data beside this program
    std::string bind = "127.0.0.1";
    int port = 8719;  // 0 picks a free port
    std::string base; // the address clients reach the server at; empty: http://BIND:PORT
};

// The promo/ folder of the data beside the running program (as the game finds its data), else "data/promo".
std::filesystem::path default_root();
// Options from the command line; false with `error` set on a bad or unknown argument.
bool parse_options(int argc, const char* const* argv, ServerOptions& options, std::string& error, bool& help);
std::string usage();

// The catalogue text with every "{base}" replaced by `base` (no trailing "/").
std::string fill_base(std::string_view catalogue, std::string_view base);
// Text safe inside HTML.
std::string html_escape(std::string_view text);
// A file name the server will serve from a folder: letters, digits, ".", "-", "_", not starting with ".".
bool plain_file_name(std::string_view name);

class Server {
  public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket; false with `error` set when it cannot (the port is taken, the address is wrong).
    bool bind(std::string& error);
    int port() const { return port_; }
    // http://BIND:PORT/ (or the base given, with a "/").
    std::string address() const;
    // Serves until stop(); each request is handed to `log` as one line.
    void run(std::function<void(const std::string&)> log);
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ServerOptions options_;
    int port_ = -1;
};

} // namespace promo
