// Opening, checking and keeping aside the store file, and the cached, prepared writes made on it.
#include "engine/store/SqliteStore.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','text')), "
    "value NOT NULL)";
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr int kBusyTimeoutMs = 2000;

// Closes a connection together with whatever statements are still prepared on it.
void close_db(sqlite3* db) {
    if (!db) return;
    while (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr))
        sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

// Makes a rename or a new directory entry survive a power cut.
void sync_directory(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string text_of(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Why an open attempt failed. Only a file SQLite itself calls damaged is renamed; a full disk, an I/O
// error, a busy or locked file is fine as it is and is opened again next time.
enum class Failure { none, damaged, leave_alone };

struct Attempt {
    Failure failure = Failure::none;
    std::string why;
};

Failure classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return Failure::damaged;
    default:
        return Failure::leave_alone;
    }
}

// Runs one statement to the end, handing each row to `row`. Returns the SQLite result code.
template <class Row> int run_query(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int run_query(sqlite3* db, const char* sql) {
    return run_query(db, sql, [](sqlite3_stmt*) {});
}

// The prefs table must have exactly the three columns the store writes.
bool prefs_shape_ok(sqlite3* db, std::string& why) {
    struct Column {
        std::string name, type;
        bool not_null;
        int pk;
    };
    std::vector<Column> cols;
    int rc = run_query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* st) {
        cols.push_back(
            {text_of(st, 1), text_of(st, 2), sqlite3_column_int(st, 3) != 0, sqlite3_column_int(st, 5)});
    });
    bool ok = rc == SQLITE_OK && cols.size() == 3 && cols[0].name == "key" && iequals(cols[0].type, "TEXT") &&
              cols[0].pk == 1 && cols[1].name == "kind" && iequals(cols[1].type, "TEXT") &&
              cols[1].not_null && cols[1].pk == 0 && cols[2].name == "value" && cols[2].type.empty() &&
              cols[2].not_null && cols[2].pk == 0;
    if (!ok) why = "the prefs table has another shape";
    return ok;
}

// A stored row as the store reads it, or nothing when its value does not fit its kind.
std::optional<StoreValue> read_value(sqlite3_stmt* st) {
    std::string kind = text_of(st, 1);
    int type = sqlite3_column_type(st, 2);
    if (kind == "int" && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(st, 2);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return static_cast<int>(v);
    } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        // A whole number typed in by hand is still a fine float.
        return static_cast<float>(sqlite3_column_double(st, 2));
    } else if (kind == "text" && type == SQLITE_TEXT) {
        return text_of(st, 2);
    }
    return std::nullopt;
}

// Renames the file and its side files to the first free <file>.corrupt-<N>. Returns the new name, or empty.
fs::path keep_aside(const fs::path& file, std::string& why, const char* suffix = ".corrupt-") {
    std::error_code ec;
    auto exists = [&](const fs::path& p) {
        return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
    };
    bool any = exists(file);
    for (const char* s : kSideSuffixes)
        any = any || exists(fs::path(file.string() + s));
    if (!any) {
        why = "there is no file to keep aside";
        return {};
    }
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = file.string() + suffix + std::to_string(n);
        bool taken = exists(aside);
        for (const char* s : kSideSuffixes)
            taken = taken || exists(fs::path(aside.string() + s));
        if (taken) continue;
        // The main file first: if that fails nothing has moved and the side files still match it.
        if (exists(file)) {
            fs::rename(file, aside, ec);
            if (ec) {
                why = "cannot rename it: " + ec.message();
                return {};
            }
        }
        for (const char* s : kSideSuffixes) {
            fs::path side = file.string() + s;
            if (!exists(side)) continue;
            fs::rename(side, fs::path(aside.string() + s), ec);
            if (ec) log("store: cannot rename " + side.string() + ": " + ec.message());
        }
        sync_directory(file.parent_path());
        return aside;
    }
    why = "too many kept-aside copies";
    return {};
}

