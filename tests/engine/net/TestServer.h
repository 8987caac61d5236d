// A loopback HTTP server on an ephemeral port that the download tests talk to, plus a bounded poll loop.
#pragma once

#include "../image/SampleImage.h"
#include "engine/image/Image.h"
#include "engine/net/Downloader.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

using imagetest::sample_image;

// Gives 256 * repeats bytes, counting 0 to 255 over and over. The counter is an int because a
// std::uint8_t would wrap to 0 and never reach 256.
inline std::vector<std::uint8_t> all_byte_values(int repeats) {
    std::vector<std::uint8_t> out;
    for (int r = 0; r < repeats; ++r)
        for (int b = 0; b < 256; ++b)
            out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

class TestServer {
  public:
    TestServer() {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello siren", "text/plain");
        });
        server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"slots":[{"slotid":"1a"}]})", "application/json");
        });
        server_.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            // 1024 bytes, zeros among them. The string is built from iterators so that a zero byte
            // does not end it.
            const auto bytes = all_byte_values(4);
            res.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
        });
        server_.Get("/png", [](const httplib::Request&, httplib::Response& res) {
            const auto png = engine::encode_png(sample_image());
            res.set_content(std::string(png.begin(), png.end()), "image/png");
        });
        // The content type claims a picture but the body is plain text, so a download can succeed
        // while decoding it can't.
        server_.Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("this is not a picture", "image/png");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        // A valid picture under a 404 status: the status alone marks this answer as a failure.
        server_.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
            const auto png = engine::encode_png(sample_image());
            res.status = 404;
            res.set_content(std::string(png.begin(), png.end()), "image/png");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        // No length announced up front, so only the running count can stop it.
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The provider is called again with the offset reached so far: sixteen chunks of
                // 4096 bytes make 65536, then done() ends the body.
                if (offset >= 64 * 1024) {
                    sink.done();
                    return true;
                }
                const std::string chunk(4096, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Waits up to 5 s in steps of 10 ms, so that the destructor can cut it short through
            // stopping_.
            for (int i = 0; i < 500 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server_.Get("/redirect",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        // Redirects to itself, so the chain ends only when the client stops following it.
        server_.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Sends the client from http to a file address, to show what it does with a redirect that
        // changes scheme.
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Returns the query parameter n, so requests running together can be told apart: /echo?n=7
        // answers "echo 7".
        server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("echo " + req.get_param_value("n"), "text/plain");
        });
        // One request per connection, so no server thread sits on an idle connection when the test ends.
        server_.set_keep_alive_max_count(1);
        // Binding happens here, before the thread starts, so the port is known to url() as soon as
        // the constructor returns. The handlers are all registered by then.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about 2 s for the server to come up. If it doesn't, the constructor still
        // returns, so tests should check running() first.
        for (int i = 0; i < 1000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    ~TestServer() {
        // Set before stop() so that a /slow handler still waiting returns early; otherwise the
        // join could last as long as its full wait.
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    bool running() const { return port_ > 0 && server_.is_running(); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    // Shared between the test's thread and the server threads that run /slow, hence atomic.
    std::atomic<bool> stopping_{false};
    int port_ = -1;
    std::thread thread_;
};

// Polls until every handle is done, for at most limit_seconds. Returns whether they all finished.
inline bool pump(engine::Downloader& d, const std::vector<engine::DownloadHandle>& handles,
                 double limit_seconds = 10.0) {
    // The limit is in fractional seconds, so a test can pass a value such as 0.5.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    for (;;) {
        // Polling comes before both checks, so even a limit of zero gives the downloader one turn,
        // and an empty list returns true after it.
        d.poll();
        bool all = true;
        for (const auto& h : handles)
            all = all && h.done();
        // Checked before the deadline, so downloads that finish in the last round still count as
        // finished.
        if (all) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Wraps the one handle in a list, so both forms share the same loop and limit.
inline bool pump(engine::Downloader& d, const engine::DownloadHandle& h, double limit_seconds = 10.0) {
    return pump(d, std::vector<engine::DownloadHandle>{h}, limit_seconds);
}

} // namespace nettest
