// The banner cache: address parts and file names (hostile ones too), the memory cache on resets, cache
// files written whole, read back and touched, broken files replaced, and the cleaner that never reaches
// the save.
#include "PromoFixture.h"

#include <set>

using promotest::PromoFixture;
using promotest::Slot;
namespace fs = std::filesystem;

namespace {

// The stamp is the number between the first question mark and the next one or the end, and the
// identity is whatever stands before the first. So "?12?34" gives 12. Text that is not wholly a
// number gives 0: "7x" is not read as 7. An address without a stamp therefore looks the same as
// one stamped 0.
TEST(BannerAddress, IdentityAndStamp) {
    struct Case {
        std::string address, identity;
        int stamp;
    };
    const std::vector<Case> cases = {
        {"http://h/b/car.png?17", "http://h/b/car.png", 17},
        {"http://h/b/car.png", "http://h/b/car.png", 0},
        {"http://h/b/car.png?abc", "http://h/b/car.png", 0},
        {"http://h/b/car.png?12?34", "http://h/b/car.png", 12},
        {"http://h/b/car.png?-5", "http://h/b/car.png", -5},
        {"http://h/b/car.png?99999999999", "http://h/b/car.png", 0}, // not a 32-bit number
        {"http://h/b/car.png?", "http://h/b/car.png", 0},
        {"http://h/b/car.png?7x", "http://h/b/car.png", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::IAS_Manager::image_identity(c.address), c.identity) << c.address;
        EXPECT_EQ(game::IAS_Manager::image_stamp(c.address), c.stamp) << c.address;
    }
}

// The stamp goes in front of the last dot, so "x.tar.gz" with stamp 1 splits into "x.tar" and
// ".gz" and becomes "x.tar_1.gz". A last part without a dot has no extension and simply ends in
// its stamp.
TEST(BannerAddress, CacheNamesFollowTheBaseStampExtensionRule) {
    const auto n = game::IAS_Manager::cache_name("http://h/banners/car.png", 17);
    EXPECT_EQ(n.base, "car");
    EXPECT_EQ(n.extension, ".png");
    EXPECT_EQ(n.name, "car_17.png");
    EXPECT_EQ(game::IAS_Manager::cache_name("http://h/car.png", 0).name, "car_0.png");
    EXPECT_EQ(game::IAS_Manager::cache_name("http://h/a/banner", 3).name, "banner_3");
    EXPECT_EQ(game::IAS_Manager::cache_name("http://h/a/x.tar.gz", 1).name, "x.tar_1.gz");
    // Two identities with the same last part and stamp share a file.
    EXPECT_EQ(game::IAS_Manager::cache_name("http://a/car.png", 2).name,
              game::IAS_Manager::cache_name("http://b/x/car.png", 2).name);
}

TEST(BannerAddress, HostileNamesStayPlainFilesInsideTheCacheFolder) {
    std::vector<std::string> hostile = {
        "http://h/",
        "http://h/.",
        "http://h/..",
        "http://h/.hidden.png",
        "http://h/..%2f..%2fprogress.sqlite",
        "http://h/%2e%2e%2fsave",
        "/etc/passwd",
        "http://h/a\\..\\..\\b.png",
        std::string("http://h/a\0b.png", 16),
        "http://h/" + std::string(4096, 'a') + ".png",
        "http://h/progress.sqlite",
        "http://h/siren-city.lock",
        "http://h/sp ace.png",
        "http://h/ünï.png",
        "http://h/x.png\n",
        "http://h/x.p/ng",
    };
    // The generated addresses are the same on each run, so a failure can be repeated. The picks
    // depend on i modulo 11 and the length on i modulo 40, which gives at most 440 different
    // addresses.
    for (int i = 0; i < 10000; ++i) {
        std::string s = "http://h/";
        for (int j = 0; j < 1 + i % 40; ++j)
            s += "./%\\\0:a.-_/"[static_cast<std::size_t>((i * 7 + j * 13) % 11)];
        hostile.push_back(s);
    }
    const fs::path cache = "/cache/files";
    std::set<std::string> seen;
    for (const std::string& address : hostile) {
        // The stamp is the same for every address, so two names can differ only through the
        // address.
        const auto n = game::IAS_Manager::cache_name(game::IAS_Manager::image_identity(address), 3);
        ASSERT_FALSE(n.name.empty()) << address;
        ASSERT_LE(n.name.size(), 100u + 20u) << address;
        ASSERT_NE(n.name.front(), '.') << address;
        // The cast matters: where char is signed, the bytes of "ünï" are negative, and
        // std::isalnum is undefined for negative values other than EOF.
        for (char c : n.name)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')
                << address << " -> " << n.name;
        // lexically_normal works on the text alone, so the folder need not exist. A name holding a
        // separator or standing for a parent folder would give another parent path here.
        ASSERT_EQ((cache / n.name).lexically_normal().parent_path(), cache) << address;
        seen.insert(n.name);
    }
    // A rule that turned each address into one fixed name would pass the checks in the loop, and
    // only this count would catch it.
    EXPECT_GT(seen.size(), 100u); // names derived from different identities differ
    // The save's own name stays a cache name: it gets the stamp, and lives in the cache folder anyway.
    EXPECT_EQ(game::IAS_Manager::cache_name("http://h/progress.sqlite", 0).name, "progress_0.sqlite");
}

// Each screen has a single slot, so the rotation has no choice and main banners 0, 1 and 2 are a,
// b and c. The screens are listed from the highest down, the order the manager expects from a
// catalogue.
const std::vector<Slot> kThree = {{"3a", "com.lumenoak.c", "c.png?4"},
                                  {"2a", "com.lumenoak.b", "b.png?2"},
                                  {"1a", "com.lumenoak.a", "a.png"}};

// A set is returned because directory iteration has no fixed order. Subfolders are listed too, by
// name, and a missing folder throws.
std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

TEST_F(PromoFixture, DownloadsLeaveOneWholeFilePerImageVersion) {
    serve(kThree);
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    // Comparing the whole set also rules out a temporary or half-written file left beside the
    // three images. a.png carries no stamp, hence a_0.png.
    EXPECT_EQ(files_in(dir / "files"), (std::set<std::string>{"a_0.png", "b_2.png", "c_4.png"}));
    std::ifstream in(dir / "files" / "b_2.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, promotest::png(8, 4, 'b')); // exactly as received
    // Whichever selection fetches a_0 first names its file: the back-screen one in the log, the main one
    // in its debug text (the other then finds it cached).
    for (const std::string& line :
         {std::string("FullFilename: a_0.png"), "LocalName: " + (dir / "files" / "a_0.png").string()})
        EXPECT_TRUE(logs.contains(line) || has_text(m, line)) << line;
    // The request uses the full address with its stamp, not the identity that the cache goes by.
    EXPECT_TRUE(has_text(m, "Re-downloading (main) banner from URL: " + server.url("/img/b.png?2")));
}

TEST_F(PromoFixture, AResetWithCachedImagesReadsNoFileAndSendsNoRequest) {
    serve(kThree);
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    // These counts are taken after the first load, so that any later difference belongs to the
    // resets.
    const int requests = server.total_requests();
    const int read = m.files_read(), sent = m.requests_sent();
    rt.frame(0.02f);
    m.ResetMainBanners();
    m.ResetBackscreenBanners();
    // A reset withdraws readiness at once, even when everything needed is already in memory.
    EXPECT_FALSE(m.Main_IASReady());
    rt.frame(0.02f); // both complete at the end of the frame that started them
    EXPECT_TRUE(m.Main_IASReady());
    EXPECT_TRUE(m.Backscreen_IASReady());
    EXPECT_EQ(m.files_read(), read);
    EXPECT_EQ(m.requests_sent(), sent);
    // The server's total includes catalogue requests, so an equal count also shows that a reset
    // selects again from the catalogue it already holds.
    EXPECT_EQ(server.total_requests(), requests);
    EXPECT_TRUE(has_text(m, "Don't need to re-download " + server.url("/img/a.png") +
                                " because we have it stored in a list and the timestamp is up to date!"));
}

TEST_F(PromoFixture, ANewManagerReadsTheCacheFilesAndTouchesThem) {
    serve(kThree);
    {
        game::IAS_Manager& first = make_manager();
        ASSERT_TRUE(both_ready(first));
        // The memory cache goes with the first manager, which leaves the second one only the files
        // on disk.
        rt.scene().destroy(first.game_object());
        rt.frame(0.02f);
    }
    // Ten days is old enough for a touched file to stand out, yet well short of the roughly thirty
    // days after which the cleaner deletes.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 10);
    for (const std::string& f : files_in(dir / "files"))
        fs::last_write_time(dir / "files" / f, old);
    // The new manager fetches the catalogue again, so those requests are subtracted and only image
    // requests are compared.
    const int image_requests = server.total_requests() - server.requests("/ad/1.json");
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_EQ(server.total_requests() - server.requests("/ad/1.json"), image_requests); // no image downloaded
    EXPECT_EQ(m.requests_sent(), 0);
    // This is a lower bound because both selections may read the same file.
    EXPECT_GE(m.files_read(), 3);
    // A touched file is about ten days newer than the old time, so a margin of one day leaves
    // plenty of room for coarse file times.
    for (const std::string& f : files_in(dir / "files"))
        EXPECT_GT(fs::last_write_time(dir / "files" / f), old + std::chrono::hours(24)) << f;
    ASSERT_NE(m.Main_BannerTextures[1], nullptr);
    // The fill value of the served picture comes back as its first colour byte, which shows that
    // b's picture was decoded for screen 2.
    EXPECT_EQ(m.Main_BannerTextures[1]->rgba[0], 'b');
}

TEST_F(PromoFixture, ABrokenCacheFileIsReplacedUnderTheSameName) {
    serve(kThree);
    // The planted name has to match what cache_name gives for b.png with stamp 2, or the manager
    // would never open the file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the manager starts.
    std::ofstream(dir / "files" / "b_2.png") << "not a picture";
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    // Each selection that needs the image finds the broken file, deletes it and downloads the image once.
    EXPECT_GE(server.requests("/img/b.png"), 1);
    EXPECT_LE(server.requests("/img/b.png"), 2);
    std::ifstream in(dir / "files" / "b_2.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, promotest::png(8, 4, 'b'));
    EXPECT_NE(m.Main_BannerTextures[1], nullptr);
}

TEST_F(PromoFixture, AFailedDownloadWritesNoFileAndIsNotAskedForAgain) {
    serve(kThree);
    server.set_image("b.png", {1, 2, 3}); // arrives, but is no picture
    // Screen 2 points at bytes that do not decode and screen 1 at an image the server does not
    // have. "x=b" is enough of a store address for the back-screen selection to find an app id.
    server.set_catalogue(R"({"slots":[{"slotid":"2a","adurl":"x=b","imgurl":")" + server.url("/img/b.png?2") +
                         R"("},{"slotid":"1a","adurl":"x=a","imgurl":")" + server.url("/img/gone.png") +
                         R"("}]})");
    // The limit equals the number of apps in this catalogue.
    game::IAS_Manager& m = make_manager([](game::IAS_Manager& m) { m.Backscreen_AdLimit = 2; });
    // Readiness does not depend on the pictures: a failed image leaves a null texture and the
    // selection still completes.
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(files_in(dir / "files").empty());
    EXPECT_EQ(m.Main_BannerTextures[0], nullptr);
    // Both selections asked once each at most; the failure is remembered for this manager's life.
    const int asked = server.requests("/img/gone.png");
    EXPECT_GE(asked, 1);
    rt.frame(0.02f);
    // Each screen has one slot, so the resets choose the same images again and would repeat the
    // requests if the failures were forgotten.
    m.ResetMainBanners();
    m.ResetBackscreenBanners();
    frames(0.2f);
    EXPECT_EQ(server.requests("/img/gone.png"), asked);
}

