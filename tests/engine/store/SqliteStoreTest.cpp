// The file-backed store: what is on disk, what survives a reopen or a killed process, and damaged files.
#include "engine/store/SqliteStore.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/store/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::SqliteStore;
using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;
namespace fs = std::filesystem;

// A second, plain connection to the file, the way a player with the sqlite3 tool would look at it.
class Inspector {
  public:
    // SQLITE_OPEN_CREATE lets the same helper look into an existing store file and build a
    // database from nothing, which the damage makers below rely on.
    explicit Inspector(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    // Closing at the end of a scope matters to several tests: a scoped Inspector has let go of the
    // file before the next step opens or reads it.
    ~Inspector() { sqlite3_close_v2(db_); }
    // Two copies would hold the same handle and close it twice.
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // First column of the first row as text, or "<none>".
    std::string one(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out = "<none>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "<error>";
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text belongs to the statement and dies with it, so it has been copied into out
        // before this call.
        sqlite3_finalize(st);
        return out;
    }
    // False also covers a broken constraint, which is how the tests check that the table refuses a
    // row.
    bool exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

  private:
    sqlite3* db_ = nullptr;
};

// GoogleTest builds a new fixture object for each test, so no test sees another's file. Within one
// test, open() goes back to the same path every time, which is what makes reopening testable.
class SqliteStoreTest : public ::testing::Test {
  protected:
    fs::path file() const { return dir / "progress.sqlite"; }
    // The result can be null, so tests assert it before the first use.
    std::shared_ptr<SqliteStore> open() { return SqliteStore::open_file(file()); }
    TempDir dir;
};

TEST_F(SqliteStoreTest, ReopeningKeepsEveryValue) {
    {
        // The inner scope drops the last reference, so the first store is gone before the second
        // one opens and the values below must come from the file.
        auto s = open();
        ASSERT_TRUE(s);
        s->set_int("total_diamond_collected", 125);
        s->set_float("Sensitivity", 1.05f);
        s->set_string("ControlMode", "Accel");
        s->set_int("car_1", 1);
        s->delete_key("car_1");
    }
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get_int("total_diamond_collected"), 125);
    // Exact comparison is fine here: a float widened to SQLite's 8-byte REAL and narrowed again
    // gives the same float.
    EXPECT_EQ(s->get_float("Sensitivity"), 1.05f);
    EXPECT_EQ(s->get_string("ControlMode"), "Accel");
    EXPECT_FALSE(s->has_key("car_1"));
    // Values loaded at open are known, so rewriting them costs nothing.
    s->set_int("total_diamond_collected", 125);
    // The count belongs to the store object and not to the file, so the five changes made before
    // the reopen are not in it.
    EXPECT_EQ(s->write_count(), 0);
}

TEST_F(SqliteStoreTest, TheFileHoldsOnePlainTableWithTypedValues) {
    auto s = open();
    ASSERT_TRUE(s);
    s->set_int("GameScore", 999999);
    s->set_float("Sensitivity", 1.0f);
    s->set_string("ControlMode", "Buttons");

    // The store is still open while this second connection reads, so the rows show up only if each
    // set was committed at once and not held back until closing.
    Inspector look(file());
    // SQLite itself adds the autoindex to enforce the primary key. Any further table or index
    // would lengthen this list.
    EXPECT_EQ(look.one("SELECT group_concat(name) FROM sqlite_master"), "prefs,sqlite_autoindex_prefs_1");
    EXPECT_EQ(
        look.one("SELECT kind || ':' || typeof(value) || ':' || value FROM prefs WHERE key='GameScore'"),
        "int:integer:999999");
    // The whole number 1.0f is the telling case: had it been stored as an integer, the result
    // would end in integer:1 instead of real:1.0.
    EXPECT_EQ(
        look.one("SELECT kind || ':' || typeof(value) || ':' || value FROM prefs WHERE key='Sensitivity'"),
        "float:real:1.0");
    EXPECT_EQ(
        look.one("SELECT kind || ':' || typeof(value) || ':' || value FROM prefs WHERE key='ControlMode'"),
        "text:text:Buttons");
    // WAL mode is recorded in the database file, so a connection that never asked for it reports
    // it too.
    EXPECT_EQ(look.one("PRAGMA journal_mode"), "wal");
    // The table refuses what the store could not read back.
    EXPECT_FALSE(look.exec("INSERT INTO prefs VALUES('x', 'blob', 1)"));
    // No row has the key 'x', so the refusal cannot come from a duplicate key.
    EXPECT_FALSE(look.exec("INSERT INTO prefs VALUES('x', 'int', NULL)"));
}

