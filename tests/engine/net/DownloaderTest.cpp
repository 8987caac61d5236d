// The download facility against a loopback server and temporary files: bodies, images, errors, caps,
// timeouts, refused addresses, cancelling and shutting down with work in flight.
#include "engine/net/Downloader.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using engine::Downloader;
using engine::DownloadHandle;
using engine::DownloadOptions;
using nettest::pump;

namespace fs = std::filesystem;

namespace {

// Each test gets its own server, downloader and folder. Members are destroyed in reverse order, so
// the downloader ends its transfers while the server still exists; keep server declared before d.
struct DownloaderFixture : ::testing::Test {
    nettest::TestServer server;
    Downloader d;
    fs::path dir;

    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.running());
        // The test's name is part of the folder name, so tests running side by side do not delete
        // each other's files.
        dir = fs::temp_directory_path() /
              ("siren_net_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed removal through ec instead of throwing out of the
        // teardown.
        fs::remove_all(dir, ec);
    }

    fs::path write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir / name;
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The stream is closed as the function returns, so the bytes are written out before the
        // caller starts a read.
        return p;
    }

    DownloadHandle fetch(const std::string& url, DownloadOptions o = {}) {
        DownloadHandle h = d.get(url, o);
        // An ASSERT cannot be used in a function that returns a value, so after a failed wait the
        // caller still gets the unfinished handle and its own checks fail too.
        EXPECT_TRUE(pump(d, h)) << url << " did not finish";
        return h;
    }

    static DownloadOptions image_options() {
        DownloadOptions o;
        o.decode_image = true;
        return o;
    }
};

} // namespace

TEST_F(DownloaderFixture, TextAndBinaryBodiesArriveWhole) {
    DownloadHandle text = fetch(server.url("/text"));
    EXPECT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.error(), "");
    EXPECT_EQ(text.status(), 200);
    EXPECT_EQ(text.text(), "hello siren");
    EXPECT_EQ(text.url(), server.url("/text"));
    EXPECT_EQ(text.image(), nullptr);

    DownloadHandle binary = fetch(server.url("/binary"));
    ASSERT_TRUE(binary.ok()) << binary.error();
    EXPECT_EQ(binary.bytes(), nettest::all_byte_values(4)); // zero bytes and high bytes survive
    // The text is as long as the bytes, so it is not cut at the first zero byte.
    EXPECT_EQ(binary.text().size(), binary.bytes().size());
}

TEST_F(DownloaderFixture, ImagesAreDecodedOnlyWhenAsked) {
    DownloadHandle decoded = fetch(server.url("/png"), image_options());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_NE(decoded.image(), nullptr);
    EXPECT_EQ(decoded.image()->width, 3);
    EXPECT_EQ(decoded.image()->height, 2);
    EXPECT_EQ(decoded.image()->rgba, nettest::sample_image().rgba);
    EXPECT_EQ(decoded.bytes(),
              engine::encode_png(nettest::sample_image())); // the raw bytes stay for the cache

    // The same address without the option gives the bytes alone; decoding depends on the request
    // and not on what the server sends.
    DownloadHandle raw = fetch(server.url("/png"));
    EXPECT_TRUE(raw.ok());
    EXPECT_EQ(raw.image(), nullptr);
}

// The transfer itself succeeds and only the decoding fails. That is why the status stays 200 and
// the body can still be read, while ok() is false and there is no image.
TEST_F(DownloaderFixture, BrokenImageFailsWithTheDecodeError) {
    DownloadHandle h = fetch(server.url("/broken.png"), image_options());
    EXPECT_FALSE(h.ok());
    // rfind with position 0 looks only at the start, so this checks the prefix. The next line
    // requires that a reason follows it.
    EXPECT_EQ(h.error().rfind("cannot decode image: ", 0), 0u) << h.error();
    EXPECT_GT(h.error().size(), std::string("cannot decode image: ").size());
    EXPECT_EQ(h.image(), nullptr);
    EXPECT_EQ(h.status(), 200);
    EXPECT_EQ(h.text(), "this is not a picture");
}

