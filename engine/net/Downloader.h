// The download facility: one background worker serves http and https addresses and reads local files, and
// the main loop takes the results up once a frame, so a handle only ever changes on the main thread.
//
//   DownloadHandle h = engine::downloader().get("https://example.org/ad/1.json");
//   ... each frame (the app's frame service): engine::downloader().poll();
//   if (h.done() && h.ok()) parse(h.text());
//
// Only http and https reach the network, also after redirects; a local file is read by path with
// read_file, never through an address, so nothing a server sends can make the game read a file.
#pragma once

#include "engine/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct DownloadOptions {
    double timeout_seconds = 20.0;         // whole transfer; zero or less means the default
    double connect_timeout_seconds = 10.0; // connection set-up; zero or less means the default
    // A transfer slower than low_speed_bytes a second for low_speed_seconds ends as an error (headers
    // that trickle in count too); zero or less turns the check off.
    long low_speed_bytes = 1024;
    double low_speed_seconds = 10.0;
    // Body cap on the decoded bytes (a compressed body counts what it expands to), checked while
    // receiving; 0 means the default.
    std::size_t max_bytes = 16u << 20;
    bool decode_image = false; // decode the body on the worker so image() is ready with done()
    // Largest picture decoded, read from the image header before any pixel is decoded.
    int max_image_width = 2048;
    int max_image_height = 2048;
};

namespace detail {
struct DownloadState;
class DownloadWorker;
} // namespace detail

// A shared view of one request; copies see the same request. An empty handle reads as finished and failed.
class DownloadHandle {
  public:
    DownloadHandle() = default;

    bool valid() const { return static_cast<bool>(state_); }
    const std::string& url() const;
    // Whether the result has been taken up (by Downloader::poll, or at once for refused addresses).
    bool done() const;
    // Finished without any error.
    bool ok() const;
    // Empty while pending or when ok; otherwise "HTTP 404", the transfer's error text, "response too large",
    // "unsupported address", "cannot read file", "image too large", "cannot decode image: ..." or
    // "cancelled".
    const std::string& error() const;
    // The HTTP status of the final response (after redirects); 0 for files and failed transfers.
    long status() const;
    // The body. An HTTP error status keeps the body the server sent; other failures have none.
    const std::vector<std::uint8_t>& bytes() const;
    const std::string& text() const;
    // The decoded image when decode_image was asked for and the body held one; otherwise null.
    const Picture* image() const;
    // Ends the request at once with "cancelled" (a finished request stays as it is).
    void cancel();

  private:
    friend class Downloader;
    explicit DownloadHandle(std::shared_ptr<detail::DownloadState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::DownloadState> state_;
};

struct DownloaderConfig {
    int max_parallel = 6; // transfers running at once; the rest wait their turn in request order
};

class Downloader {
  public:
    explicit Downloader(DownloaderConfig config = {});
    // Stops the worker and joins it; requests still pending end with "cancelled".
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Queues a request. Addresses other than http:// and https:// fail at once ("unsupported address").
    DownloadHandle get(std::string url, DownloadOptions options = {});
    // Reads a local file on the worker (and decodes it when asked), with the same caps as a download.
    // Paths outside the file roots, or climbing with "..", fail at once ("unsupported address").
    DownloadHandle read_file(const std::filesystem::path& path, DownloadOptions options = {});

    // Moves finished results into their handles; call once a frame on the main thread. Returns how many.
    int poll();
    // Requests handed to the worker whose result poll has not taken up yet (a cancelled one counts until
    // the worker lets go of it).
    std::size_t pending() const { return outstanding_; }
    // Blocks until every pending request has finished on the worker (or the time runs out), then polls.
    // For tests and the headless runner, where results must land in a known frame.
    bool wait_all(double timeout_seconds);
    // Blocks until at least one pending request has a result waiting (or the time runs out), then polls.
    // Returns how many results were handed over.
    int wait_some(double timeout_seconds);

    // Limits read_file to these folders (and below); with none set any local file may be read.
    void set_file_roots(std::vector<std::filesystem::path> roots);

  private:
    std::unique_ptr<detail::DownloadWorker> worker_;
    std::vector<std::filesystem::path> file_roots_;
    std::size_t outstanding_ = 0; // main thread: handed to the worker, not yet taken up by poll
};

// The process-wide downloader the app polls each frame.
Downloader& downloader();

} // namespace engine