// A missing or empty file is a new store; anything else must start with the SQLite header.
bool looks_like_sqlite(const fs::path& file) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return true;
    if (status.type() != fs::file_type::regular) return false;
    if (fs::file_size(file, ec) == 0 && !ec) return true;
    static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                         'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char head[sizeof kHeader] = {};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true; // let SQLite report why it cannot be opened
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kHeader, sizeof head) == 0;
}

// Creates the folders above the file, syncing each new entry into its parent.
bool make_folder(const fs::path& file) {
    fs::path dir = file.parent_path();
    if (dir.empty()) return true;
    std::error_code ec;
    std::vector<fs::path> created;
    for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        created.push_back(p);
        if (p == p.parent_path()) break;
    }
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        log("store: cannot create folder " + dir.string() + (ec ? ": " + ec.message() : ""));
        return false;
    }
    for (const fs::path& p : created)
        sync_directory(p.parent_path());
    return true;
}

} // namespace

struct SqliteStore::Opened {
    fs::path path;
    sqlite3* db = nullptr;
    std::map<std::string, StoreValue, std::less<>> cache;
    std::set<std::string, std::less<>> unreadable;
    bool stray_rows = false;
    std::string reindexed; // the first complaint of the check when the indexes were rebuilt
    bool read_only = false;
};

namespace {

int full_check(sqlite3* db, std::vector<std::string>& check) {
    check.clear();
    return run_query(db, "PRAGMA integrity_check",
                     [&](sqlite3_stmt* st) { check.push_back(text_of(st, 0)); });
}

bool check_passed(const std::vector<std::string>& check) {
    return check.size() == 1 && check[0] == "ok";
}

// True when every complaint of the check is about an index (entries missing, extra or out of order, or
// the pages of an index tree), so the table's rows themselves are whole.
bool only_indexes_damaged(sqlite3* db, const std::vector<std::string>& check) {
    std::set<std::string> roots;
    if (run_query(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'",
                  [&](sqlite3_stmt* st) { roots.insert(text_of(st, 0)); }) != SQLITE_OK)
        return false;
    if (roots.empty() || check.empty()) return false;
    for (const std::string& line : check) {
        bool about_index = line.find("missing from index ") != std::string::npos ||
                           line.starts_with("wrong # of entries in index ") ||
                           line.starts_with("non-unique entry in index ");
        if (!about_index && line.starts_with("Tree ")) {
            std::string root = line.substr(5, line.find(' ', 5) - 5);
            about_index = roots.count(root) != 0;
        }
        if (!about_index) return false;
    }
    return true;
}

// One try at opening and checking the file. On success `out.db` is an open, checked connection.
Attempt try_open(const fs::path& file, SqliteStore::Opened& out) {
    Attempt result;
    sqlite3* db = nullptr;
    auto fail = [&](int rc, std::string why) {
        result.failure = rc == SQLITE_OK ? Failure::damaged : classify(rc);
        result.why = std::move(why);
        if (rc != SQLITE_OK && db) result.why += std::string(": ") + sqlite3_errmsg(db);
        close_db(db);
        out = SqliteStore::Opened{};
        return result;
    };
    out = SqliteStore::Opened{};

    // Garbage is recognised before SQLite touches the file or its side files.
    if (!looks_like_sqlite(file)) return fail(SQLITE_OK, "it is not a database");

    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open it");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has passed its checks nothing may change it, not even the checkpoint made on close.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The whole check, indexes included: the file is small, and a damaged index hides rows from lookups.
    std::vector<std::string> check;
    rc = full_check(db, check);
    if (rc != SQLITE_OK) return fail(rc, "the check failed");
    if (!check_passed(check) && only_indexes_damaged(db, check)) {
        // The rows are whole; the indexes can be built again from them.
        rc = run_query(db, "REINDEX");
        if (rc != SQLITE_OK) return fail(rc, "cannot rebuild its indexes");
        std::string first = check[0];
        rc = full_check(db, check);
        if (rc != SQLITE_OK) return fail(rc, "the check after rebuilding its indexes failed");
        if (check_passed(check)) out.reindexed = first;
    }
    if (!check_passed(check))
        return fail(SQLITE_OK, "the check failed: " + (check.empty() ? std::string("no answer") : check[0]));

    std::string type;
    rc = run_query(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'",
                   [&](sqlite3_stmt* st) { type = text_of(st, 0); });
    if (rc != SQLITE_OK) return fail(rc, "cannot read its tables");
    if (type.empty()) {
        // A new file, or one without our table.
    } else if (type != "table") {
        return fail(SQLITE_OK, "prefs is a " + type + ", not a table");
    } else if (std::string why; !prefs_shape_ok(db, why)) {
        return fail(SQLITE_OK, why);
    }

    // A header that marks the file read-only (or a file SQLite could open only for reading) while the
    // process may write it: every save would fail, so the caller builds the save again in a fresh file.
    out.read_only = sqlite3_db_readonly(db, "main") == 1 && ::access(file.c_str(), W_OK) == 0;

    if (!out.read_only) {
        std::string mode;
        rc = run_query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) { mode = text_of(st, 0); });
        if (rc != SQLITE_OK) return fail(rc, "cannot switch it to WAL");
        if (!iequals(mode, "wal"))
            log("store: " + file.string() + " runs in journal mode " + mode + ", not WAL");
        rc = run_query(db, "PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return fail(rc, "cannot set full sync");
        // A small write-ahead log: folded into the file every few writes and cut back to the limit, so a
        // long session never leaves megabytes of log on a nearly full disk.
        run_query(db, "PRAGMA wal_autocheckpoint=16");
        run_query(db,
                  ("PRAGMA journal_size_limit=" + std::to_string(SqliteStore::kJournalLimitBytes)).c_str());
        if (type.empty()) {
            rc = run_query(db, kCreateTable);
            if (rc != SQLITE_OK) return fail(rc, "cannot create the prefs table");
        }
    }

