// The save through power cuts and I/O errors. A file layer of the test's own sits under SQLite: it counts
// every file operation, can fail any one of them with an I/O error, and can cut the power at any one of them,
// after which only what was synced survives (or, in the second mode, a random part of what was not). After
// each fault the save is reopened: it must pass SQLite's integrity check and hold every value whose write
// the store reported done; a write that failed may be lost, nothing else.
#include "engine/core/Log.h"
#include "engine/store/SqliteStore.h"
#include "engine/store/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::SqliteStore;
using test_support::TempDir;
namespace fs = std::filesystem;

// Passes every call to the default file layer, but for the fault it is set to make.
class FaultFiles {
  public:
    enum class Cut { synced_only, random_part };

    FaultFiles() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faults";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultFiles::open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int sync_dir) {
            auto* self = static_cast<FaultFiles*>(v->pAppData);
            if (self->dead_) return SQLITE_IOERR_DELETE; // nothing happens after the power is gone
            self->unsynced_.erase(name);
            return self->real_->xDelete(self->real_, name, sync_dir);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultFiles() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultFiles(const FaultFiles&) = delete;
    FaultFiles& operator=(const FaultFiles&) = delete;

    // Resets the counters and the faults for a new run.
    void reset() {
        ops_ = 0;
        fail_at_ = cut_at_ = -1;
        dead_ = false;
        unsynced_.clear();
        space_ = -1;
    }
    long ops() const { return ops_; }
    // Room left on the "disk": writes that would grow the files past it fail as a full disk does.
    void set_space(long long bytes) { space_ = bytes; }
    void fail_at(long op) { fail_at_ = op; }
    void cut_at(long op) { cut_at_ = op; }
    bool dead() const { return dead_; }

