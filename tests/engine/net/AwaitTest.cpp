// Sequences that wait for downloads inside the frame loop, the way the promotion fetches use them.
#include "engine/net/Await.h"

#include "TestServer.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

struct Fetcher : Behaviour {
    Downloader* downloader = nullptr;
    std::vector<std::string> steps;
    DownloadHandle last;

    // Downloads the catalogue, then the picture; an error ends the sequence quietly.
    Sequence run(std::string catalogue, std::string picture) {
        DownloadHandle list = downloader->get(catalogue);
        co_await wait_download(list);
        if (!list.ok()) {
            steps.push_back("stopped: " + list.error());
            co_return;
        }
        steps.push_back("catalogue: " + list.text());
        DownloadOptions o;
        o.decode_image = true;
        last = downloader->get(picture, o);
        co_await wait_download(last);
        steps.push_back(last.image() ? "image " + std::to_string(last.image()->width) : "no image");
    }
};

// One frame as the app runs it: results are taken up before the sequences resume.
bool run_until(Runtime& rt, Downloader& d, const SequenceHandle& h, double limit_seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    while (!h.done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        d.poll();
        rt.frame(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(WaitDownload, SequenceResumesWithEachResult) {
    nettest::TestServer server;
    ASSERT_TRUE(server.running());
    Runtime rt{3};
    Downloader d;
    auto& f = rt.scene().create("promo").add_component<Fetcher>();
    f.downloader = &d;
    SequenceHandle h = f.start_sequence(f.run(server.url("/json"), server.url("/png")));
    EXPECT_TRUE(f.steps.empty()); // suspended on the first download
    rt.frame(0.02f);              // nothing polled yet: still waiting
    EXPECT_TRUE(f.steps.empty());
    ASSERT_TRUE(run_until(rt, d, h));
    EXPECT_EQ(f.steps, (std::vector<std::string>{R"(catalogue: {"slots":[{"slotid":"1a"}]})", "image 3"}));
}

TEST(WaitDownload, FailedOrRefusedDownloadsEndTheSequenceQuietly) {
    nettest::TestServer server;
    ASSERT_TRUE(server.running());
    Runtime rt{3};
    Downloader d;
    struct Case {
        std::string url;
        std::string step;
    };
    const std::vector<Case> cases = {
        {server.url("/missing"), "stopped: HTTP 404"},
        {"ftp://127.0.0.1/ad/1.json", "stopped: unsupported address"},
    };
    for (const auto& c : cases) {
        auto& f = rt.scene().create("promo").add_component<Fetcher>();
        f.downloader = &d;
        SequenceHandle h = f.start_sequence(f.run(c.url, server.url("/png")));
        ASSERT_TRUE(run_until(rt, d, h)) << c.url;
        EXPECT_EQ(f.steps, (std::vector<std::string>{c.step})) << c.url;
    }
}

TEST(WaitDownload, OwnerDestroyedMidDownloadStopsTheSequence) {
    nettest::TestServer server;
    ASSERT_TRUE(server.running());
    Runtime rt{3};
    Downloader d;
    GameObject& g = rt.scene().create("promo");
    auto& f = g.add_component<Fetcher>();
    f.downloader = &d;
    SequenceHandle h = f.start_sequence(f.run(server.url("/slow"), server.url("/png")));
    rt.frame(0.02f);
    rt.scene().destroy(g);
    rt.run_frames(2, 0.02f);
    EXPECT_TRUE(h.done());
    d.poll(); // a late result for a sequence that is gone must be harmless
}
