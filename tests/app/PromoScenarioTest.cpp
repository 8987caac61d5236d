// Cross-promotion end to end: siren-promo serves a test folder on loopback, the game runs the menu headless
// with --promo, and the banners become ready, rotate with the 8 s refresh, show on the quit dialog, leave
// an installed game out and open their store page when pressed; with no server, play goes on without them.
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The server is looked up beside the game executable, so both must come from the same build
// directory.
fs::path promo_server() {
    return testproc::game_executable().parent_path() / "siren-promo";
}

// The JSON lines of the game's output that start with {"main_ready".
std::vector<nlohmann::json> promo_dumps(const std::string& out) {
    // Comparing `rfind` at position 0 with 0 is a prefix test, so other output is skipped. Order
    // is kept: entry n belongs to the script's nth `dump promo`. A line with the prefix that is
    // not valid JSON throws and fails the test.
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"main_ready\"", 0) == 0) dumps.push_back(nlohmann::json::parse(line));
    return dumps;
}

// Takes everything after `id=`, so `id` must be present and be the last parameter:
// `.../details?id=com.lumenoak.bravo` gives `com.lumenoak.bravo`.
std::string app_of(const nlohmann::json& banner) {
    const std::string url = banner.at("url");
    return url.substr(url.find("id=") + 3);
}

struct PromoScenario : ::testing::Test {
    // Process id plus test name keeps tests running at the same time out of each other's folders.
    fs::path dir =
        fs::temp_directory_path() / ("siren_promo_scenario_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // Process ids are reused, so a folder left by a killed run may still be here.
        fs::remove_all(dir);
        fs::create_directories(dir / "promo" / "ad");
        fs::create_directories(dir / "promo" / "banners");
        fs::create_directories(dir / "xdg" / "applications");
        // Served highest screen first; screen 1 holds an installed game and two others.
        std::ofstream(dir / "promo" / "ad" / "1.json") << R"({"slots":[
            {"slotid":"2a","adurl":"{base}/store/apps/details?id=com.qirra.xray","imgurl":"{base}/banners/x.png?1"},
            {"slotid":"1c","adurl":"{base}/store/apps/details?id=com.lumenoak.inst","imgurl":"{base}/banners/i.png?1"},
            {"slotid":"1b","adurl":"{base}/store/apps/details?id=com.lumenoak.bravo","imgurl":"{base}/banners/b.png?1"},
            {"slotid":"1a","adurl":"{base}/store/apps/details?id=com.lumenoak.alpha","imgurl":"{base}/banners/a.png?1"}]})";
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a server is started.
        std::ofstream(dir / "promo" / "apps.json")
            << R"({"apps":[{"id":"com.lumenoak.alpha","name":"Alpha","tagline":"A","banner":"a.png"}]})";
        const fs::path shipped =
            testproc::game_executable().parent_path().parent_path() / "data" / "promo" / "banners";
        // One shipped picture stands in for all four names that the `imgurl` entries above ask
        // for.
        for (const char* n : {"a", "b", "i", "x"})
            fs::copy_file(shipped / "harbourtug.png", dir / "promo" / "banners" / (std::string(n) + ".png"));
        // This entry, named after the app id, is what makes `com.lumenoak.inst` count as
        // installed.
        std::ofstream(dir / "xdg" / "applications" / "com.lumenoak.inst.desktop") << "[Desktop Entry]\n";
        // Set before the game starts, so that it inherits them. The `none` folder is never
        // created, which keeps apps of the machine running the test out of the `installed` list,
        // compared exactly below.
        setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
        setenv("FLATPAK_USER_DIR", (dir / "none").c_str(), 1);
        setenv("FLATPAK_SYSTEM_DIR", (dir / "none").c_str(), 1);
    }
    void TearDown() override {
        // The `error_code` overload reports a failed removal without throwing, so cleanup cannot
        // fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(PromoScenario, BannersFromTheServerRotateShowOnTheQuitDialogAndOpenTheirPage) {
    ASSERT_TRUE(fs::exists(promo_server())) << "build the siren-promo target first";
    // Port 0 lets the system pick a free port, so the real address has to be read from the
    // server's first line of output.
    testproc::Child server({"--root", (dir / "promo").string(), "--port", "0"}, promo_server());
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.read_until("/\n", std::chrono::seconds(10)));
    // The address keeps its trailing slash, which is why later checks append `banners/` and
    // `store/` without one.
    const std::string address = server.out.substr(0, server.out.find('\n'));
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;

    testproc::Child game(
        {"--headless", "--script", "-", "--data-dir", (dir / "data").string(), "--promo", address});
    // The three promo dumps fall at about 0, 5 and 13 s after the banners are ready. The waits are
    // chosen so that one 8 s refresh lands in each gap; changing them can break the expected order
    // below.
    game.write("scene 0\n"
               "until test>>>>>>3 30\n"
               "frames 2\n"
               "dump promo\n"
               "dump object MainBanner1\n"
               "wait 5\n"
               "dump promo\n"
               "wait 8\n"
               "dump promo\n"
               "press ClickExitButton\n"
               "frames 3\n"
               "dump object BackscreenBanner3\n"
               "press BackscreenBanner1\n");
    ASSERT_EQ(game.finish(), 0) << game.out << game.err;

    const auto dumps = promo_dumps(game.out);
    // Must stop here on a wrong count, as the entries are indexed below.
    ASSERT_EQ(dumps.size(), 3u) << game.out;
    const nlohmann::json& first = dumps[0];
    EXPECT_TRUE(first["main_ready"]);
    EXPECT_TRUE(first["backscreen_ready"]);
    ASSERT_EQ(first["main"].size(), 2u);
    EXPECT_EQ(first["main"][0]["width"], 480);
    EXPECT_EQ(first["main"][0]["image"].get<std::string>().rfind(address + "banners/", 0), 0u);
    EXPECT_EQ(first["installed"], nlohmann::json::array({"com.lumenoak.inst"}));
    // Screen 1 rotates between its two games that are not installed, one step each 8 s refresh.
    EXPECT_EQ(app_of(first["main"][0]), "com.lumenoak.bravo");
    // The installed game's slot is passed over, so two steps lead from bravo to alpha and round to
    // bravo again.
    EXPECT_EQ(app_of(dumps[1]["main"][0]), "com.lumenoak.alpha");
    EXPECT_EQ(app_of(dumps[2]["main"][0]), "com.lumenoak.bravo");
    for (const auto& d : dumps) {
        // Four slots less the installed one leave three.
        ASSERT_EQ(d["backscreen"].size(), 3u);
        for (const auto& b : d["backscreen"])
            EXPECT_NE(app_of(b), "com.lumenoak.inst");
    }
    EXPECT_NE(game.out.find(R"("object":"MainBanner1","active":true,"active_self":true)"), std::string::npos);
    EXPECT_NE(game.out.find(R"("color":[1.0,1.0,1.0,1.0])"), std::string::npos);
    EXPECT_NE(game.out.find("BackscreenBanner1: I am clicked."), std::string::npos);
    // Only the start of the id is checked, since rotation decides which game the pressed banner
    // shows.
    EXPECT_NE(game.out.find("open url: " + address + "store/apps/details?id=com."), std::string::npos)
        << game.out;
    // The server is a separate process, so its log line may arrive late and is waited for.
    EXPECT_TRUE(server.read_until("GET /ad/1.json 200", std::chrono::seconds(5))) << server.out;
}

