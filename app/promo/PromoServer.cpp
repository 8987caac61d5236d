// The catalogue server on cpp-httplib: a fixed set of routes over one folder, files read fresh on every
// request so the catalogue can be edited while the game runs.
#include "app/promo/PromoServer.h"

#include "engine/data/DataRoot.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

namespace promo {

namespace fs = std::filesystem;

namespace {

// Answers three GET routes from one folder, and turns the command line into the options for doing
// so. bind() has to come before run(), because run() serves the socket already bound and puts its
// port into the base address that the handlers copy. The catalogue and banner handlers turn a
// failed read_file() into a 404. Texts from apps.json pass through html_escape() on their way into
// a store page, and a requested banner name has to pass plain_file_name() before its file is
// opened. run() blocks until stop(), which the destructor calls too.
constexpr std::size_t kMaxServedFile = 8u << 20;

// Gives nothing when the path is no regular file, is larger than 8 MiB (8 << 20 = 8388608 bytes),
// or yields fewer bytes than its size promised. An empty file counts as a valid, empty body.
std::optional<std::string> read_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxServedFile) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string body(static_cast<std::size_t>(size), '\0');
    if (!in.read(body.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return body;
}

std::string http_date(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

// Whole seconds since the Unix epoch, or 0 when the time cannot be read. The file clock may count
// from another epoch, so the time is carried over as its distance from the present.
std::time_t file_time(const fs::path& path) {
    std::error_code ec;
    const auto ft = fs::last_write_time(path, ec);
    if (ec) return 0;
    const auto sys = std::chrono::time_point_cast<std::chrono::seconds>(
        ft - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    return std::chrono::system_clock::to_time_t(sys);
}

// The match is case-sensitive: "a.png" is an image, while "a.PNG" goes out as plain bytes.
const char* content_type(const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

// App ids follow the file name rules with a tighter limit of 200 characters, so an empty id
// parameter is turned down before the app list is searched.
bool plain_id(std::string_view id) {
    return !id.empty() && id.size() <= 200 && plain_file_name(id);
}

std::string store_page(const nlohmann::json& app, const std::string& base) {
    // A missing key or a value that is not a string becomes empty text, so an incomplete entry
    // still gives a page.
    auto text = [&](const char* key) {
        const auto it = app.find(key);
        return it != app.end() && it->is_string() ? html_escape(it->get<std::string>()) : std::string();
    };
    std::ostringstream page;
    page << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" << text("name")
         << "</title>\n<style>body{font-family:sans-serif;background:#10141f;color:#e8ecf4;margin:0}"
            "main{max-width:760px;margin:40px auto;padding:0 20px}img{width:100%;border-radius:12px}"
            ".id{color:#8c96a8}.get{display:inline-block;background:#2f6fd8;color:#fff;padding:12px 28px;"
            "border-radius:8px;text-decoration:none;font-weight:bold}</style></head>\n<body><main>\n"
         << "<img src=\"" << html_escape(base) << "/banners/" << text("banner") << "\" alt=\"\">\n"
         << "<h1>" << text("name") << "</h1>\n<p class=\"id\">" << text("id") << "</p>\n<p><b>"
         << text("tagline") << "</b></p>\n<p>" << text("description") << "</p>\n"
         << "<p><a class=\"get\" href=\"#\">Install</a></p>\n"
         << "<p class=\"id\">A store page of the local promotion server.</p>\n</main></body></html>\n";
    return page.str();
}

} // namespace

std::filesystem::path default_root() {
    if (auto data = engine::data::find_data_root(engine::data::executable_dir())) return *data / "promo";
    return "data/promo";
}

std::string usage() {
    return "usage: siren-promo [--root DIR] [--port N] [--bind ADDRESS] [--base URL]\n"
           "  Serves the promotion catalogue (/ad/1.json), its banners (/banners/) and store pages\n"
           "  (/store/apps/details?id=ID) from DIR (the game's data/promo). --port 0 picks a free port; the "
           "first line\n"
           "  printed is the address served. Binds 127.0.0.1 unless told otherwise.\n";
}

// Goes through all arguments and changes only the options that are named, so the defaults in `o`
// survive. --help does not end the loop: a bad argument after it still returns false. On failure
// the options read before the bad one are already stored.
bool parse_options(int argc, const char* const* argv, ServerOptions& o, std::string& error, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::optional<std::string> inline_value;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            inline_value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Takes the inline value if there is one, else consumes the next argument by moving the
        // loop's own index. That next argument is taken as it stands, even when it begins with
        // "--".
        auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 < argc && argv[i + 1]) return std::string(argv[++i]);
            error = arg + " needs a value";
            return std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--root") {
            auto v = value();
            if (!v) return false;
            o.root = *v;
        } else if (arg == "--port") {
            auto v = value();
            if (!v) return false;
            int port = -1;
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), port);
            // The whole text has to be the number: "80x" parses as 80 but stops before the end,
            // and an empty value is a parse error.
            if (ec != std::errc() || end != v->data() + v->size() || port < 0 || port > 65535) {
                error = "--port needs a number from 0 to 65535, got \"" + *v + "\"";
                return false;
            }
            o.port = port;
        } else if (arg == "--bind") {
            auto v = value();
            if (!v) return false;
            o.bind = *v;
        } else if (arg == "--base") {
            auto v = value();
            if (!v) return false;
            if (!(v->starts_with("http://") || v->starts_with("https://"))) {
                error = "--base needs an http:// or https:// address";
                return false;
            }
            while (!v->empty() && v->back() == '/')
                v->pop_back();
            o.base = *v;
        } else {
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    return true;
}

// Copies the text in stretches between placeholders: "a{base}b" with "X" gives "aXb". The inserted
// base is not searched again, so a base holding "{base}" cannot make it loop.
std::string fill_base(std::string_view catalogue, std::string_view base) {
    std::string out;
    constexpr std::string_view key = "{base}";
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = catalogue.find(key, from);
        // On the last round `at` is npos, and substr cuts the oversized length down to the rest of
        // the text.
        out.append(catalogue.substr(from, at - from));
        if (at == std::string_view::npos) break;
        out.append(base);
        from = at + key.size();
    }
    return out;
}