TEST_F(SqliteStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    // The parent has no store open yet. An SQLite connection must not be carried across a fork, so
    // the child opens its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = SqliteStore::open_file(file());
        // _exit skips destructors and exit handlers, so the child does not tear down its copy of
        // the fixture or of the test runner.
        if (!s) _exit(3);
        s->set_int("total_diamond_collected", 4242);
        s->set_string("ControlMode", "Accel");
        raise(SIGKILL); // no destructor, no close, no checkpoint
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit code 3 means the store did not open in the child, 4 that raise returned. Either one
    // stops the test here, before the data is looked at.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    // The killed child left its write-ahead log behind, and SQLite recovers committed rows from it
    // on this open.
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get_int("total_diamond_collected"), 4242);
    EXPECT_EQ(s->get_string("ControlMode"), "Accel");
}

TEST_F(SqliteStoreTest, AMissingFolderIsCreated) {
    fs::path deep = dir / "a" / "b" / "progress.sqlite";
    auto s = SqliteStore::open_file(deep);
    ASSERT_TRUE(s);
    s->set_int("gamePlayCounts", 1);
    EXPECT_TRUE(fs::is_regular_file(deep));
}

// Files that are not a usable store: each is renamed aside untouched and a fresh store starts.
struct Damage {
    const char* name;
    void (*make)(const fs::path& file);
};