    if (!type.empty() || !out.read_only)
        rc = run_query(db, "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
                out.stray_rows = true; // a NULL key can only be cleared by deleting everything
                log("store: ignoring a row without a key in " + file.string());
                return;
            }
            std::string key = text_of(st, 0);
            if (auto v = read_value(st)) {
                out.cache.emplace(std::move(key), std::move(*v));
            } else {
                log("store: ignoring unreadable value of key " + key + " in " + file.string());
                out.unreadable.insert(std::move(key));
            }
        });
    if (rc != SQLITE_OK) return fail(rc, "cannot read the prefs table");

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out.path = file;
    out.db = db;
    return result;
}

} // namespace

namespace {

// Builds the save again in a fresh file beside it, with the same rows, and puts that in the old file's
// place; the old file is kept aside. On failure the open connection is left as it was.
bool rebuild_read_only(const fs::path& file, SqliteStore::Opened& opened) {
    const fs::path fresh = file.string() + ".rebuild";
    std::error_code ec;
    fs::remove(fresh, ec);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(opened.db, "VACUUM INTO ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, fresh.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    std::string error = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(opened.db);
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) {
        int fd = ::open(fresh.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            rc = SQLITE_IOERR;
            error = "cannot sync the fresh file";
        }
        if (fd >= 0) ::close(fd);
    }
    if (rc != SQLITE_OK) {
        log("store: " + file.string() + " cannot be written and could not be rebuilt (" + error +
            "); saving will fail");
        fs::remove(fresh, ec);
        return false;
    }
    const std::size_t rows = opened.cache.size() + opened.unreadable.size();
    close_db(opened.db);
    opened.db = nullptr;
    std::string why;
    fs::path aside = keep_aside(file, why, ".readonly-");
    if (aside.empty()) {
        log("store: could not keep " + file.string() + " aside (" + why + ")");
        fs::remove(fresh, ec);
        return false;
    }
    fs::rename(fresh, file, ec);
    if (ec) {
        // Put the old file back, so the save stays where the game looks for it.
        fs::rename(aside, file, ec);
        log("store: could not move the rebuilt save into place");
        return false;
    }
    sync_directory(file.parent_path());
    log("store: " + file.string() + " could not be written; rebuilt it with its " + std::to_string(rows) +
        " rows and kept the old one as " + aside.string());
    return true;
}

} // namespace