TEST_F(DownloaderFixture, HttpErrorsKeepStatusAndBody) {
    DownloadHandle h = fetch(server.url("/missing"));
    EXPECT_FALSE(h.ok());
    EXPECT_EQ(h.error(), "HTTP 404");
    EXPECT_EQ(h.status(), 404);
    EXPECT_EQ(h.text(), "gone");

    // An error page that is a picture still yields it; the request stays failed.
    DownloadHandle pic = fetch(server.url("/missing.png"), image_options());
    EXPECT_EQ(pic.error(), "HTTP 404");
    ASSERT_NE(pic.image(), nullptr);
    EXPECT_EQ(pic.image()->width, 3);
}

TEST_F(DownloaderFixture, RedirectsAreFollowedWithinLimits) {
    DownloadHandle ok = fetch(server.url("/redirect"));
    EXPECT_TRUE(ok.ok()) << ok.error();
    // The status is that of the final answer, not of the redirect that led to it.
    EXPECT_EQ(ok.status(), 200);
    EXPECT_EQ(ok.text(), "hello siren");

    DownloadHandle loop = fetch(server.url("/loop"));
    EXPECT_FALSE(loop.ok());
    EXPECT_NE(loop.error().find("redirect"), std::string::npos) << loop.error();

    // A server may not send the player to a local file.
    DownloadHandle to_file = fetch(server.url("/to-file"));
    EXPECT_FALSE(to_file.ok());
    EXPECT_TRUE(to_file.bytes().empty());
}

// A chunked body does not announce its length, so the cap has to hold while data arrives and
// cannot rest on a header alone. What had arrived by then is dropped: the handle has no bytes.
TEST_F(DownloaderFixture, BodiesOverTheCapAreAborted) {
    DownloadOptions small;
    small.max_bytes = 1024;
    for (const char* path : {"/big", "/big-chunked"}) {
        DownloadHandle h = fetch(server.url(path), small);
        EXPECT_EQ(h.error(), "response too large") << path;
        EXPECT_TRUE(h.bytes().empty()) << path;
    }
    DownloadOptions roomy;
    // The limit is inclusive: a body of 65536 bytes passes with max_bytes at 65536.
    roomy.max_bytes = 64 * 1024; // exactly the body size is still allowed
    for (const char* path : {"/big", "/big-chunked"}) {
        DownloadHandle h = fetch(server.url(path), roomy);
        EXPECT_TRUE(h.ok()) << path << ": " << h.error();
        EXPECT_EQ(h.bytes().size(), 64u * 1024u) << path;
    }
}

TEST_F(DownloaderFixture, SlowServerHitsTheTimeout) {
    DownloadOptions quick;
    quick.timeout_seconds = 0.3;
    DownloadHandle h = fetch(server.url("/slow"), quick);
    EXPECT_FALSE(h.ok());
    EXPECT_NE(h.error().find("timed out"), std::string::npos) << h.error();
    // No answer came before the 0.3 seconds were over, so there is no HTTP status and it stays 0.
    EXPECT_EQ(h.status(), 0);
}

TEST_F(DownloaderFixture, UnsupportedAddressesFailAtOnce) {
    // The list covers other schemes, no scheme at all, and "httpx", which would pass a check that
    // only compared the first four letters. The upper-case FILE entry shows that ignoring case, as
    // the next test wants for HTTP, does not let file addresses in.
    const std::vector<std::string> urls = {
        "ftp://127.0.0.1/file.txt",
        "gopher://127.0.0.1/",
        "",
        "127.0.0.1/text",
        "httpx://127.0.0.1/",
        "file://otherhost/etc/hostname",
        "file:relative/path.png",
        "file://",
        "file:///",
        "file:///etc/hostname", // local files are read by path, never through an address
        "FILE:///etc/passwd",
    };
    for (const auto& url : urls) {
        DownloadHandle h = d.get(url);
        // There is no pump before this check: get() returns a handle that has already failed.
        EXPECT_TRUE(h.done()) << url;
        EXPECT_FALSE(h.ok()) << url;
        EXPECT_EQ(h.error(), "unsupported address") << url;
    }
    // Refused requests are not queued, so none is pending and poll() has nothing to hand over.
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(d.poll(), 0);
}

