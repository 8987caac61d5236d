// A reward written through the game's keys survives the process being killed right after the write.
#include "engine/core/Runtime.h"
#include "engine/store/SqliteStore.h"
#include "engine/store/TempDir.h"
#include "game/core/Prefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using game::Prefs;

namespace {

// A child process writes a diamond count and a colour to a SQLite file, sends one byte through a
// pipe and is killed with the store open; the parent then opens the same file and reads both
// values. The byte sets the order: the parent kills only after both writes have returned.
TEST(SaveSurvivesKill, RewardWrittenBeforeSigkillIsThereAfterReopening) {
    test_support::TempDir dir;
    const auto file = dir / "progress.sqlite";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        {
            engine::Runtime rt;
            rt.set_store(engine::SqliteStore::open(file));
            Prefs::set_int(Prefs::kTotalDiamondCollected,
                           Prefs::get_int(Prefs::kTotalDiamondCollected) + 100);
            Prefs::SetColor(Prefs::key(Prefs::kVehicleWheelsColor, 2), engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
            char ok = 'k';
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause(); // killed here, with the store still open
        }
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so if the child dies before sending, read returns 0
    // instead of blocking and the assertion fails.
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by signal means the child ran no destructor that could have finished the save.
    ASSERT_TRUE(WIFSIGNALED(status));

    engine::Runtime rt;
    rt.set_store(engine::SqliteStore::open(file));
    EXPECT_EQ(Prefs::get_int(Prefs::kTotalDiamondCollected), 100);
    EXPECT_EQ(Prefs::GetColor(Prefs::key(Prefs::kVehicleWheelsColor, 2)),
              engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
}

} // namespace