    // After the store is gone: takes back the writes the power cut lost.
    void lose_unsynced(Cut mode, std::mt19937& rng) {
        for (auto& [name, undo] : unsynced_) {
            const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) continue;
            for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
                if (mode == Cut::random_part && rng() % 2 == 0) continue; // this write made it to the disk
                if (::pwrite(fd, it->old.data(), it->old.size(), it->offset) < 0) ADD_FAILURE() << name;
                if (::ftruncate(fd, it->old_size) != 0) ADD_FAILURE() << name;
            }
            ::close(fd);
        }
        unsynced_.clear();
    }

  private:
    // What one write or truncation replaced, to take it back.
    struct Undo {
        sqlite3_int64 offset = 0;
        std::vector<char> old;
        sqlite3_int64 old_size = 0;
    };
    struct File {
        sqlite3_file base;
        FaultFiles* owner;
        sqlite3_file* real;
        std::string name; // empty for SQLite's nameless temporary files
    };

    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f)->real; }

    // Counts one operation; true when it must fail.
    static bool faulty(sqlite3_file* f) {
        FaultFiles* o = of(f)->owner;
        if (o->dead_) return true;
        const long op = o->ops_++;
        if (op == o->cut_at_) {
            o->dead_ = true;
            return true;
        }
        return op == o->fail_at_;
    }

    static void remember(sqlite3_file* x, sqlite3_int64 offset, sqlite3_int64 n) {
        File* f = of(x);
        if (f->name.empty()) return;
        sqlite3_int64 size = 0;
        real(x)->pMethods->xFileSize(real(x), &size);
        Undo u;
        u.offset = offset;
        u.old_size = size;
        if (offset < size) {
            u.old.resize(static_cast<std::size_t>(std::min(n, size - offset)));
            real(x)->pMethods->xRead(real(x), u.old.data(), static_cast<int>(u.old.size()), offset);
        }
        f->owner->unsynced_[f->name].push_back(std::move(u));
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
        auto* self = static_cast<FaultFiles*>(vfs->pAppData);
        File* f = of(file);
        new (&f->name) std::string(name ? name : "");
        f->owner = self;
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->base.pMethods = nullptr;
        if (self->dead_) {
            f->name.~basic_string();
            return SQLITE_CANTOPEN;
        }
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, out_flags);
        if (!f->real->pMethods) {
            f->name.~basic_string();
            return rc;
        }
        self->methods_ = *f->real->pMethods;
        self->methods_.xClose = [](sqlite3_file* x) {
            const int rc = real(x)->pMethods->xClose(real(x));
            of(x)->name.~basic_string();
            return rc;
        };
        self->methods_.xRead = [](sqlite3_file* x, void* buf, int n, sqlite3_int64 at) {
            if (faulty(x)) return SQLITE_IOERR_READ;
            return real(x)->pMethods->xRead(real(x), buf, n, at);
        };
        self->methods_.xWrite = [](sqlite3_file* x, const void* buf, int n, sqlite3_int64 at) {
            if (faulty(x)) return SQLITE_IOERR_WRITE;
            FaultFiles* o = of(x)->owner;
            if (o->space_ >= 0) {
                sqlite3_int64 size = 0;
                real(x)->pMethods->xFileSize(real(x), &size);
                const sqlite3_int64 growth = at + n > size ? at + n - size : 0;
                // With no room left at all even a write in place fails, as it does on a file system that
                // allocates late or copies on write.
                if (growth > o->space_ || o->space_ == 0) return SQLITE_FULL;
                o->space_ -= growth;
            }
            remember(x, at, n);
            return real(x)->pMethods->xWrite(real(x), buf, n, at);
        };
        self->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 size) {
            if (faulty(x)) return SQLITE_IOERR_TRUNCATE;
            sqlite3_int64 now = 0;
            real(x)->pMethods->xFileSize(real(x), &now);
            if (size < now) remember(x, size, now - size);
            if (of(x)->owner->space_ >= 0 && size < now) of(x)->owner->space_ += now - size;
            return real(x)->pMethods->xTruncate(real(x), size);
        };
        // A sync makes everything written so far survive a power cut. The real one is left out: only what
        // this layer keeps decides what a cut loses, and the tests run at memory speed.
        self->methods_.xSync = [](sqlite3_file* x, int) {
            if (faulty(x)) return SQLITE_IOERR_FSYNC;
            of(x)->owner->unsynced_.erase(of(x)->name);
            return SQLITE_OK;
        };
        self->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* size) {
            if (faulty(x)) return SQLITE_IOERR_FSTAT;
            return real(x)->pMethods->xFileSize(real(x), size);
        };
        self->methods_.xLock = [](sqlite3_file* x, int level) {
            if (faulty(x)) return SQLITE_IOERR_LOCK;
            return real(x)->pMethods->xLock(real(x), level);
        };
        self->methods_.xUnlock = [](sqlite3_file* x, int level) {
            return real(x)->pMethods->xUnlock(real(x), level);
        };
        self->methods_.xCheckReservedLock = [](sqlite3_file* x, int* out) {
            return real(x)->pMethods->xCheckReservedLock(real(x), out);
        };
        self->methods_.xFileControl = [](sqlite3_file* x, int op, void* arg) {
            return real(x)->pMethods->xFileControl(real(x), op, arg);
        };
        self->methods_.xSectorSize = [](sqlite3_file* x) { return real(x)->pMethods->xSectorSize(real(x)); };
        self->methods_.xDeviceCharacteristics = [](sqlite3_file* x) {
            return real(x)->pMethods->xDeviceCharacteristics(real(x));
        };
        // The shared-memory index is rebuilt by the first connection after a crash; it is not the save.
        self->methods_.xShmMap = [](sqlite3_file* x, int region, int size, int extend, void volatile** p) {
            return real(x)->pMethods->xShmMap(real(x), region, size, extend, p);
        };
        self->methods_.xShmLock = [](sqlite3_file* x, int offset, int n, int flags) {
            return real(x)->pMethods->xShmLock(real(x), offset, n, flags);
        };
        self->methods_.xShmBarrier = [](sqlite3_file* x) { real(x)->pMethods->xShmBarrier(real(x)); };
        self->methods_.xShmUnmap = [](sqlite3_file* x, int del) {
            return real(x)->pMethods->xShmUnmap(real(x), del);
        };
        // No memory-mapped reads: every read goes through the counted xRead.
        self->methods_.iVersion = 2;
        f->base.pMethods = &self->methods_;
        return rc;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    long ops_ = 0;
    long fail_at_ = -1;
    long cut_at_ = -1;
    bool dead_ = false;
    long long space_ = -1; // no limit
    std::map<std::string, std::vector<Undo>> unsynced_;
};

