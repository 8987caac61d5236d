// Files written under a temporary name: the real name gets the whole file or nothing, and every failure is
// reported, a full disk included.
#include "engine/platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Drives AtomicFile through open, write, seek and commit, and checks what is left on disk when a
// step fails or the commit never comes. Each test works in its own folder, named from the process
// id and the test name, so parallel runs do not collide. A typical test puts old content under the
// target name, attempts a replacement, then reads the target back and counts stray files beside
// it. FileSizeLimit makes large writes fail for as long as it is in scope.
struct AtomicFileTest : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() / ("siren-atomic-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Everything in the folder but the named file: no temporary file may be left behind.
    std::size_t others(const fs::path& keep) const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != keep) ++n;
        return n;
    }
};

// Writes past RLIMIT_FSIZE fail with EFBIG (SIGXFSZ ignored), as writes onto a full disk fail with ENOSPC.
struct FileSizeLimit {
    rlimit old{};
    void (*old_handler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        // Ignored before the limit is lowered, because the default action of SIGXFSZ ends the
        // process instead of letting the write return an error.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old;
        // Only the soft limit changes. The hard limit stays as it was, so an unprivileged process
        // may raise the soft one again in the destructor.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: the limit goes back first, so the old signal handling never
        // applies while the low limit is in force.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
    }
};

} // namespace

TEST_F(AtomicFileTest, AFinishedFileAppearsWholeUnderItsNameAndReplacesTheOldOne) {
    const fs::path target = dir / "shot.png";
    std::ofstream(target) << "old";
    engine::AtomicFile f;
    ASSERT_TRUE(f.open(target)) << f.error();
    ASSERT_TRUE(f.write("hello "));
    ASSERT_TRUE(f.write("world"));
    EXPECT_EQ(read(target), "old"); // nothing shows under the real name before the commit
    // Going back to the start overwrites in place without truncating: one `J` over `hello world`
    // gives `Jello world`.
    ASSERT_TRUE(f.seek(0));
    ASSERT_TRUE(f.write("J"));
    ASSERT_TRUE(f.commit()) << f.error();
    EXPECT_EQ(read(target), "Jello world");
    EXPECT_EQ(others(target), 0u);
}

TEST_F(AtomicFileTest, PlacesThatCannotTakeAFileAreRefusedWithThePathAndTheReason) {
    fs::create_directories(dir / "folder");
    const struct {
        fs::path target;
        const char* reason;
    } cases[] = {
        {dir / "missing" / "a.wav", "No such file or directory"},
        {dir / "folder", "is a folder"},
        {"/dev/full", "is not a regular file"},
        {"/proc/self/x.wav", "cannot create"},
    };
    for (const auto& c : cases) {
        engine::AtomicFile f;
        EXPECT_FALSE(f.open(c.target)) << c.target;
        EXPECT_NE(f.error().find(c.target.string()), std::string::npos) << f.error();
        EXPECT_NE(f.error().find(c.reason), std::string::npos) << f.error();
        // A commit after a refused open must fail as well, so a caller that checks only the commit
        // still learns of the failure.
        EXPECT_FALSE(f.commit());
    }
}

TEST_F(AtomicFileTest, AFullDiskFailsTheFileAndLeavesTheOldOneAndNoTemporaryFile) {
    const fs::path target = dir / "rec.txt";
    std::ofstream(target) << "kept";
    // 64 KiB against a limit of 16 KiB, so the block cannot fit however the writes are divided.
    const std::string block(64 * 1024, 'x');
    {
        // Declared before the file object and so destroyed after it: the file's own cleanup also
        // runs under the limit.
        FileSizeLimit limit(16 * 1024);
        engine::AtomicFile f;
        ASSERT_TRUE(f.open(target));
        f.write(block); // buffered: the failure may show only at the flush
        // The result of the write above is not checked, so the commit has to report a failure from
        // either the write or the flush.
        EXPECT_FALSE(f.commit());
        EXPECT_NE(f.error().find(target.string()), std::string::npos) << f.error();
    }
    EXPECT_EQ(read(target), "kept");
    // Counted once the file object is gone, so a temporary file may be removed by the failed
    // commit or by the destructor.
    EXPECT_EQ(others(target), 0u);

    std::string error;
    {
        FileSizeLimit limit(16 * 1024);
        // The one-call form has no object to ask afterwards, so the reason comes back through the
        // `error` argument.
        EXPECT_FALSE(engine::write_file_atomically(
            target, std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()), &error));
    }
    EXPECT_NE(error.find("failed"), std::string::npos) << error;
    EXPECT_EQ(read(target), "kept");
}

TEST_F(AtomicFileTest, AFileDroppedBeforeItsCommitLeavesNothing) {
    const fs::path target = dir / "cache.png";
    {
        engine::AtomicFile f;
        ASSERT_TRUE(f.open(target));
        // The block ends without a commit, leaving the destructor to discard the temporary file.
        f.write("half an image");
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(others(target), 0u);
}
