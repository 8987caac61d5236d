// The desktop's package lister: desktop entries in the XDG folders and Flatpak app folders, matched by
// prefix, in the contract's "id," format; the toast line.
#include "engine/platform/PackageLister.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Points the XDG and Flatpak environment variables at folders under a temporary directory, so the
// lister sees the entries a test creates there instead of the machine's own. The listing test
// fills those folders with matching and non-matching names and compares the returned string
// exactly. The toast test uses a Runtime to advance time and look the toast up by its object name.
struct ListerFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("siren_lister_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        for (const char* d :
             {"home/applications", "sys1/applications", "sys2/applications", "fp-user/app", "fp-system/app"})
            fs::create_directories(dir / d);
        setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
        // The list has a relative entry between two absolute ones. The XDG base directory
        // specification tells readers to ignore relative paths.
        setenv("XDG_DATA_DIRS",
               (dir / "sys1").string().append(":relative:").append((dir / "sys2").string()).c_str(), 1);
        setenv("FLATPAK_USER_DIR", (dir / "fp-user").c_str(), 1);
        setenv("FLATPAK_SYSTEM_DIR", (dir / "fp-system").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The file holds nothing but the group header, with no name or command, so an entry has to be
    // recognised from its file name.
    void touch(const fs::path& p) { std::ofstream(dir / p) << "[Desktop Entry]\n"; }
};

TEST_F(ListerFixture, FindsDesktopEntriesAndFlatpaksByPrefix) {
    touch("home/applications/com.lumenoak.harbourtug.desktop");
    touch("sys2/applications/com.lumenoak.skyferry.desktop");
    touch("sys1/applications/com.qirra.towtruck.desktop");
    touch("sys1/applications/com.lumenoak.notes.txt");                             // not a desktop entry
    touch("sys1/applications/org.other.app.desktop");                              // another maker
    touch("sys1/applications/com.lumenoak.bad name.desktop");                      // not an id
    fs::create_directories(dir / "home/applications/com.lumenoak.folder.desktop"); // a folder
    fs::create_directories(dir / "fp-user/app/com.lumenoak.firehawk");
    fs::create_directories(dir / "fp-system/app/com.qirra.lighthouse");
    fs::create_directories(dir / "fp-system/app/com.lumenoak.skyferry"); // listed once
    const engine::PackageLister& lister = engine::package_lister();
    // Ids from all the folders are merged and sorted, so `firehawk` from Flatpak comes before
    // `harbourtug` from the home folder. `skyferry` exists both as a desktop entry and as a
    // Flatpak but appears once. A comma follows each id, the last one included.
    EXPECT_EQ(lister.GetPackageList(engine::host_activity(), "com.lumenoak."),
              "com.lumenoak.firehawk,com.lumenoak.harbourtug,com.lumenoak.skyferry,");
    EXPECT_EQ(lister.GetPackageList(engine::host_activity(), "com.qirra."),
              "com.qirra.lighthouse,com.qirra.towtruck,");
    // No match gives an empty string, without a lone comma.
    EXPECT_EQ(lister.GetPackageList(engine::host_activity(), "com.nobody."), "");
}

TEST_F(ListerFixture, ToastIsOneLineThatGoesAway) {
    // DisplayToast is not handed this runtime, yet the toast is looked up in it, so the runtime
    // has to exist before the call.
    engine::Runtime rt;
    const engine::PackageLister& lister = engine::package_lister();
    lister.DisplayToast(engine::host_activity(), "Saved", 2);
    engine::GameObject* toast = rt.find(engine::PackageLister::kToastName);
    // Stops the test here if there is no toast, because the next line dereferences the pointer.
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->get_component<engine::Text>()->text, "Saved");
    // 130 frames of 1/60 s make about 2.17 s, just past the toast's 2 seconds.
    rt.run_frames(130, 1.0f / 60.0f);
    EXPECT_EQ(rt.find(engine::PackageLister::kToastName), nullptr);
    // Five seconds is far longer than the single 0.02 s frame below, so the toast can only vanish
    // because of ForceEndToast.
    lister.DisplayToast(engine::host_activity(), "Again", 5);
    lister.ForceEndToast();
    // One frame runs before the lookup, so the removal need not be complete when ForceEndToast
    // returns.
    rt.frame(0.02f);
    EXPECT_EQ(rt.find(engine::PackageLister::kToastName), nullptr);
}

} // namespace
