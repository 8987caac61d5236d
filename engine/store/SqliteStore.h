// The saved progress store on an SQLite file: one committed, fully synced write per change, reads from a
// cache.
#pragma once

#include "engine/core/Store.h"
#include "engine/core/StoreValue.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The file holds one table a player can inspect with the sqlite3 tool:
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','text')), value NOT NULL)
// A file that SQLite finds damaged is renamed to <file>.corrupt-<N> (with its side files) and a fresh one
// started; damaged indexes over whole rows are rebuilt in place. A file that cannot be used now (a full disk,
// an I/O error) is left where it is. A file whose header forbids writing is rebuilt into a fresh file with
// the same rows and the old one kept as <file>.readonly-<N>.
class SqliteStore final : public Store {
  public:
    // The store at `file`, or, when no file can be used at all, an in-memory store (both with a log line).
    static std::shared_ptr<Store> open(const std::filesystem::path& file);
    // The store at `file`; null, after a log line, when no file can be used. The folder is created.
    static std::shared_ptr<SqliteStore> open_file(const std::filesystem::path& file);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int get_int(std::string_view key, int def = 0) override;
    float get_float(std::string_view key, float def = 0.0f) override;
    std::string get_string(std::string_view key, std::string_view def = "") override;
    void set_int(std::string_view key, int value) override;
    void set_float(std::string_view key, float value) override;
    void set_string(std::string_view key, std::string_view value) override;
    bool has_key(std::string_view key) override;
    void delete_key(std::string_view key) override;
    void delete_all() override;
    std::vector<StoreEntry> entries() override;
    std::string problem() const override { return problem_; }
    // Changes the game has made that the file could not take yet (a full disk); each later write tries them
    // again first.
    std::size_t pending_count() const { return pending_.size(); }

    // The longest the write-ahead log is left between writes; past it the log is folded into the file.
    static constexpr int kJournalLimitBytes = 256 * 1024;

    // Statements committed to the file so far; writes skipped as unchanged and failed writes do not count.
    std::int64_t write_count() const { return write_count_; }
    const std::filesystem::path& path() const { return path_; }

    struct Opened; // what a successful open hands over; defined in the source

  private:
    explicit SqliteStore(Opened&& opened);
    // Like open_file, but a file that is fine yet cannot be used now (full disk, I/O error, busy) is
    // left unlogged, with the reason in `leave_alone`.
    static std::shared_ptr<SqliteStore> open_checked(const std::filesystem::path& file,
                                                     std::string& leave_alone);
    void put(std::string_view key, StoreValue value);
    // Writes one key (a value, or its deletion for nullopt) to the file; false when the file refused it.
    bool write_key(std::string_view key, const std::optional<StoreValue>& value);
    bool commit(sqlite3_stmt* statement, std::string_view what);
    // Writes what earlier failed; false while some of it still cannot be written.
    bool flush_pending();
    void failed_write(int rc);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_one_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    std::map<std::string, StoreValue, std::less<>> cache_;
    // Rows on disk whose value does not fit their kind (edited by hand): they read as missing, but
    // deleting still reaches the file.
    std::set<std::string, std::less<>> unreadable_;
    bool stray_rows_ = false; // rows without a key, edited in by hand
    std::int64_t write_count_ = 0;
    std::map<std::string, std::optional<StoreValue>, std::less<>> pending_;
    std::string problem_;
    int last_rc_ = 0; // SQLite's code for the last failed step
};

} // namespace engine
