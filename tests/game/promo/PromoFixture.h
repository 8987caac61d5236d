// A loopback catalogue server and a runtime with a promotion manager whose cache folder, installed apps
// (XDG folders) and store are the test's own.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/image/Image.h"
#include "engine/net/Await.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Texture.h"
#include "game/promo/IAS_Manager.h"
#include "game/promo/JarLoader.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace promotest {

namespace fs = std::filesystem;

// A w x h picture filled with one grey level, so tests can tell banners apart by their first byte.
inline std::vector<std::uint8_t> png(int w, int h, std::uint8_t level) {
    // An 8 x 4 picture takes 8 * 4 * 4 = 128 bytes, all of them `level`, the alpha bytes included.
    // The cast comes first so that the whole product is worked out in size_t rather than int.
    engine::Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<std::size_t>(w) * h * 4, level);
    return engine::encode_png(p);
}

// Serves "/ad/1.json" from `catalogue` and "/img/NAME" from `images`, counting the requests of each path.
class CatalogueServer {
  public:
    // Both handlers run on the HTTP library's threads and reach the members through `this`, so
    // they are registered before listening starts and must have ended before the members go.
    CatalogueServer() {
        http_.Get("/ad/1.json", [this](const httplib::Request& req, httplib::Response& res) {
            // count() takes mutex_ itself, so it has to return before the lock below is taken:
            // std::mutex is not recursive, and the other order would deadlock.
            count(req.path);
            std::lock_guard lock(mutex_);
            res.set_content(catalogue_, "application/json");
        });
        http_.Get(R"(/img/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            std::lock_guard lock(mutex_);
            // The library splits the query off before matching, so a request for "/img/a.png?2"
            // looks up "a.png" and is counted under "/img/a.png".
            const auto it = images_.find(req.matches[1]);
            if (it == images_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(std::string(it->second.begin(), it->second.end()), "image/png");
        });
        // One request per connection: no idle kept-alive connection is left for the destructor to
        // wait on.
        http_.set_keep_alive_max_count(1);
        // Binding here, before the thread starts, fixes the port at once, so url() is usable as
        // soon as the constructor ends, and a free port keeps test processes running side by side
        // apart.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        // Waits up to about 2 s (1000 x 2 ms) for the listening thread to come up.
        for (int i = 0; i < 1000 && !http_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~CatalogueServer() {
        // listen_after_bind() returns once the server is stopped, so the stop must come before the
        // join; destroying a thread that is still joinable would end the process.
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void set_catalogue(std::string text) {
        std::lock_guard lock(mutex_);
        catalogue_ = std::move(text);
    }
    void set_image(const std::string& name, std::vector<std::uint8_t> bytes) {
        std::lock_guard lock(mutex_);
        images_[name] = std::move(bytes);
    }
    // Takes the path without its query, such as "/img/a.png". A path not asked for yet gives 0,
    // and the lookup adds it to the map, which is why this is not const.
    int requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return counts_[path];
    }
    // Requests answered with 404 are in the sum too, as they are counted before the image is
    // looked up.
    int total_requests() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, c] : counts_)
            n += c;
        return n;
    }

  private:
    void count(const std::string& path) {
        std::lock_guard lock(mutex_);
        ++counts_[path];
    }
    httplib::Server http_;
    // Guards catalogue_, images_ and counts_, which the test's thread and the server's threads
    // share.
    std::mutex mutex_;
    std::string catalogue_;
    std::map<std::string, std::vector<std::uint8_t>> images_;
    std::map<std::string, int> counts_;
    int port_ = -1;
    std::thread thread_;
};

struct Slot {
    std::string slotid, app, image; // image: a name under /img/ with an optional "?stamp"
};

// Members are destroyed in reverse order, so the runtime goes before the server it may still be
// downloading from.
struct PromoFixture : ::testing::Test {
    CatalogueServer server;
    engine::Runtime rt{3};
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    engine::LogCapture logs;
    fs::path dir;

    void SetUp() override {
        // The process id and the test name keep tests running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("siren_promo_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "files");
        fs::create_directories(dir / "home" / "applications");
        // Installed apps come from the test's folders only.
        setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir / "system").c_str(), 1);
        setenv("FLATPAK_USER_DIR", (dir / "flatpak-user").c_str(), 1);
        setenv("FLATPAK_SYSTEM_DIR", (dir / "flatpak-system").c_str(), 1);
        rt.set_store(store);
        engine::take_up_downloads(rt);
        game::JarLoader::reset_for_tests();
    }
    void TearDown() override {
        // With an error code, a folder that cannot be deleted does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The catalogue as the server sends it; adurls are store pages of the app ids.
    static std::string catalogue(const std::vector<Slot>& slots, const std::string& img_base) {
        // An explicit array, so that no slots gives "[]" and not null.
        nlohmann::json list = nlohmann::json::array();
        for (const Slot& s : slots)
            list.push_back({{"slotid", s.slotid},
                            {"adurl", "https://store.test/store/apps/details?id=" + s.app},
                            {"imgurl", img_base + s.image}});
        return nlohmann::json{{"slots", list}}.dump();
    }
    void serve(const std::vector<Slot>& slots) {
        server.set_catalogue(catalogue(slots, server.url("/img/")));
        for (const Slot& s : slots) {
            // "a.png?2" becomes "a.png"; with no '?', find() gives npos and substr() keeps the
            // whole name.
            const std::string name = s.image.substr(0, s.image.find('?'));
            // The grey level is the name's first character: "a.png" is filled with 97, "b.png"
            // with 98. Names that start alike get identical pictures.
            server.set_image(name, png(8, 4, static_cast<std::uint8_t>(name[0])));
        }
    }
    void install(const std::string& app_id) {
        std::ofstream(dir / "home" / "applications" / (app_id + ".desktop")) << "[Desktop Entry]\n";
    }

    // `configure` runs last, so it can replace the defaults set here; no frame is run before the
    // manager is returned.
    game::IAS_Manager& make_manager(const std::function<void(game::IAS_Manager&)>& configure = {}) {
        engine::GameObject& g = rt.scene().create("IAS_Manager");
        auto& m = g.add_component<game::IAS_Manager>();
        m.IAS_AdURL = m.IAS_AdURL_Backscreen = server.url("/ad/1.json");
        m.set_cache_dir(dir / "files");
        m.keep_debug_texts = true;
        if (configure) configure(m);
        return m;
    }

    // Runs frames of 0.02 s until the condition holds, for at most `limit` seconds of real time.
    bool run_until(const std::function<bool()>& done, double limit = 10.0) {
        // The condition is tested before the clock, so one that already holds returns true without
        // running a frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            rt.frame(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool both_ready(game::IAS_Manager& m, double limit = 10.0) {
        return run_until([&] { return m.Main_IASReady() && m.Backscreen_IASReady(); }, limit);
    }
    // Runs frames for `seconds` of game time, waiting a little real time for the network between them.
    void frames(float seconds) {
        // The small tolerance keeps rounding in the summed steps from adding a frame: 0.1 s is 5
        // frames.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) {
            rt.frame(0.02f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    static std::vector<std::string> apps_of(const std::vector<std::string>& urls) {
        std::vector<std::string> out;
        for (const std::string& u : urls)
            out.push_back(u.substr(u.find('=') + 1));
        return out;
    }
    bool has_text(const game::IAS_Manager& m, const std::string& text) const {
        const auto& t = m.debug_texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
};

} // namespace promotest
