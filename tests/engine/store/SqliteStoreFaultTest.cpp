// The store under faults a player's machine can throw at it: a full disk or I/O errors at start (injected
// at SQLite's file layer), damaged indexes over whole rows, and a header that forbids writing.
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/store/SqliteStore.h"
#include "engine/store/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace {

using engine::SqliteStore;
using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;
namespace fs = std::filesystem;

// A file layer that passes everything to the default one, except the operation it is told to fail.
// Registered as the default while a test runs, so the store is opened through it unchanged.
class FaultyFiles {
  public:
    // Names the one kind of call that fails; with nothing, calls are passed through.
    enum class Fail { nothing, shared_memory, reads, writes, locks };

    // Starts from a copy of the default layer, so functions not replaced here, such as delete and
    // access, stay the real ones. Registering with 1 makes this layer the default, which is how a
    // store opened by path alone ends up using it.
    FaultyFiles() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty";
        // SQLite allocates one block of this size per open file, so it must hold our File and the
        // real layer's own file object behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyFiles::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Puts the real layer back as the default. Connections opened through this one must be closed
    // first, since they still use its method table; in the tests the store is declared after this
    // object and so is destroyed before it.
    ~FaultyFiles() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite keeps the address of vfs_, and pAppData points back at this object, so a copy would
    // refer to the wrong one.
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    Fail fail = Fail::nothing;
    // Lets a test prove that the fault was really hit, and not that the store simply avoided the
    // failing call.
    int faults = 0; // failed calls so far

  private:
    // The base has to stay the first member: SQLite sees the block as a sqlite3_file, and of()
    // casts that same address back to File.
    struct File {
        sqlite3_file base;
        FaultyFiles* owner;
        sqlite3_file* real;
    };

    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return of(f)->real; }
    // Counts a fault only when the call matches the chosen kind. A true result makes the wrapper
    // return its error code before the real file is touched.
    static bool failing(sqlite3_file* f, Fail what) {
        FaultyFiles* o = of(f)->owner;
        if (o->fail != what) return false;
        ++o->faults;
        return true;
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
        auto* self = static_cast<FaultyFiles*>(vfs->pAppData);
        File* f = of(file);
        f->owner = self;
        // The real file object starts right after our File, in the extra space that szOsFile
        // reserved.
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // SQLite calls xClose on a file whose pMethods is set, even after a failed open. It is
        // therefore cleared first and filled in below only if the real layer set its own.
        f->base.pMethods = nullptr;
        // The real layer gets its own vfs pointer, because the pAppData in our copy has been
        // replaced.
        int rc = self->real_->xOpen(self->real_, name, f->real, flags, out_flags);
        if (f->real->pMethods) {
            // One table serves all open files and is rewritten at each open. The wrappers look up
            // the real methods through the file they are given, so calls still reach the right
            // file.
            self->methods_ = *f->real->pMethods;
            // These lambdas capture nothing, as they must turn into plain C function pointers;
            // what they need is reached through the File behind x.
            self->methods_.xClose = [](sqlite3_file* x) { return real(x)->pMethods->xClose(real(x)); };
            self->methods_.xRead = [](sqlite3_file* x, void* buf, int n, sqlite3_int64 at) {
                if (failing(x, Fail::reads)) return SQLITE_IOERR_READ;
                return real(x)->pMethods->xRead(real(x), buf, n, at);
            };
            self->methods_.xWrite = [](sqlite3_file* x, const void* buf, int n, sqlite3_int64 at) {
                // This is the code SQLite itself uses for a full disk, and no byte reaches the
                // real file.
                if (failing(x, Fail::writes)) return SQLITE_FULL;
                return real(x)->pMethods->xWrite(real(x), buf, n, at);
            };
            self->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 size) {
                return real(x)->pMethods->xTruncate(real(x), size);
            };
            self->methods_.xSync = [](sqlite3_file* x, int flags) {
                return real(x)->pMethods->xSync(real(x), flags);
            };
            self->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* size) {
                return real(x)->pMethods->xFileSize(real(x), size);
            };
            self->methods_.xLock = [](sqlite3_file* x, int level) {
                if (failing(x, Fail::locks)) return SQLITE_IOERR_LOCK;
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
            self->methods_.xSectorSize = [](sqlite3_file* x) {
                return real(x)->pMethods->xSectorSize(real(x));
            };
            self->methods_.xDeviceCharacteristics = [](sqlite3_file* x) {
                return real(x)->pMethods->xDeviceCharacteristics(real(x));
            };
            // What a full disk does to the shared-memory side file: it cannot be grown.
            self->methods_.xShmMap = [](sqlite3_file* x, int region, int size, int extend,
                                        void volatile** p) {
                if (failing(x, Fail::shared_memory)) return SQLITE_IOERR_SHMSIZE;
                return real(x)->pMethods->xShmMap(real(x), region, size, extend, p);
            };
            self->methods_.xShmLock = [](sqlite3_file* x, int offset, int n, int flags) {
                return real(x)->pMethods->xShmLock(real(x), offset, n, flags);
            };
            self->methods_.xShmBarrier = [](sqlite3_file* x) { real(x)->pMethods->xShmBarrier(real(x)); };
            self->methods_.xShmUnmap = [](sqlite3_file* x, int del) {
                return real(x)->pMethods->xShmUnmap(real(x), del);
            };
            self->methods_.xFetch = [](sqlite3_file* x, sqlite3_int64 at, int n, void** p) {
                return real(x)->pMethods->xFetch(real(x), at, n, p);
            };
            self->methods_.xUnfetch = [](sqlite3_file* x, sqlite3_int64 at, void* p) {
                return real(x)->pMethods->xUnfetch(real(x), at, p);
            };
            f->base.pMethods = &self->methods_;
        }
        // The real result is passed on unchanged, so opening a file is not itself one of the
        // injected faults.
        return rc;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