std::shared_ptr<SqliteStore> SqliteStore::open_file(const fs::path& file) {
    std::string busy;
    auto store = open_checked(file, busy);
    if (!store && !busy.empty()) log("store: cannot use " + file.string() + " now (" + busy + ")");
    return store;
}

std::shared_ptr<SqliteStore> SqliteStore::open_checked(const fs::path& file, std::string& leave_alone) {
    if (file.empty() || !make_folder(file)) return nullptr;
    Opened opened;
    Attempt first = try_open(file, opened);
    if (first.failure == Failure::leave_alone) {
        leave_alone = first.why;
        return nullptr;
    }
    if (first.failure == Failure::damaged) {
        std::string why;
        fs::path aside = keep_aside(file, why);
        if (aside.empty()) {
            log("store: " + file.string() + " is unusable (" + first.why + ") and " + why);
            return nullptr;
        }
        log("store: " + file.string() + " was unusable (" + first.why + "); kept it as " + aside.string() +
            " and started a fresh store");
        Attempt second = try_open(file, opened);
        if (second.failure != Failure::none) {
            log("store: cannot start a fresh store at " + file.string() + " (" + second.why + ")");
            return nullptr;
        }
    }
    if (!opened.reindexed.empty())
        log("store: rebuilt the indexes of " + file.string() + " (" + opened.reindexed +
            "); its rows were whole");
    if (opened.read_only && rebuild_read_only(file, opened)) {
        Attempt again = try_open(file, opened);
        if (again.failure != Failure::none) {
            log("store: cannot open the rebuilt " + file.string() + " (" + again.why + ")");
            return nullptr;
        }
    }
    sync_directory(file.parent_path());
    return std::shared_ptr<SqliteStore>(new SqliteStore(std::move(opened)));
}

std::shared_ptr<Store> SqliteStore::open(const fs::path& file) {
    std::string busy;
    if (auto store = open_checked(file, busy)) return store;
    // One line: the file (if any) stays as it is and the next start tries it again.
    if (!busy.empty())
        log("store: cannot use " + file.string() + " now (" + busy +
            "); left it as it is and keeping progress in memory only; it will not be saved");
    else
        log("store: keeping progress in memory only; it will not be saved");
    return std::make_shared<MemoryStore>("Progress cannot be saved: the save cannot be opened");
}

SqliteStore::SqliteStore(Opened&& opened)
    : path_(std::move(opened.path)), db_(opened.db), cache_(std::move(opened.cache)),
      unreadable_(std::move(opened.unreadable)), stray_rows_(opened.stray_rows) {
    opened.db = nullptr;
    auto prepare = [&](const char* sql, sqlite3_stmt*& st) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            // Leaves the statement null; commit() then reports the write as failed.
            log(std::string("store: cannot prepare a statement: ") + sqlite3_errmsg(db_));
            st = nullptr;
        }
    };
    prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
            upsert_);
    prepare("DELETE FROM prefs WHERE key = ?1", delete_one_);
    prepare("DELETE FROM prefs", delete_all_);
}

SqliteStore::~SqliteStore() {
    close_db(db_);
}

int SqliteStore::get_int(std::string_view key, int def) {
    auto it = cache_.find(key);
    const int* v = it == cache_.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : def;
}

