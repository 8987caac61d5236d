// The app services: which addresses may be opened and how, the process-wide instance, and the small settings.
#include "engine/platform/AppServices.h"
#include "engine/core/Log.h"
#include "engine/store/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace {

using engine::AppServices;
using engine::StorePaths;
using test_support::read_bytes;
using test_support::TempDir;
namespace fs = std::filesystem;

// Checks AppServices through instances that each test builds for itself, so recorded addresses,
// quality level and dpi do not carry over between tests. The first constructor argument selects
// headless mode: with true an accepted address is recorded and logged, with false it is handed to
// an opener program. Where messages matter, a LogCapture is created before the call that should
// log, and its lines are inspected afterwards. The last test swaps the process-wide instance and
// has to put the earlier one back.
TEST(AppServicesOpenUrl, RefusesEverythingButHttpAndHttps) {
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@example.org",
        "market://details?id=x",
        "ftp://example.org/",
        "http:example.org",
        "http://",
        "https://",
        "https:///path-without-host",
        " https://leading.space.example.org/",
        "https://example.org/with space",
        "https://example.org/\nforged log line",
        "httpx://example.org/",
    };
    AppServices app(true, StorePaths{"unused"});
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        // A new capture for each address, so a message logged for an earlier one cannot satisfy
        // the check for this one.
        engine::LogCapture logs;
        EXPECT_FALSE(app.open_url(url));
        EXPECT_TRUE(logs.contains("open url refused (only http and https addresses)"));
        // One refused address contains a newline followed by text shaped like a log entry. No
        // captured line may contain a line break, whatever the address held.
        for (const std::string& line : logs.lines())
            EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    // The same app served the whole loop, so this covers every refused address at once.
    EXPECT_TRUE(app.opened_urls().empty());
}

TEST(AppServicesOpenUrl, HeadlessRecordsAndLogsAcceptedAddresses) {
    // The scheme is matched without regard to case, and quotes, `$(`, backticks and semicolons are
    // no ground for refusal.
    const std::string accepted[] = {
        "https://play.example.org/store/apps/details?id=com.example.sirencity",
        "http://example.org/ad/1.json",
        "HTTPS://EXAMPLE.ORG/",
        "https://example.org/store/apps/developer?id=Some+Dev&x='\"$(touch${IFS}nope);`id`",
    };
    AppServices app(true, StorePaths{"unused"});
    engine::LogCapture logs;
    for (const std::string& url : accepted)
        EXPECT_TRUE(app.open_url(url)) << url;
    // Compares order and exact text: the upper-case address must come back as given, not lowered
    // or escaped.
    EXPECT_EQ(app.opened_urls(), std::vector<std::string>(std::begin(accepted), std::end(accepted)));
    for (const std::string& url : accepted)
        EXPECT_EQ(logs.count("open url: " + url), 1);
}