// Both kinds of quote are replaced as well, because store_page() puts the results inside
// attributes as well as between tags.
std::string html_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// With no "/" allowed and no leading ".", neither "../x" nor a hidden file passes, and the name
// stays a single entry of its folder. Dots further on are fine, as in "a.b.png".
bool plain_file_name(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > 255) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_';
    });
}

struct Server::Impl {
    httplib::Server http;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()), options_(std::move(options)) {
    if (options_.root.empty()) options_.root = default_root();
}

Server::~Server() {
    stop();
}

bool Server::bind(std::string& error) {
    // With port 0 the system picks one, so port_ rather than options_.port tells where the server
    // listens. Both branches give -1 on failure.
    if (options_.port == 0)
        port_ = impl_->http.bind_to_any_port(options_.bind);
    else
        port_ = impl_->http.bind_to_port(options_.bind, options_.port) ? options_.port : -1;
    if (port_ <= 0) {
        error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port);
        return false;
    }
    return true;
}

std::string Server::address() const {
    if (!options_.base.empty()) return options_.base + "/";
    const bool v6 = options_.bind.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + options_.bind + "]" : options_.bind) + ":" + std::to_string(port_) + "/";
}

void Server::run(std::function<void(const std::string&)> log) {
    httplib::Server& http = impl_->http;
    const fs::path root = options_.root;
    std::string base = address();
    // address() ends in "/", and the users of the base add their own.
    base.pop_back();

    // The handlers capture copies of root and base, so they do not depend on the locals of run().
    http.Get("/ad/1.json", [root, base](const httplib::Request&, httplib::Response& res) {
        const auto text = read_file(root / "ad" / "1.json");
        if (!text) {
            res.status = 404;
            res.set_content("no catalogue\n", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(fill_base(*text, base), "application/json");
    });
    http.Get(R"(/banners/([^/]+))", [root](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        const fs::path path = root / "banners" / name;
        // The name is checked before the disk is touched; a refused name and a missing file get
        // the same 404.
        const auto body = plain_file_name(name) ? read_file(path) : std::nullopt;
        if (!body) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        const std::time_t modified = file_time(path);
        char etag[64];
        // The tag joins size and modification time in hex: 4096 bytes with time 0 give "1000-0",
        // quotes included. Either one changing gives a new tag, so clients fetch an edited banner
        // again.
        std::snprintf(etag, sizeof etag, "\"%zx-%llx\"", body->size(),
                      static_cast<unsigned long long>(modified));
        res.set_header("ETag", etag);
        res.set_header("Last-Modified", http_date(modified));
        // The headers are set before this test, so the 304 carries them too, without a body.
        if (req.get_header_value("If-None-Match") == etag) {
            res.status = 304;
            return;
        }
        res.set_content(*body, content_type(path));
    });
    http.Get("/store/apps/details", [root, base](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.get_param_value("id");
        const auto apps_text = read_file(root / "apps.json");
        // Parsing with exceptions off gives a discarded value for broken JSON, and a missing file
        // gives null. Neither is an object, so both end in the 404 below.
        nlohmann::json apps =
            apps_text ? nlohmann::json::parse(*apps_text, nullptr, false) : nlohmann::json();
        if (plain_id(id) && apps.is_object() && apps.contains("apps") && apps["apps"].is_array())
            for (const auto& app : apps["apps"])
                if (app.is_object() && app.value("id", std::string()) == id) {
                    res.set_content(store_page(app, base), "text/html; charset=utf-8");
                    return;
                }
        res.status = 404;
        res.set_content("<!doctype html><title>Not found</title><p>No such app.</p>\n", "text/html");
    });
    http.set_logger([log](const httplib::Request& req, const httplib::Response& res) {
        std::string path = req.path;
        // The path comes from the client; control characters would disturb the log, so each
        // becomes "?".
        for (char& c : path)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        if (path.size() > 200) path = path.substr(0, 200) + "...";
        std::string query;
        if (const auto id = req.get_param_value("id"); !id.empty())
            query = "?id=" + html_escape(id.substr(0, 100));
        if (log)
            log(req.remote_addr + " " + req.method + " " + path + query + " " + std::to_string(res.status) +
                " " + std::to_string(res.body.size()));
    });
    // Limits of ten seconds per read and write keep a stalled client from holding a worker for
    // long. The routes take no request body, so 64 KiB is ample.
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    http.set_payload_max_length(64 * 1024);
    http.listen_after_bind();
}

void Server::stop() {
    if (impl_) impl_->http.stop();
}

} // namespace promo