class StoreFaultTest : public ::testing::Test {
  protected:
    fs::path file() const { return dir / "progress.sqlite"; }

    // A save with some progress in it, closed cleanly.
    void make_save(int rows = 40) {
        // The store is a local, so it closes when this function returns and later raw reads of the
        // file see a finished save.
        auto s = SqliteStore::open_file(file());
        ASSERT_TRUE(s);
        for (int n = 0; n < rows; ++n)
            s->set_int("BoughtVehicle" + std::to_string(n), 1);
        // With the default 40 vehicles this makes 41 rows, the number the read-only test expects
        // in the log.
        s->set_int("total_diamond_collected", 425);
    }

    TempDir dir;
};

// Each fault at start: the save stays where it is, byte for byte, the game runs from memory with one log
// line, and once the fault is gone the next start has the progress back.
struct StartFault {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    FaultyFiles::Fail fail;
};

class FaultAtStart : public StoreFaultTest, public ::testing::WithParamInterface<StartFault> {};

TEST_P(FaultAtStart, KeepsTheSaveAndRunsFromMemory) {
    make_save();
    const std::string before = read_bytes(file());
    {
        // The faulty layer is installed after the save was made and goes away with this block, so
        // the reopening below runs on the real layer.
        FaultyFiles files;
        files.fail = GetParam().fail;
        engine::LogCapture logs;
        auto store = SqliteStore::open(file());
        ASSERT_TRUE(store);
        EXPECT_GT(files.faults, 0);
        // open() still returns a usable store when the file cannot be used, which open_file() is
        // not asked to do here.
        EXPECT_TRUE(std::dynamic_pointer_cast<engine::MemoryStore>(store));
        ASSERT_EQ(logs.lines().size(), 1u) << (logs.lines().empty() ? "" : logs.lines()[0]);
        EXPECT_TRUE(logs.contains("keeping progress in memory only")) << logs.lines()[0];
        EXPECT_NE(logs.lines()[0].find("left it as it is"), std::string::npos) << logs.lines()[0];
        // The value 1 must stay in memory: after the fault the file still has to give 425.
        store->set_int("total_diamond_collected", 1); // played on, not saved
    }
    // An I/O fault is no proof of damage, so the save must not be moved aside as corrupt.
    EXPECT_FALSE(fs::exists(dir / "progress.sqlite.corrupt-1"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
    EXPECT_TRUE(read_bytes(file()) == before) << "the save changed";
    auto again = SqliteStore::open_file(file());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_int("total_diamond_collected"), 425);
    EXPECT_EQ(again->get_int("BoughtVehicle39"), 1);
}

// Failing writes are left to the next test, where there is no save yet and the store has to create
// one.
INSTANTIATE_TEST_SUITE_P(Kinds, FaultAtStart,
                         ::testing::Values(StartFault{"full_disk_shared_memory",
                                                      FaultyFiles::Fail::shared_memory},
                                           StartFault{"read_error", FaultyFiles::Fail::reads},
                                           StartFault{"lock_error", FaultyFiles::Fail::locks}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the faults above, there is no earlier save to protect: the half-made file must not be
// mistaken for a corrupt one and set aside.
TEST_F(StoreFaultTest, AFullDiskWhileCreatingTheFirstSaveLeavesNoCopyAside) {
    FaultyFiles files;
    files.fail = FaultyFiles::Fail::writes;
    engine::LogCapture logs;
    auto store = SqliteStore::open(file());
    ASSERT_TRUE(store);
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::MemoryStore>(store));
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "progress.sqlite.corrupt-1"));
}