// The cases move from bytes that are no database at all to valid databases whose prefs is
// unsuitable, and then to a file with the right table but broken contents. Each needs a different
// check when the store opens.
const Damage kDamages[] = {
    {"garbage", [](const fs::path& f) { write_bytes(f, std::string(3000, '\x5a') + "not a database"); }},
    {"wrong_table_shape",
     [](const fs::path& f) {
         Inspector db(f); // creates the file
         // This is a healthy database, so only a look at the columns can tell that it is not a
         // store.
         db.exec("CREATE TABLE prefs(k TEXT, v INTEGER)");
         db.exec("INSERT INTO prefs VALUES('GameScore', 5)");
     }},
    {"prefs_is_a_view",
     [](const fs::path& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         // The view offers the expected column names key, kind and value, so comparing names alone
         // would accept it, yet a view cannot be inserted into.
         sqlite3_exec(db,
                      "CREATE TABLE t(a); CREATE VIEW prefs AS SELECT a AS key, a AS kind, a AS value FROM t",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
    {"damaged_pages",
     [](const fs::path& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         // Each value is 80 hex digits, so 2000 rows make at least 160,000 bytes spread over many
         // pages. The table definition is a usable one, which leaves the page contents as the only
         // thing wrong.
         sqlite3_exec(db,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                      "INSERT INTO prefs SELECT 'key' || i, 'text', hex(randomblob(40)) FROM n;",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
         // Scribble over the middle of the file, past the header, where the table's pages are.
         std::string bytes = read_bytes(f);
         // With 160,000 bytes or more the start lies beyond byte 53,000, well clear of the header
         // and the schema at the front. The second bound keeps a shorter file from being overrun.
         for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 8192 && i < bytes.size(); ++i)
             bytes[i] = static_cast<char>(i * 7);
         write_bytes(f, bytes);
     }},
};

// SqliteStoreTest already derives from ::testing::Test, so only the parameter half is mixed in;
// TestWithParam would bring in a second Test base.
class DamagedFile : public SqliteStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsKeptAsideAndAFreshStoreStarts) {
    GetParam().make(file());
    // Read before open(), because opening moves this file away.
    const std::string original = read_bytes(file());
    ASSERT_FALSE(original.empty());

    engine::LogCapture logs;
    auto s = open();
    ASSERT_TRUE(s);
    const fs::path aside = dir / "progress.sqlite.corrupt-1";
    EXPECT_EQ(logs.count_containing("kept it as " + aside.string() + " and started a fresh store"), 1);
    ASSERT_TRUE(fs::exists(aside));
    // Compared with == so that a failure prints the message and not kilobytes of binary data.
    EXPECT_TRUE(read_bytes(aside) == original) << "the kept copy differs from the damaged file";

    // The wrong_table_shape case holds a GameScore row, which must not leak into the fresh store.
    EXPECT_FALSE(s->has_key("GameScore"));
    s->set_int("GameScore", 999999);
    // Closing first makes the next open read the new file, proving that the fresh store was really
    // saved under the normal name.
    s.reset();
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_int("GameScore"), 999999);
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, SideFilesGoAsideWithTheirFileAndEarlierCopiesAreNeverOverwritten) {
    // Number 1 is taken, so the damaged file has to move on to number 2.
    write_bytes(dir / "progress.sqlite.corrupt-1", "an earlier copy");
    write_bytes(file(), "garbage main file, long enough to have a header of sorts....................");
    // SQLite finds the side files by name. Left in place, they would sit next to the fresh
    // database as if they were its own, so they take the same number as their main file.
    write_bytes(dir / "progress.sqlite-wal", "garbage wal");
    write_bytes(dir / "progress.sqlite-shm", "garbage shm");

    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(read_bytes(dir / "progress.sqlite.corrupt-1"), "an earlier copy");
    EXPECT_EQ(read_bytes(dir / "progress.sqlite.corrupt-2").substr(0, 17), "garbage main file");
    ASSERT_TRUE(fs::exists(dir / "progress.sqlite.corrupt-2-wal"));
    ASSERT_TRUE(fs::exists(dir / "progress.sqlite.corrupt-2-shm"));
    EXPECT_EQ(read_bytes(dir / "progress.sqlite.corrupt-2-wal"), "garbage wal");
    EXPECT_EQ(read_bytes(dir / "progress.sqlite.corrupt-2-shm"), "garbage shm");
    s->set_int("gamePlayCounts", 1);
    EXPECT_EQ(s->get_int("gamePlayCounts"), 1);
}

TEST_F(SqliteStoreTest, AnEmptyFileIsSimplyANewStore) {
    // SQLite treats a zero-byte file as an empty database, so there is nothing worth keeping
    // aside.
    write_bytes(file(), "");
    auto s = open();
    ASSERT_TRUE(s);
    s->set_int("gamePlayCounts", 1);
    EXPECT_FALSE(fs::exists(dir / "progress.sqlite.corrupt-1"));
}

TEST_F(SqliteStoreTest, WithNoUsableFolderTheStoreFallsBackToMemory) {
    // A regular file in the folder's place makes creating the folder fail whatever rights the test
    // runs with.
    write_bytes(dir / "blocker", "a file where the data folder should be");
    engine::LogCapture logs;
    auto store = SqliteStore::open(dir / "blocker" / "progress.sqlite");
    ASSERT_TRUE(store);
    // open() hands back a working store of another type, where open_file() is typed to
    // SqliteStore. The cast shows which one arrived.
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::MemoryStore>(store));
    EXPECT_TRUE(logs.contains("cannot create folder"));
    EXPECT_TRUE(logs.contains("store: keeping progress in memory only; it will not be saved"));
    store->set_int("GameScore", 5);
    EXPECT_EQ(store->get_int("GameScore"), 5);
    EXPECT_EQ(read_bytes(dir / "blocker"), "a file where the data folder should be");
}

