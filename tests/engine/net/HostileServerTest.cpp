// The download facility against servers that misbehave, on loopback only: a raw-socket server of the
// test's own answers each path with a broken or hostile response. Every request runs at once with the
// promotion banners' limits and each must end with an error inside the transfer limits.
#include "engine/image/Image.h"
#include "engine/net/Downloader.h"

#include "TestServer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A PNG header (signature and IHDR) that claims a huge picture; no pixel data follows.
std::string huge_png_header() {
    // Starts from a really encoded small picture, so the signature and chunk layout are right,
    // then overwrites the size fields in place. The sample's remaining bytes are returned
    // unchanged.
    std::vector<std::uint8_t> small = engine::encode_png(nettest::sample_image());
    std::string png(small.begin(), small.end());
    // Writes v at offset at in big-endian order, as PNG stores its integers: 100000 is 0x000186a0
    // and becomes the bytes 00 01 86 a0.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    put32(16, 100000); // width and height of the IHDR chunk
    put32(20, 100000);
    // The chunk's checksum covers its 4-byte type and 13 data bytes, 17 in all from offset 12, and
    // sits right after them at 29. It must be computed after both sizes are patched, or a decoder
    // could reject the picture for a bad checksum before looking at its size.
    put32(29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    return png;
}

std::string gzip_of_zeros(std::size_t n) {
    z_stream z{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip wrapper instead of its own, to
    // match the Content-Encoding header that serve sends with it.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);
    // The output has room for deflateBound's worst case, so the single deflate call with Z_FINISH
    // can write the whole stream. The spare room is cut off afterwards by total_out.
    std::string in(n, '\0'), out(deflateBound(&z, static_cast<uLong>(n)) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Accepts connections on 127.0.0.1 and answers by the request's path. Everything it does is bounded: the
// slow answers give up after 30 s, and the server stops when the test ends.
class RawServer {
  public:
    RawServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname reads back which one it was.
        a.sin_port = 0;
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // On failure port_ stays -1 and no thread starts, so running() is false and the destructor
        // has nothing to join.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 32) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { accept_loop(); });
    }
    ~RawServer() {
        // The order matters. The flag ends the sending loops, the shutdown wakes a blocked accept,
        // and the accept thread is joined before workers_ is walked, because that thread is the
        // one that appends to it.
        stopping_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
        for (auto& t : workers_)
            t.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool running() const { return port_ > 0; }

  private:
    void accept_loop() {
        while (!stopping_) {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            // A thread for each connection keeps the slow answers from holding up the others,
            // since the test starts all its requests at once.
            workers_.emplace_back([this, c] { serve(c); });
        }
    }
    bool send_all(int c, const std::string& s) {
        std::size_t sent = 0;
        while (sent < s.size() && !stopping_) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the client into an error return; without it the signal would end the test
            // process.
            const ssize_t n = ::send(c, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return sent == s.size();
    }
    // Sends one byte a second (the slow cases) for at most 30 s.
    void trickle(int c, const std::string& s) {
        // Long strings are cut at 30 bytes, so neither slow answer is ever completed. The slow
        // header block stops five letters into the X-Slow value, before its blank line.
        for (std::size_t i = 0; i < s.size() && i < 30 && !stopping_; ++i) {
            if (!send_all(c, s.substr(i, 1))) return;
            // The second is slept in tenths so that a stopping server is noticed quickly.
            for (int k = 0; k < 10 && !stopping_; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void serve(int c) {
        std::string request;
        char buf[2048];
        // Reads until the blank line that ends the request headers, which may arrive in several
        // pieces. The size check stops a request that never sends one.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // Takes the text between the first two spaces: in "GET /reset HTTP/1.1" it starts at 4 and
        // is 6 long. With an empty request, npos + 1 wraps to 0, the path is empty and the answer
        // is the 404.
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const std::string png = [] {
            auto b = engine::encode_png(nettest::sample_image());
            return std::string(b.begin(), b.end());
        }();
        // Each line in extra must bring its own line break; the last one added here is the blank
        // line that ends the headers.
        auto head = [](const std::string& extra) {
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + extra + "\r\n";
        };
        if (path == "/to-passwd") {
            send_all(c, "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
        } else if (path == "/to-ftp") {
            send_all(
                c, "HTTP/1.1 301 Moved\r\nLocation: ftp://127.0.0.1/banner.png\r\nContent-Length: 0\r\n\r\n");
        } else if (path == "/endless") {
            // No length is announced, so the client can't refuse it up front. The loop offers up
            // to 125 MiB and stops early once the client hangs up and send_all fails.
            send_all(c, head("Content-Type: image/png\r\n"));
            const std::string chunk(64 * 1024, 'x');
            for (int i = 0; i < 2000 && send_all(c, chunk); ++i) {
            }
        } else if (path == "/one-byte-a-second") {
            send_all(c, head("Content-Length: 1000\r\n"));
            trickle(c, std::string(1000, 'y'));
        } else if (path == "/short-body") {
            send_all(c, head("Content-Length: 100000\r\n") + png);
        } else if (path == "/cut-image") {
            // The announced length matches the half that is sent, so the transfer itself is
            // complete and the error has to come from decoding.
            const std::string half = png.substr(0, png.size() / 2);
            send_all(c, head("Content-Type: image/png\r\nContent-Length: " + std::to_string(half.size()) +
                             "\r\n") +
                            half);
        } else if (path == "/slow-headers") {
            trickle(c, "HTTP/1.1 200 OK\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n");
        } else if (path == "/reset") {
            // Lingering switched on with a time of zero makes close drop the connection at once,
            // with no response sent.
            linger l{1, 0};
            setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l); // close sends a reset
        } else if (path == "/gzip-bomb") {
            // 6 MiB of zeros shrink to a few kilobytes, far below the 4 MiB limit, so only
            // counting the unpacked bytes can catch it.
            const std::string body = gzip_of_zeros(6u << 20);
            send_all(
                c, head("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
                       body);
        } else if (path == "/huge-png") {
            const std::string body = huge_png_header();
            send_all(c, head("Content-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n") +
                            body);
        } else {
            send_all(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        }
        close(c);
    }

    int fd_ = -1;
    int port_ = -1;
    // Set by the test's thread and read by the accept thread and the workers, hence atomic.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    // Finished workers stay here until the destructor joins them.
    std::vector<std::thread> workers_;
};

TEST(HostileServer, EveryBrokenAnswerEndsAsAnErrorWithinTheLimits) {
    RawServer server;
    ASSERT_TRUE(server.running());
    // Declared after the server, so it is destroyed first, while the server still runs.
    engine::Downloader d;
    engine::DownloadOptions o; // the banners' limits
    o.max_bytes = 4u << 20;
    o.decode_image = true;
    o.max_image_width = o.max_image_height = 2048;

    struct Case {
        std::string path;
        std::string error; // a part of the error text
        // Counted from the common start of all requests. The slow cases get 20 s because the
        // server itself trickles for about 30, so the client must be the one to give up.
        double limit;      // seconds the case may take
    };
    const std::vector<Case> cases = {
        {"/to-passwd", "", 5},
        {"/to-ftp", "", 5},
        {"/endless", "response too large", 20},
        {"/one-byte-a-second", "", 20},
        {"/short-body", "", 5},
        {"/cut-image", "cannot decode image", 5},
        {"/slow-headers", "", 20},
        {"/reset", "", 5},
        {"/gzip-bomb", "response too large", 5},
        {"/huge-png", "image too large", 5},
    };
    const auto started = Clock::now();
    std::vector<engine::DownloadHandle> handles;
    for (const Case& c : cases)
        handles.push_back(d.get(server.url(c.path), o));
    // -1 marks a case that has not ended; the first poll that sees it done replaces it.
    std::vector<double> ended(cases.size(), -1.0);
    // Longer than the largest case limit, so a case that ends late is still timed and reported as
    // late rather than as never ending.
    while (Clock::now() - started < std::chrono::seconds(30)) {
        d.poll();
        bool all = true;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (handles[i].done() && ended[i] < 0)
                ended[i] = std::chrono::duration<double>(Clock::now() - started).count();
            all = all && handles[i].done();
        }
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Stops the test here, since an unfinished case still has -1 as its time and would pass
        // the time check below.
        ASSERT_TRUE(handles[i].done()) << c.path << " never ended";
        EXPECT_FALSE(handles[i].ok()) << c.path;
        EXPECT_EQ(handles[i].image(), nullptr) << c.path;
        EXPECT_NE(handles[i].error().find(c.error), std::string::npos)
            << c.path << ": " << handles[i].error();
        EXPECT_LE(ended[i], c.limit) << c.path;
        EXPECT_LE(handles[i].bytes().size(), o.max_bytes) << c.path;
    }
    // Redirects to other schemes are refused before anything is read from them.
    EXPECT_TRUE(handles[0].bytes().empty());
    // Indexes 0 and 1 are the two redirect cases, so they must stay first in the list.
    EXPECT_TRUE(handles[1].bytes().empty());
}

} // namespace