// What the store told the game: the last value each key was acknowledged with, and the values of later
// writes that failed (any of which may or may not have reached the file).
struct Ledger {
    std::map<std::string, std::optional<int>> acked;
    std::map<std::string, std::set<int>> maybe;
};

constexpr int kKeys = 24;
constexpr int kWrites = 300;

// Drives the store through kWrites changes of a save with some bulk in it, recording what was acknowledged.
void play(SqliteStore& s, std::mt19937& rng, Ledger& ledger, const FaultFiles& files) {
    for (int n = 0; n < kWrites && !files.dead(); ++n) {
        const std::string key = "Key" + std::to_string(rng() % kKeys);
        const int value = static_cast<int>(rng() % 100000);
        const auto before = s.write_count();
        const std::size_t pending_before = s.pending_count();
        s.set_int(key, value);
        const bool done =
            s.write_count() > before && s.pending_count() <= pending_before && s.problem().empty();
        if (done) {
            // Every change that was pending before has been written too: the store flushes them first.
            ledger.acked[key] = value;
            ledger.maybe[key].clear();
        } else {
            ledger.maybe[key].insert(value);
        }
    }
}

// Reopens the save with the plain file layer and checks it against the ledger. Returns what was wrong.
std::string check(const fs::path& file, const Ledger& ledger) {
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return "cannot open";
        }
        std::string verdict;
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                return 0;
            },
            &verdict, nullptr);
        sqlite3_close_v2(db);
        if (verdict != "ok") return "integrity: " + verdict;
    }
    auto s = SqliteStore::open_file(file);
    if (!s) return "the store would not open";
    for (const auto& [key, value] : ledger.acked) {
        if (!value) continue;
        const int now = s->get_int(key, -1);
        const auto m = ledger.maybe.find(key);
        if (now != *value && (m == ledger.maybe.end() || !m->second.count(now)))
            return key + " is " + std::to_string(now) + ", acknowledged " + std::to_string(*value);
    }
    return {};
}

struct PowerCutTest : ::testing::Test {
    FaultFiles files;
    engine::LogCapture quiet; // the failing writes log; these runs make thousands of them
};

} // namespace

TEST_F(PowerCutTest, AnIoErrorAtEveryFileOperationOfAWriteLosesNothingAcknowledged) {
    // How many operations the first writes take, from a clean run.
    std::vector<long> op_of_write;
    {
        TempDir dir;
        files.reset();
        auto s = SqliteStore::open_file(dir / "progress.sqlite");
        ASSERT_TRUE(s);
        std::mt19937 rng(7);
        for (int n = 0; n < kWrites; ++n) {
            op_of_write.push_back(files.ops());
            s->set_int("Key" + std::to_string(rng() % kKeys), static_cast<int>(rng() % 100000));
        }
        op_of_write.push_back(files.ops());
    }
    // Every operation of every write, failed in turn.
    int runs = 0, failures = 0;
    for (long op = op_of_write.front(); op < op_of_write.back(); ++op) {
        TempDir dir;
        files.reset();
        files.fail_at(op);
        Ledger ledger;
        {
            auto s = SqliteStore::open_file(dir / "progress.sqlite");
            ASSERT_TRUE(s);
            std::mt19937 rng(7);
            play(*s, rng, ledger, files);
        }
        files.reset();
        const std::string wrong = check(dir / "progress.sqlite", ledger);
        ++runs;
        if (!wrong.empty()) ++failures;
        EXPECT_EQ(wrong, "") << "I/O error at operation " << op;
    }
    std::cout << "io errors: " << runs << " runs, one at each file operation of " << kWrites << " writes, "
              << failures << " lost or damaged\n";
}