TEST(AppServicesOpenUrl, DesktopHandsTheAddressToTheOpenerAsOneArgumentWithoutAShell) {
    TempDir dir;
    const fs::path out = dir / "args.txt";
    const fs::path opener = dir / "opener.sh";
    // The script prints the argument count and then each argument, each followed by a bar, so one
    // address gives `1|<url>|`. It writes to `tmp` and renames it to `args.txt`, so the polling
    // loop below cannot see a half-written file.
    test_support::write_bytes(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + (dir / "tmp").string() +
                                          "\"\nmv \"" + (dir / "tmp").string() + "\" \"" + out.string() +
                                          "\"\n");
    // The script needs its execute permission, or it could not be started as a program.
    fs::permissions(opener, fs::perms::owner_all);

    // A shell would split this at `&`, `;` and `|` and run `touch`, creating `pwned`. `${IFS}`
    // takes the place of a space, because an address with a real space is refused before any
    // opener starts.
    const std::string url =
        "https://example.org/a?b=1&c=$(touch${IFS}" + (dir / "pwned").string() + ");d`id`|e";
    AppServices app(false, StorePaths{dir.path()});
    app.set_url_opener(opener.string());
    ASSERT_TRUE(app.open_url(url));

    // The opener runs on its own; wait for its output file to appear.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait gives up after 500 rounds of 10 ms, about five seconds, and the test then stops
    // here instead of reading a file that is not there.
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(read_bytes(out), "1|" + url + "|");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST(AppServicesOpenUrl, DesktopReportsAnOpenerThatCannotStart) {
    TempDir dir;
    AppServices app(false, StorePaths{dir.path()});
    app.set_url_opener((dir / "no-such-opener").string());
    engine::LogCapture logs;
    // The address itself is acceptable, so false can only come from the failed start. The failure
    // has to be known by the time open_url returns, not discovered later in a child process.
    EXPECT_FALSE(app.open_url("https://example.org/"));
    EXPECT_TRUE(logs.contains("cannot start " + (dir / "no-such-opener").string()));
}

TEST(AppServicesSettings, QualityLevelIsClampedAndNamed) {
    AppServices app(true, StorePaths{"unused"});
    EXPECT_EQ(AppServices::quality_names(),
              (std::vector<std::string>{"Lowest", "Low", "Medium", "High", "Higher", "Best"}));
    // Levels are indexes into the six names, so the range is 0 to 5: 6 and 1000 become 5, while -1
    // and INT32_MIN become 0.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 5}, {-1, 0}, {1000, 5}, {INT32_MIN, 0}};
    for (auto [in, want] : cases) {
        app.set_quality_level(in);
        EXPECT_EQ(app.quality_level(), want) << in;
    }
}

TEST(AppServicesSettings, QuitScreenWakeAndDpi) {
    AppServices app(true, StorePaths{"unused"});
    EXPECT_FALSE(app.quit_requested());
    app.quit();
    EXPECT_TRUE(app.quit_requested());

    EXPECT_FALSE(app.screen_kept_awake());
    app.keep_screen_awake(true);
    EXPECT_TRUE(app.screen_kept_awake());
    app.keep_screen_awake(false);
    EXPECT_FALSE(app.screen_kept_awake());

    EXPECT_EQ(app.screen_dpi(), 96.0f);
    app.set_screen_dpi(326.0f);
    EXPECT_EQ(app.screen_dpi(), 326.0f);
    // Capturing starts after the valid change to 326, so the count of three below belongs to the
    // three rejected values alone.
    engine::LogCapture logs;
    app.set_screen_dpi(0.0f);
    app.set_screen_dpi(-5.0f);
    // NaN compares false with everything, so a plain `dpi <= 0` test would let it through; it
    // needs a check of its own or one phrased as `!(dpi > 0)`.
    app.set_screen_dpi(std::numeric_limits<float>::quiet_NaN());
    // A rejected value leaves the last valid setting in place; it does not fall back to the
    // initial 96.
    EXPECT_EQ(app.screen_dpi(), 326.0f);
    EXPECT_EQ(logs.count_containing("screen dpi must be a positive number"), 3);
}

TEST(AppServicesSettings, PersistentDataPathIsTheFilesFolderBesideTheStoreAndIsCreated) {
    TempDir dir;
    AppServices app(true, StorePaths{dir / "data"});
    // Only the temporary folder exists beforehand, so both `data` and `files` have to be created
    // by the time the path is returned.
    const std::string files = app.persistent_data_path();
    EXPECT_EQ(fs::path(files), dir / "data" / "files");
    EXPECT_TRUE(fs::is_directory(files));
    EXPECT_EQ(app.paths().store_file(), dir / "data" / "progress.sqlite");
    // The store file is not inside the folder a cache cleaner may empty.
    EXPECT_NE(app.paths().store_file().parent_path(), fs::path(files));
}

TEST(AppServicesSettings, AnUncreatableDataFolderIsLoggedNotFatal) {
    TempDir dir;
    // A regular file sits where the data folder should be, so no `files` folder can be created
    // beneath it.
    test_support::write_bytes(dir / "blocker", "x");
    AppServices app(true, StorePaths{dir / "blocker"});
    engine::LogCapture logs;
    // The path is still returned when creation fails, so callers cannot take a returned path as
    // proof that the folder exists.
    EXPECT_EQ(fs::path(app.persistent_data_path()), dir / "blocker" / "files");
    EXPECT_TRUE(logs.contains("cannot create the data folder"));
}

TEST(AppServicesInstance, IsReplaceableForTests) {
    auto mine = std::make_shared<AppServices>(true, StorePaths{"unused"});
    // The setter returns the instance it replaces, which is kept for restoring at the end.
    auto previous = engine::set_app_services(mine);
    EXPECT_EQ(&engine::app_services(), mine.get());
    engine::app_services().quit();
    EXPECT_TRUE(mine->quit_requested());

    engine::set_app_services(nullptr); // fresh headless services
    // `mine` still owns the old object here, so its address cannot be reused by the new one and
    // the comparison means something.
    EXPECT_NE(&engine::app_services(), mine.get());
    EXPECT_TRUE(engine::app_services().headless());
    EXPECT_FALSE(engine::app_services().quit_requested());
    // The checks above are EXPECTs, which do not leave the test on failure, so this restore still
    // runs and later tests in the process get the earlier instance.
    engine::set_app_services(previous);
}

} // namespace