TEST_F(DownloaderFixture, SchemesAreCaseInsensitive) {
    std::string url = server.url("/text");
    // Only the first four characters are replaced, which works because the server's addresses
    // begin with "http".
    url.replace(0, 4, "HTTP");
    DownloadHandle h = fetch(url);
    EXPECT_TRUE(h.ok()) << h.error();
}

TEST_F(DownloaderFixture, LocalFilesAreReadByPath) {
    const std::vector<std::uint8_t> png = engine::encode_png(nettest::sample_image());
    const fs::path file = write_file("car_17.png", png);
    DownloadHandle h = d.read_file(file, image_options());
    ASSERT_TRUE(pump(d, h));
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h.bytes(), png);
    ASSERT_NE(h.image(), nullptr);
    EXPECT_EQ(h.image()->rgba, nettest::sample_image().rgba);
    // A file read has no HTTP answer, so the status is 0 even on success; use ok() and not the
    // status to tell whether it worked.
    EXPECT_EQ(h.status(), 0);
}

TEST_F(DownloaderFixture, FileErrors) {
    write_file("broken.png", {1, 2, 3});
    write_file("big.bin", std::vector<std::uint8_t>(4096, 7));
    DownloadOptions small = image_options();
    // The cap is checked before decoding. big.bin has 4096 bytes that are no picture, and yet its
    // error is the size and not the decoding.
    small.max_bytes = 1000;
    struct Case {
        fs::path path;
        std::string error_prefix;
    };
    const std::vector<Case> cases = {
        {dir / "absent.png", "cannot read file"},      {dir, "cannot read file"}, // a folder is not a file
        {dir / "broken.png", "cannot decode image: "}, {dir / "big.bin", "response too large"},
        {"relative/a.png", "unsupported address"},
    };
    for (const auto& c : cases) {
        DownloadHandle h = d.read_file(c.path, small);
        // The relative path is refused at once and the others finish later; pump handles both, so
        // the loop needs no special case.
        ASSERT_TRUE(pump(d, h));
        EXPECT_FALSE(h.ok()) << c.path;
        EXPECT_EQ(h.error().rfind(c.error_prefix, 0), 0u) << c.path << ": " << h.error();
        EXPECT_EQ(h.image(), nullptr) << c.path;
    }
}

TEST_F(DownloaderFixture, FileRootsKeepReadsInsideTheirFolders) {
    fs::create_directories(dir / "files");
    write_file("files/a.png", {1});
    write_file("save.bin", {2});
    // From here on reads are limited to this folder. The earlier tests read straight from dir
    // because they set no roots.
    d.set_file_roots({dir / "files"});

    DownloadHandle inside = d.read_file(dir / "files" / "a.png");
    ASSERT_TRUE(pump(d, inside));
    EXPECT_TRUE(inside.ok()) << inside.error();

    // The second path begins with the root but leaves it through "..", so it has to be resolved
    // before the comparison. The third shares the letters "files" with the root but is another
    // folder, so whole path parts must be compared and not just text.
    for (const fs::path& path : {dir / "save.bin", dir / "files" / ".." / "save.bin",
                                 dir / "filesX" / "a.png", fs::path("/etc/hostname")}) {
        DownloadHandle h = d.read_file(path);
        EXPECT_TRUE(h.done()) << path;
        EXPECT_EQ(h.error(), "unsupported address") << path;
    }
}

TEST_F(DownloaderFixture, HandlesChangeOnlyWhenPolled) {
    DownloadHandle h = d.get(server.url("/text"));
    DownloadHandle copy = h;
    // However long the worker has had, nothing shows before the main thread takes the result up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(h.done());
    EXPECT_EQ(h.error(), "");
    EXPECT_TRUE(h.bytes().empty());
    // A request counts as pending until its result is taken up by a poll, even if the transfer
    // itself ended long ago.
    EXPECT_EQ(d.pending(), 1u);
    ASSERT_TRUE(pump(d, h));
    EXPECT_TRUE(copy.done()); // copies share the request
    EXPECT_EQ(copy.text(), "hello siren");
    EXPECT_EQ(d.pending(), 0u);
}