TEST_F(PromoScenario, WithTheServerStoppedBannersStayHiddenAndPlayGoesOn) {
    std::string address;
    {
        // The server starts, and is gone (killed with its child handle) before the game asks it anything.
        testproc::Child server({"--root", (dir / "promo").string(), "--port", "0"}, promo_server());
        // Reading the address first gives the game a well-formed one on a port that was really in
        // use, where nothing answers any more.
        ASSERT_TRUE(server.read_until("/\n", std::chrono::seconds(10)));
        address = server.out.substr(0, server.out.find('\n'));
    }

    testproc::Child game(
        {"--headless", "--script", "-", "--data-dir", (dir / "data").string(), "--promo", address});
    // The 14 s wait outlasts a full 8 s refresh, so the banners must stay hidden beyond the first
    // attempt.
    game.write("scene 0\nwait 14\ndump promo\ndump object MainBanner1\npress ClickExitButton\nframes 2\n"
               "scene 1\nframes 30\n");
    ASSERT_EQ(game.finish(), 0) << game.out << game.err;
    const auto dumps = promo_dumps(game.out);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_FALSE(dumps[0]["main_ready"]);
    EXPECT_FALSE(dumps[0]["backscreen_ready"]);
    EXPECT_NE(game.out.find(R"("object":"MainBanner1")"), std::string::npos);
    // The last colour value is the alpha: 0 here, against 1 in the test with a running server.
    EXPECT_NE(game.out.find(R"("color":[1.0,1.0,1.0,0.0])"), std::string::npos);
    EXPECT_EQ(game.out.find("open url"), std::string::npos);
    // The script has eight commands, so this shows that the last one, `frames 30` in the city, was
    // finished.
    EXPECT_NE(game.out.find("#done 8"), std::string::npos); // the city played on
}

} // namespace