TEST_F(SqliteStoreTest, AFailedWriteIsLoggedAndTheCacheStaysWithTheFile) {
    auto s = open();
    ASSERT_TRUE(s);
    s->set_int("GameScore", 10);
    const auto writes = s->write_count();
    {
        // Pull the table away underneath the store, so its next write cannot succeed.
        Inspector other(file());
        // The store's connection stays open and valid; just the table name its statements use is
        // gone.
        ASSERT_TRUE(other.exec("ALTER TABLE prefs RENAME TO prefs_gone"));
    }
    engine::LogCapture logs;
    s->set_int("GameScore", 20);
    s->delete_key("GameScore");
    EXPECT_TRUE(logs.contains("store: could not write key GameScore"));
    EXPECT_TRUE(logs.contains("store: could not delete key GameScore"));
    // The row in the renamed table still holds 10. Had the cache moved to 20 or dropped the key,
    // it would disagree with the file.
    EXPECT_EQ(s->get_int("GameScore"), 10);
    EXPECT_TRUE(s->has_key("GameScore"));
    // Failed attempts are not counted as writes.
    EXPECT_EQ(s->write_count(), writes);
}

TEST_F(SqliteStoreTest, HandEditedRowsThatDoNotFitTheirKindReadAsMissing) {
    {
        // This open only creates the table for the rows inserted below.
        auto s = open();
        ASSERT_TRUE(s);
    }
    {
        Inspector db(file());
        ASSERT_TRUE(db.exec("INSERT INTO prefs VALUES('Cash', 'int', 'lots')"));
        // The number fits SQLite's 64-bit integer but not an int, whose largest value is
        // 2147483647. It must be dropped and not cut down to some other number.
        ASSERT_TRUE(db.exec("INSERT INTO prefs VALUES('GameScore', 'int', 5000000000)"));
        // A whole number under 'float' is the one row here that is accepted; it reads as 2.0f.
        ASSERT_TRUE(db.exec("INSERT INTO prefs VALUES('Sensitivity', 'float', 2)"));
        ASSERT_TRUE(db.exec("INSERT INTO prefs VALUES('ControlMode', 'text', 7)")); // a number, not text
    }
    engine::LogCapture logs;
    auto s = open();
    ASSERT_TRUE(s);
    // Cash, GameScore and ControlMode are the three.
    EXPECT_EQ(logs.count_containing("ignoring unreadable value of key"), 3);
    EXPECT_EQ(s->get_int("Cash", 100), 100);
    EXPECT_FALSE(s->has_key("Cash"));
    EXPECT_EQ(s->get_int("GameScore"), 0);
    EXPECT_EQ(s->get_float("Sensitivity"), 2.0f);
    EXPECT_EQ(s->get_string("ControlMode", "Buttons"), "Buttons");

    // Deleting and overwriting still reach the unreadable rows on disk.
    s->delete_key("Cash");
    s->set_int("GameScore", 1);
    // Both calls count, although has_key denies Cash. Deleting a key that has no row costs
    // nothing, so the store has to tell an unreadable row from an absent one.
    EXPECT_EQ(s->write_count(), 2);
    Inspector db(file());
    EXPECT_EQ(db.one("SELECT count(*) FROM prefs WHERE key = 'Cash'"), "0");
    EXPECT_EQ(db.one("SELECT value FROM prefs WHERE key = 'GameScore'"), "1");
}

TEST_F(SqliteStoreTest, DeleteAllEmptiesTheTable) {
    auto s = open();
    ASSERT_TRUE(s);
    for (int n = 0; n < 5; ++n)
        s->set_int("BoughtVehicle" + std::to_string(n), 1);
    s->delete_all();
    // Reading through a second connection shows that the rows left the file and not just the
    // cache.
    Inspector db(file());
    EXPECT_EQ(db.one("SELECT count(*) FROM prefs"), "0");
}

} // namespace

TEST_F(SqliteStoreTest, EntriesAfterReopeningAreTheReadableRowsOfTheFile) {
    {
        auto s = open();
        ASSERT_TRUE(s);
        s->set_int("total_diamond_collected", 12);
        s->set_string("ControlMode", "Accel");
    }
    {
        Inspector db(file());
        ASSERT_TRUE(db.exec("INSERT INTO prefs VALUES('Cash', 'int', 'lots')"));
    }
    auto s = open();
    ASSERT_TRUE(s);
    // The unreadable Cash row is left out, and the rest come sorted by key with upper case first,
    // not in the order they were written.
    const std::vector<engine::StoreEntry> want{{"ControlMode", std::string("Accel")},
                                               {"total_diamond_collected", 12}};
    EXPECT_EQ(s->entries(), want);
}