TEST_F(PromoFixture, ANewStampMakesANewFileAndTheOldOneStays) {
    serve(kThree);
    {
        game::IAS_Manager& first = make_manager();
        ASSERT_TRUE(both_ready(first));
        rt.scene().destroy(first.game_object());
        rt.frame(0.02f);
    }
    // Only c's stamp moves, from 4 to 5. a and b keep their file names, while c_5.png is added
    // next to c_4.png.
    server.set_catalogue(catalogue({{"3a", "com.lumenoak.c", "c.png?5"},
                                    {"2a", "com.lumenoak.b", "b.png?2"},
                                    {"1a", "com.lumenoak.a", "a.png"}},
                                   server.url("/img/")));
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_EQ(files_in(dir / "files"), (std::set<std::string>{"a_0.png", "b_2.png", "c_4.png", "c_5.png"}));
}

TEST_F(PromoFixture, TheCleanerDeletesOnlyOldFilesOfTheCacheFolder) {
    // The save and its lock live beside the cache folder, as in the player's data folder.
    const fs::path save = dir / "progress.sqlite", lock = dir / "siren-city.lock";
    std::ofstream(save) << "save";
    std::ofstream(lock) << "";
    const auto now = fs::file_time_type::clock::now();
    const auto days = [](int n) { return std::chrono::hours(24 * n); };
    // Both files are made older than the age limit, so only their place outside the cache folder
    // can keep them.
    fs::last_write_time(save, now - days(31));
    fs::last_write_time(lock, now - days(31));
    std::ofstream(dir / "files" / "old_1.png") << "x";
    std::ofstream(dir / "files" / "anything.txt") << "x";
    std::ofstream(dir / "files" / "fresh_1.png") << "x";
    std::ofstream(dir / "files" / "edge_1.png") << "x";
    fs::create_directories(dir / "files" / "sub");
    std::ofstream(dir / "files" / "sub" / "deep.png") << "x";
    // The times are set after the writing, since writing would bring them back to now. The files
    // at 29 days and at 30 days plus one second enclose the limit, and anything.txt shows that
    // neither name nor extension matters.
    fs::last_write_time(dir / "files" / "old_1.png", now - days(31));
    fs::last_write_time(dir / "files" / "anything.txt", now - days(40));
    fs::last_write_time(dir / "files" / "fresh_1.png", now - days(29));
    fs::last_write_time(dir / "files" / "edge_1.png", now - days(30) - std::chrono::seconds(1));
    fs::last_write_time(dir / "files" / "sub" / "deep.png", now - days(60));

    serve(kThree);
    game::IAS_Manager& m = make_manager();
    ASSERT_TRUE(both_ready(m));
    EXPECT_TRUE(m.CacheCleanedThisSession);
    const auto left = files_in(dir / "files");
    EXPECT_FALSE(left.count("old_1.png"));
    EXPECT_FALSE(left.count("anything.txt"));
    EXPECT_FALSE(left.count("edge_1.png"));
    EXPECT_TRUE(left.count("fresh_1.png"));
    EXPECT_TRUE(fs::exists(dir / "files" / "sub" / "deep.png")); // only files directly inside
    EXPECT_TRUE(fs::exists(save));
    EXPECT_TRUE(fs::exists(lock));
    // Cache files get a new time when they are used, but the save's time must stay as set above.
    EXPECT_EQ(fs::last_write_time(save), now - days(31));
}

TEST_F(PromoFixture, TheCacheUsesTheFilesFolderBesideTheStore) {
    // The manager exists before the services are replaced and still reports their folder, so the
    // folder is worked out at the call and not at construction.
    game::IAS_Manager m;
    engine::StorePaths paths{dir};
    auto previous = engine::set_app_services(std::make_shared<engine::AppServices>(true, paths));
    EXPECT_EQ(m.cache_dir(), fs::absolute(dir / "files"));
    EXPECT_NE(m.cache_dir(), paths.store_file().parent_path());
    // The earlier services are put back because the setting is shared and would otherwise carry
    // over into later tests.
    engine::set_app_services(previous);
}

} // namespace