TEST_F(PowerCutTest, APowerCutAtAnyPointLosesNothingAcknowledged) {
    long total = 0;
    {
        TempDir dir;
        files.reset();
        auto s = SqliteStore::open_file(dir / "progress.sqlite");
        ASSERT_TRUE(s);
        std::mt19937 rng(11);
        Ledger ledger;
        play(*s, rng, ledger, files);
        total = files.ops();
    }
    std::mt19937 pick(2027);
    int runs = 0, failures = 0, synced_only = 0;
    for (int n = 0; n < 1000; ++n) {
        const auto mode = n % 2 == 0 ? FaultFiles::Cut::synced_only : FaultFiles::Cut::random_part;
        const long at = static_cast<long>(pick() % static_cast<unsigned long>(total));
        TempDir dir;
        files.reset();
        files.cut_at(at);
        Ledger ledger;
        {
            auto s = SqliteStore::open_file(dir / "progress.sqlite");
            if (s) {
                std::mt19937 rng(11);
                play(*s, rng, ledger, files);
            }
        }
        files.lose_unsynced(mode, pick);
        files.reset();
        if (!fs::exists(dir / "progress.sqlite")) continue; // cut before the save existed
        const std::string wrong = check(dir / "progress.sqlite", ledger);
        ++runs;
        if (mode == FaultFiles::Cut::synced_only) ++synced_only;
        if (!wrong.empty()) ++failures;
        EXPECT_EQ(wrong, "") << "power cut at operation " << at << " of " << total
                             << (mode == FaultFiles::Cut::synced_only ? " (synced only)" : " (random part)");
    }
    std::cout << "power cuts: " << runs << " checked (" << synced_only << " keeping only what was synced, "
              << runs - synced_only << " keeping a random part of the rest), " << failures
              << " lost or damaged, out of " << total << " operations in a run\n";
}

TEST_F(PowerCutTest, ALongSessionOnANearlyFullDiskKeepsSavingAndAFullOneSaysSoAndCatchesUp) {
    TempDir dir;
    files.reset();
    auto s = SqliteStore::open_file(dir / "progress.sqlite");
    ASSERT_TRUE(s);
    // A save of some 12 KB, then a mebibyte of room and a thousand changes.
    for (int k = 0; k < 300; ++k)
        s->set_string("Text" + std::to_string(k), std::string(30, 'a' + k % 26));
    files.set_space(1 << 20);
    std::uintmax_t largest_log = 0;
    for (int n = 0; n < 1001; ++n) {
        s->set_int("GameScore", n);
        ASSERT_EQ(s->problem(), "") << "change " << n;
        std::error_code ec;
        largest_log = std::max(largest_log, fs::file_size(dir / "progress.sqlite-wal", ec));
    }
    EXPECT_LE(largest_log, static_cast<std::uintmax_t>(SqliteStore::kJournalLimitBytes) + 64 * 1024);
    EXPECT_EQ(s->pending_count(), 0u);

    // No room at all: the change is kept, the player is told once, reads go on with the new value.
    files.set_space(0);
    s->set_int("total_diamond_collected", 525);
    s->set_int("GameScore", 5000);
    EXPECT_EQ(s->problem(), "Progress cannot be saved: the disk is full");
    EXPECT_EQ(s->get_int("total_diamond_collected"), 525);
    EXPECT_EQ(s->pending_count(), 2u);

    // Room again: the next change writes what waited too.
    files.set_space(1 << 20);
    s->set_int("car_Bought", 2);
    EXPECT_EQ(s->problem(), "");
    EXPECT_EQ(s->pending_count(), 0u);
    s.reset();
    files.reset();
    auto again = SqliteStore::open_file(dir / "progress.sqlite");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_int("total_diamond_collected"), 525);
    EXPECT_EQ(again->get_int("GameScore"), 5000);
    EXPECT_EQ(again->get_int("car_Bought"), 2);
}