float SqliteStore::get_float(std::string_view key, float def) {
    auto it = cache_.find(key);
    const float* v = it == cache_.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string SqliteStore::get_string(std::string_view key, std::string_view def) {
    auto it = cache_.find(key);
    const std::string* v = it == cache_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

void SqliteStore::set_int(std::string_view key, int value) {
    put(key, value);
}

void SqliteStore::set_float(std::string_view key, float value) {
    // SQLite turns NaN into NULL, which the table refuses; say so plainly instead.
    if (std::isnan(value)) {
        log("store: refused NaN for key " + std::string(key));
        return;
    }
    put(key, value);
}

void SqliteStore::set_string(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

bool SqliteStore::has_key(std::string_view key) {
    return cache_.find(key) != cache_.end();
}

namespace {

// Failures that may pass (space freed, a device back): the change is kept and tried again.
bool may_pass(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

} // namespace

void SqliteStore::delete_key(std::string_view key) {
    flush_pending();
    auto it = cache_.find(key);
    auto bad = unreadable_.find(key);
    if (it == cache_.end() && bad == unreadable_.end()) return;
    if (!write_key(key, std::nullopt)) {
        if (!may_pass(last_rc_)) return;
        pending_[std::string(key)] = std::nullopt;
    } else if (auto p = pending_.find(key); p != pending_.end()) {
        pending_.erase(p);
    }
    if (it != cache_.end()) cache_.erase(it);
    if (bad != unreadable_.end()) unreadable_.erase(bad);
}

void SqliteStore::delete_all() {
    if (cache_.empty() && unreadable_.empty() && !stray_rows_ && pending_.empty()) return;
    if (!commit(delete_all_, "delete all keys")) return;
    cache_.clear();
    unreadable_.clear();
    pending_.clear();
    problem_.clear();
    stray_rows_ = false;
}

void SqliteStore::put(std::string_view key, StoreValue value) {
    flush_pending();
    auto it = cache_.find(key);
    if (it != cache_.end() && store_values_equal(it->second, value)) return;
    if (!write_key(key, value)) {
        if (!may_pass(last_rc_)) return; // the cache stays with the file
        // Kept: the game goes on with the value it set, and the next write tries it again.
        pending_[std::string(key)] = value;
    } else if (auto p = pending_.find(key); p != pending_.end()) {
        pending_.erase(p);
    }
    if (it != cache_.end())
        it->second = std::move(value);
    else
        cache_.emplace(std::string(key), std::move(value));
    if (auto bad = unreadable_.find(key); bad != unreadable_.end()) unreadable_.erase(bad);
}

bool SqliteStore::write_key(std::string_view key, const std::optional<StoreValue>& value) {
    const std::string what = (value ? "write key " : "delete key ") + std::string(key);
    sqlite3_stmt* st = value ? upsert_ : delete_one_;
    last_rc_ = SQLITE_ERROR;
    if (!st) return commit(nullptr, what);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
        sqlite3_bind_text(st, 2, store_kind_name(*value), -1, SQLITE_STATIC);
        if (auto* i = std::get_if<int>(&*value))
            sqlite3_bind_int(st, 3, *i);
        else if (auto* f = std::get_if<float>(&*value))
            sqlite3_bind_double(st, 3, static_cast<double>(*f));
        else {
            const std::string& text = std::get<std::string>(*value);
            sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
    }
    return commit(st, what);
}

bool SqliteStore::flush_pending() {
    if (pending_.empty()) return true;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!write_key(it->first, it->second)) return false;
        it = pending_.erase(it);
    }
    problem_.clear();
    log("store: the changes that could not be saved are saved now");
    return true;
}

void SqliteStore::failed_write(int rc) {
    if (!may_pass(rc)) return;
    problem_ = (rc & 0xff) == SQLITE_FULL ? "Progress cannot be saved: the disk is full"
                                          : "Progress cannot be saved: the disk does not answer";
}

bool SqliteStore::commit(sqlite3_stmt* statement, std::string_view what) {
    if (!statement) {
        log("store: could not " + std::string(what) + ": no statement");
        return false;
    }
    // Outside a transaction each statement is its own committed, synced transaction.
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && may_pass(rc)) {
        // Out of space: folding the write-ahead log into the file and cutting it back may make room.
        sqlite3_reset(statement);
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = sqlite3_step(statement);
    }
    std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE) {
        last_rc_ = rc;
        log("store: could not " + std::string(what) + ": " + error);
        failed_write(rc);
        return false;
    }
    ++write_count_;
    return true;
}

// Rows that do not read back (edited by hand into a wrong kind) are left out, as reads skip them.
std::vector<StoreEntry> SqliteStore::entries() {
    std::vector<StoreEntry> out;
    out.reserve(cache_.size());
    for (const auto& [key, value] : cache_)
        out.push_back({key, value});
    return out;
}

} // namespace engine
