// One running game per data folder: the lock is refused while another process holds it and free again once
// that process has ended, however it ended.
#include "engine/platform/DataFolderLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::DataFolderLock;
namespace fs = std::filesystem;

// Checks the states a DataFolderLock can report: held, taken by another process, none when the
// lock file cannot be opened, and blocked when something else sits in its place. The fixture only
// removes its folder and does not create it, so the first test also relies on the lock making a
// nested folder itself. That test forks a child to act as the other game and uses a pipe to learn
// when the child has tried the lock.
struct DataFolderLockTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("siren-lock-" + std::to_string(::getpid()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(DataFolderLockTest, ASecondGameOnTheFolderIsRefusedUntilTheFirstHasEnded) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first game: takes the folder and runs until it is killed.
        DataFolderLock lock(dir / "deep");
        // The child passes its result to the parent as one byte, since a failed expectation in the
        // forked copy would not reach the parent's test results.
        char ok = lock.state() == DataFolderLock::State::held ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) std::_Exit(3);
        ::pause();
        // `_Exit` skips destructors and exit handlers. Returning instead would carry on with the
        // test run in the child, including the TearDown that deletes the shared folder.
        std::_Exit(0);
    }
    char answer = 0;
    // Blocks until the child has tried the lock, so the attempt below cannot get there first.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(answer, 'y');
    {
        DataFolderLock second(dir / "deep");
        EXPECT_EQ(second.state(), DataFolderLock::State::taken);
    }
    ::kill(child, SIGKILL);
    // Waiting for the child ensures that the killed process has ended before the next attempt;
    // otherwise that attempt could still find the folder taken.
    int status = 0;
    ::waitpid(child, &status, 0);
    DataFolderLock after(dir / "deep");
    EXPECT_EQ(after.state(), DataFolderLock::State::held);
    // SIGKILL gave the child no chance to clean up, so a lock file left on disk must not by itself
    // count as a held lock.
    EXPECT_TRUE(fs::exists(dir / "deep" / DataFolderLock::kFileName));
}

TEST_F(DataFolderLockTest, AFolderThatCannotHoldTheLockFileRunsWithoutOne) {
    fs::create_directories(dir);
    {
        std::FILE* f = std::fopen((dir / "blocker").c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    // The folder's path names a regular file, so no lock file can be opened inside it. That yields
    // `none`, which is distinct from `taken`.
    DataFolderLock lock(dir / "blocker");
    EXPECT_EQ(lock.state(), DataFolderLock::State::none);
    EXPECT_NE(lock.why().find("cannot open"), std::string::npos) << lock.why();
}

} // namespace

TEST_F(DataFolderLockTest, AnythingButAPlainFileInTheLocksPlaceIsRefused) {
    for (const char* kind : {"folder", "link"}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path place = dir / DataFolderLock::kFileName;
        if (std::string(kind) == "folder")
            fs::create_directories(place);
        else
            fs::create_symlink(dir / "elsewhere", place);
        // The link's target `elsewhere` does not exist, so this also covers a dangling link, which
        // an ordinary creating open would follow.
        DataFolderLock first(dir);
        DataFolderLock second(dir);
        EXPECT_EQ(first.state(), DataFolderLock::State::blocked) << kind;
        // The second attempt is blocked too, not `taken`: the first one acquired nothing that
        // could stand in its way.
        EXPECT_EQ(second.state(), DataFolderLock::State::blocked) << kind;
        EXPECT_NE(first.why().find("is not a plain file"), std::string::npos) << first.why();
    }
}