// Overwrites the root page of the key index with an empty leaf, as a torn write of that page would.
void empty_the_key_index(const fs::path& f) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
    int root = 0, page_size = 0;
    sqlite3_stmt* st = nullptr;
    // The table's only index is the one over its key, so the first row gives the page to damage.
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) page_size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // The connection is closed before the file is edited as raw bytes, so SQLite holds no pages of
    // it meanwhile.
    sqlite3_close(db);
    // Page 1 holds the file header and the schema table, so an index root must lie beyond it; 0
    // means that no index was found.
    ASSERT_GT(root, 1);
    ASSERT_GT(page_size, 0);
    std::string bytes = read_bytes(f);
    // Pages are numbered from 1: root page 3 with pages of 4096 bytes starts at byte 8192.
    const std::size_t at = static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(page_size);
    ASSERT_LT(at + 8, bytes.size());
    // The page size is stored high byte first, so 4096 becomes 0x10 followed by 0x00.
    const unsigned char leaf[8] = {0x0a,
                                   0,
                                   0,
                                   0,
                                   0,
                                   static_cast<unsigned char>(page_size >> 8),
                                   static_cast<unsigned char>(page_size & 0xff),
                                   0};
    // Just these eight bytes change. The table's own pages keep their rows, which is what makes a
    // rebuild of the index possible.
    std::memcpy(bytes.data() + at, leaf, sizeof leaf);
    write_bytes(f, bytes);
}

// Searching by key goes through the index, so a row that is in the table but missing from the
// index is not counted. A failed step gives -1, which keeps an error apart from an honest count of
// 0.
int count_through_index(const fs::path& f, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

TEST_F(StoreFaultTest, ADamagedIndexOverWholeRowsIsRebuiltInPlace) {
    make_save();
    empty_the_key_index(file());
    // Makes sure that the index has lost the key before the repair is tested; otherwise the test
    // could pass on a healthy file.
    ASSERT_EQ(count_through_index(file(), "total_diamond_collected"), 0) << "the damage did not take";

    engine::LogCapture logs;
    auto s = SqliteStore::open_file(file());
    ASSERT_TRUE(s);
    EXPECT_EQ(logs.count_containing("store: rebuilt the indexes of " + file().string()), 1);
    EXPECT_FALSE(fs::exists(dir / "progress.sqlite.corrupt-1"));
    EXPECT_EQ(s->get_int("total_diamond_collected"), 425);
    EXPECT_EQ(s->get_int("BoughtVehicle0"), 1);
    // The same key written again stays one row, found through the index.
    s->set_int("total_diamond_collected", 450);
    // Closes the store so that the counts below come from the file through a separate connection.
    s.reset();
    EXPECT_EQ(count_through_index(file(), "total_diamond_collected"), 1);
    // A key not written since the repair shows that the rebuild itself restored the index entries.
    EXPECT_EQ(count_through_index(file(), "BoughtVehicle17"), 1);
}

// Byte 18 of the header is the format's write version; above 2 SQLite opens the file for reading only.
TEST_F(StoreFaultTest, AReadOnlyHeaderIsRebuiltIntoAFreshFileWithTheSameRows) {
    make_save();
    std::string bytes = read_bytes(file());
    // The SQLite header takes the first 100 bytes, so byte 18 is sure to exist.
    ASSERT_GT(bytes.size(), 100u);
    bytes[18] = 3;
    write_bytes(file(), bytes);

    engine::LogCapture logs;
    auto s = SqliteStore::open_file(file());
    ASSERT_TRUE(s);
    const fs::path aside = dir / "progress.sqlite.readonly-1";
    // The 41 rows are the 40 vehicles and the diamond count.
    EXPECT_EQ(logs.count_containing("rebuilt it with its 41 rows and kept the old one as " + aside.string()),
              1);
    ASSERT_TRUE(fs::exists(aside));
    // The old file keeps even its changed header byte, so it has to match the edited bytes and not
    // the original save.
    EXPECT_TRUE(read_bytes(aside) == bytes) << "the old file was changed";
    EXPECT_EQ(s->get_int("total_diamond_collected"), 425);

    // Drops the lines from the rebuild, so the check below concerns the next write alone.
    logs.clear();
    s->set_int("total_diamond_collected", 525);
    // Copying the rows into the fresh file does not count as a write; the one counted is the
    // change to 525.
    EXPECT_EQ(s->write_count(), 1);
    EXPECT_FALSE(logs.contains("could not write"));
    s.reset();
    auto again = SqliteStore::open_file(file());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_int("total_diamond_collected"), 525);
    EXPECT_EQ(again->get_int("BoughtVehicle39"), 1);
    // The fresh file has a writable header, so a second start finds nothing to rebuild and sets no
    // further copy aside.
    EXPECT_FALSE(fs::exists(dir / "progress.sqlite.readonly-2"));
}

} // namespace