TEST_F(DownloaderFixture, ManyConcurrentRequestsAllComplete) {
    std::vector<DownloadHandle> handles;
    for (int i = 0; i < 60; ++i)
        handles.push_back(d.get(server.url("/echo?n=" + std::to_string(i))));
    // A file read goes through the same pump and the same pending count as the downloads.
    handles.push_back(d.read_file(write_file("local.txt", {'o', 'k'})));
    ASSERT_TRUE(pump(d, handles));
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(handles[i].ok()) << i << ": " << handles[i].error();
        EXPECT_EQ(handles[i].text(), "echo " + std::to_string(i));
    }
    EXPECT_EQ(handles.back().text(), "ok");
    EXPECT_EQ(d.pending(), 0u);
}

TEST_F(DownloaderFixture, WaitAllLandsEveryResultInOneCall) {
    std::vector<DownloadHandle> handles;
    for (int i = 0; i < 10; ++i)
        handles.push_back(d.get(server.url("/echo?n=" + std::to_string(i))));
    // wait_all takes the results up itself, so the handles are done afterwards without a poll() by
    // the caller. With nothing pending it returns true even for a limit of 0 seconds.
    EXPECT_TRUE(d.wait_all(10.0));
    for (const auto& h : handles)
        EXPECT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_TRUE(d.wait_all(0.0)); // nothing left to wait for
}

TEST_F(DownloaderFixture, CancelEndsARequestAtOnce) {
    DownloadHandle slow = d.get(server.url("/slow"));
    DownloadHandle other = d.get(server.url("/text"));
    slow.cancel();
    // The handle changes inside cancel(), without a poll; this is the one change that does not
    // wait for the main thread to take up a result.
    EXPECT_TRUE(slow.done());
    EXPECT_EQ(slow.error(), "cancelled");
    ASSERT_TRUE(pump(d, other));
    EXPECT_TRUE(other.ok());
    EXPECT_TRUE(d.wait_all(10.0)); // the worker lets go of the cancelled transfer
    // Checked again after the worker has finished with the transfer: whatever it reports late must
    // not replace the "cancelled" state or add bytes.
    EXPECT_EQ(slow.error(), "cancelled");
    EXPECT_TRUE(slow.bytes().empty());

    other.cancel(); // a finished request keeps its result
    EXPECT_TRUE(other.ok());
    EXPECT_EQ(other.text(), "hello siren");
}

TEST(DownloadHandle, EmptyHandleReadsAsFailed) {
    DownloadHandle h;
    EXPECT_FALSE(h.valid());
    // An empty handle counts as done, so a loop waiting for it ends at once; ok() and error() then
    // tell that there is no result.
    EXPECT_TRUE(h.done());
    EXPECT_FALSE(h.ok());
    EXPECT_FALSE(h.error().empty());
    EXPECT_TRUE(h.text().empty());
    EXPECT_TRUE(h.bytes().empty());
    EXPECT_EQ(h.image(), nullptr);
    h.cancel(); // harmless
}

TEST(DownloaderShutdown, PendingRequestsEndCancelled) {
    nettest::TestServer server;
    ASSERT_TRUE(server.running());
    // The handles live outside the block and so outlive the downloader. Their state has to stay
    // readable after it is gone.
    std::vector<DownloadHandle> handles;
    {
        engine::DownloaderConfig config;
        config.max_parallel = 2; // some run, some still wait in the queue
        Downloader d(config);
        for (int i = 0; i < 6; ++i)
            handles.push_back(d.get(server.url("/slow")));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let the first transfers start
    }
    // Nobody polled, so it was the downloader's destructor that ended all six, both the ones under
    // way and the ones still queued behind the limit of two.
    for (const auto& h : handles) {
        EXPECT_TRUE(h.done());
        EXPECT_EQ(h.error(), "cancelled");
    }
}

TEST(DownloaderShutdown, ProcessWideDownloaderServesRequests) {
    nettest::TestServer server;
    ASSERT_TRUE(server.running());
    Downloader& d = engine::downloader();
    // Each call returns the same object, so the request below shares it with all other users in
    // the process.
    EXPECT_EQ(&d, &engine::downloader());
    DownloadHandle h = d.get(server.url("/json"));
    // The shared downloader outlives this test's server, so the request is brought to its end
    // before the server goes away.
    ASSERT_TRUE(pump(d, h));
    EXPECT_EQ(h.text(), R"({"slots":[{"slotid":"1a"}]})");
}
