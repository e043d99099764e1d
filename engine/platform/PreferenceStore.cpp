#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/FrameLoop.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogPrefix = "Preferences: ";

// Values carry their SQLite storage class (the column has no declared type, so nothing is
// coerced): INTEGER is an int key, REAL a float key, TEXT a text key.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// The row that names this database. A write-ahead log holds pages and nothing says which database
// they belong to: a log left beside the store by another database would be taken in silently. The
// name read from the file alone must be the one read through its log. No key a person types
// looks like it, and the game's keys never see it.
constexpr const char* kStoreIdKey = "(store id)";

// A save may wait this long for a lock someone else holds on the file for a moment; a store
// locked at start is not opened at all, so a locked store never slows the run down frame by frame.
constexpr int kSaveBusyMs = 100;

std::string ErrorText(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

// Only these say the file itself is not a database we can trust. Everything else (no access,
// another process holding the lock, an I/O error, a full disk, no memory) says nothing about the
// bytes in it, and moving the file aside for those would make the player's progress look wiped.
bool MeansDamaged(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           primary == SQLITE_SCHEMA || primary == SQLITE_ERROR || primary == SQLITE_MISMATCH;
}

// Why a file that exists cannot be opened with `flags`, or empty when it can. Asked of the system
// first, so a file without access rights is told from a damaged one.
std::string CannotOpen(const std::string& path, int flags, int* error = nullptr) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    if (error) *error = errno;
    if (errno == ENOENT) return {};
    return std::strerror(errno);
}

// `path` as an SQLite URI file name (the characters a URI gives a meaning to, escaped).
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri;
}

std::string NewStoreId() {
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> draw;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", draw(device), draw(device));
    return buf;
}

bool Exec(sqlite3* db, const char* sql, std::string& why) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return true;
    why = std::string(sql) + ": " + (message ? message : sqlite3_errstr(rc)) + " (code " +
          std::to_string(rc) + ")";
    sqlite3_free(message);
    return false;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

struct HeldLock {
    int fd;
    int users;
};

// Never destroyed: the process-wide store closes in the exit handlers, after any other static.
std::map<PreferenceStore::LockKey, HeldLock>& HeldLocks() {
    static auto* locks = new std::map<PreferenceStore::LockKey, HeldLock>();
    return *locks;
}

}  // namespace

PreferenceStore::~PreferenceStore() {
    Close();
}

PreferenceStore& PreferenceStore::Main() {
    static PreferenceStore store;
    return store;
}

bool PreferenceStore::Open(const std::string& dataDir) {
    Close();
    values.clear();
    dirty.clear();
    clearAll = false;
    readOnly = false;
    movedAside.clear();
    dbPath.clear();
    storeId.clear();
    openProblem = OpenProblem::None;

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Log::Error(std::string(kLogPrefix) + "cannot create the data folder " + dataDir + ": " +
                   ec.message() + "; preferences will not be saved");
        openProblem = OpenProblem::FolderNotWritable;
        return false;
    }
    if (!LockFolder(dataDir)) return false;
    dbPath = (fs::path(dataDir) / kFileName).string();

    std::string why;
    LoadResult result = TryLoad(why);
    if (result == LoadResult::Ok) return true;
    if (result == LoadResult::Failed) {
        Log::Error(std::string(kLogPrefix) + "cannot use " + dbPath + ": " + why +
                   "; preferences will not be saved in this run");
        Close();
        openProblem = OpenProblem::StoreUnusable;
        return false;
    }

    // Damaged: nothing from it is trusted, and the file is kept untouched for whoever can rescue it
    // (closing must not fold a write-ahead log into it either).
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseDatabase();
    values.clear();
    storeId.clear();
    if (!MoveAside()) {
        Log::Error(std::string(kLogPrefix) + "the database " + dbPath + " is damaged (" + why +
                   ") and could not be moved aside; starting with defaults, preferences will not "
                   "be saved in this run");
        Close();
        openProblem = OpenProblem::StoreUnusable;
        return false;
    }
    Log::Error(std::string(kLogPrefix) + "the database " + dbPath + " is damaged (" + why +
               "); moved it to " + movedAside + " and starting with defaults");
    if (TryLoad(why) != LoadResult::Ok) {
        Log::Error(std::string(kLogPrefix) + "cannot create a new database at " + dbPath + ": " + why +
                   "; preferences will not be saved in this run");
        Close();
        values.clear();
        openProblem = OpenProblem::StoreUnusable;
        return false;
    }
    return true;
}

bool PreferenceStore::LockFolder(const std::string& dataDir) {
    const std::string path = (fs::path(dataDir) / kLockFileName).string();
    // Not following a link, not waiting on a pipe: the lock is a plain file of the player's own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string cause = fd < 0 ? std::strerror(errno) : "not a regular file";
        if (fd >= 0) ::close(fd);
        Log::Error(std::string(kLogPrefix) + "cannot write in the data folder " + dataDir + " (" + path +
                   ": " + cause + "); preferences will not be saved");
        openProblem = OpenProblem::FolderNotWritable;
        return false;
    }
    // Stores of one process share its lock (a test reading back what another store saved); the
    // lock keeps out other processes.
    auto& held = HeldLocks();
    const LockKey key{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    if (auto it = held.find(key); it != held.end()) {
        ::close(fd);
        ++it->second.users;
        lockKey = key;
        lockFd = it->second.fd;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        char holder[32] = {};
        const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
        std::string who = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
        who.erase(std::remove_if(who.begin(), who.end(), [](char c) { return c < '0' || c > '9'; }),
                  who.end());
        ::close(fd);
        if (error == EWOULDBLOCK) {
            Log::Error(std::string(kLogPrefix) + "another copy of the game" +
                       (who.empty() ? std::string() : " (process " + who + ")") +
                       " is using the data folder " + dataDir +
                       "; close it, or start this one with another --data-dir");
            openProblem = OpenProblem::HeldByAnotherCopy;
        } else {
            Log::Error(std::string(kLogPrefix) + "cannot lock " + path + ": " + std::strerror(error) +
                       "; preferences will not be saved");
            openProblem = OpenProblem::FolderNotWritable;
        }
        return false;
    }
    // Who holds it, for the second copy's message; the lock itself is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // A full disk: the lock holds all the same.
    }
    held.emplace(key, HeldLock{fd, 1});
    lockKey = key;
    lockFd = fd;
    return true;
}

void PreferenceStore::ReleaseLock() {
    if (lockFd < 0) return;
    auto& held = HeldLocks();
    auto it = held.find(lockKey);
    if (it != held.end() && --it->second.users == 0) {
        ::close(it->second.fd);  // closing drops the lock
        held.erase(it);
    }
    lockFd = -1;
}

std::optional<std::string> PreferenceStore::IdInFileAlone() const {
    // Immutable: SQLite reads the file's own pages and leaves the log beside it alone.
    sqlite3* alone = nullptr;
    std::optional<std::string> id;
    if (sqlite3_open_v2((FileUri(dbPath) + "?immutable=1").c_str(), &alone,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(alone, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, kStoreIdKey, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
                id = ColumnText(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(alone);
    return id;
}

PreferenceStore::LoadResult PreferenceStore::TryLoad(std::string& why) {
    std::error_code ec;
    const bool existed = fs::exists(dbPath, ec);
    // A file the game may read but not write (a read-only copy, a read-only disk) is read: the
    // player sees the progress, only nothing is saved.
    std::string onlyReadable;
    if (existed) {
        int error = 0;
        if (std::string cause = CannotOpen(dbPath, O_RDWR, &error); !cause.empty()) {
            if ((error != EACCES && error != EROFS && error != EPERM) ||
                !CannotOpen(dbPath, O_RDONLY).empty()) {
                why = "cannot open it: " + cause;
                return LoadResult::Failed;
            }
            onlyReadable = cause;
        }
    }
    auto fail = [&](int rc) {
        return (existed && MeansDamaged(rc)) ? LoadResult::Damaged : LoadResult::Failed;
    };
    // The name the file itself carries, when a log beside it is about to be read with it.
    std::optional<std::string> fileId;
    if (existed && fs::file_size(dbPath + "-wal", ec) > 0 && !ec) fileId = IdInFileAlone();

    // Never through a link: the store is written where the data folder says, nowhere a link points.
    const int flags =
        SQLITE_OPEN_NOFOLLOW |
        (onlyReadable.empty() ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
    int rc = sqlite3_open_v2(dbPath.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        why = ErrorText(db, rc);
        return fail(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // No busy wait while loading: a store another process has locked is not opened, at once.

    // Only reads until the file has been checked, so a damaged database is never written to.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        why = ErrorText(db, rc);
        sqlite3_finalize(stmt);
        return fail(rc);
    }
    std::string check = ColumnText(stmt, 0);
    sqlite3_finalize(stmt);
    if (check != "ok") {
        // The report can run to many lines; the first ones say enough for one log line.
        std::replace(check.begin(), check.end(), '\n', ' ');
        if (check.size() > 160) check = check.substr(0, 160) + "...";
        why = "integrity check: " + check;
        return LoadResult::Damaged;
    }

    rc = sqlite3_prepare_v2(db,
                            "SELECT count(*), coalesce(sum(type='table' AND name='preferences'), 0) "
                            "FROM sqlite_schema",
                            -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const bool hasTable = rc == SQLITE_ROW && sqlite3_column_int(stmt, 1) > 0;
    const bool hasOther = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) > (hasTable ? 1 : 0);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) {
        why = ErrorText(db, rc);
        return fail(rc);
    }
    // Another program's database at our path: adding our table inside it would mix the two.
    // An empty one is a store whose first start was cut short before the table was made.
    if (!hasTable && hasOther) {
        why = "an SQLite database of another kind (no preferences table)";
        return LoadResult::Damaged;
    }

    if (hasTable) {
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM preferences", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            // A table of that name with other columns: not a store we wrote.
            why = ErrorText(db, rc);
            return fail(rc);
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string key = ColumnText(stmt, 0);
            if (key == kStoreIdKey) {
                storeId = ColumnText(stmt, 1);
                continue;
            }
            switch (sqlite3_column_type(stmt, 1)) {
                case SQLITE_INTEGER: {
                    sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                        Log::Error(std::string(kLogPrefix) + "key \"" + key + "\" in " + dbPath + " holds " +
                                   std::to_string(v) + ", outside the int range; ignored");
                        break;
                    }
                    values.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
                    break;
                }
                case SQLITE_FLOAT:
                    values.insert_or_assign(std::move(key),
                                            Value(static_cast<float>(sqlite3_column_double(stmt, 1))));
                    break;
                case SQLITE_TEXT:
                    values.insert_or_assign(std::move(key), Value(ColumnText(stmt, 1)));
                    break;
                default:
                    Log::Error(std::string(kLogPrefix) + "key \"" + key + "\" in " + dbPath +
                               " holds no int, float or text value; ignored");
                    break;
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            why = ErrorText(db, rc);
            values.clear();
            return fail(rc);
        }
    }

    // The file names itself and its log shows another name (or none): the log is another
    // database's, and what was just read is that database's progress, not this player's.
    if (fileId && *fileId != storeId) {
        why = "its write-ahead log " + dbPath + "-wal belongs to another database";
        values.clear();
        return LoadResult::Damaged;
    }

    if (!onlyReadable.empty()) {
        why = "it can only be read (" + onlyReadable + "); the progress in it is kept";
        return LoadResult::Failed;
    }
    // Another process in the middle of writing: waiting for it would stall every save of the run.
    if (!Exec(db, "BEGIN IMMEDIATE", why)) {
        why = "locked by another process (" + why + ")";
        values.clear();
        storeId.clear();
        return LoadResult::Failed;
    }
    Exec(db, "ROLLBACK", why);
    sqlite3_busy_timeout(db, kSaveBusyMs);

    // From here on the file is trusted. A failure now (full disk) keeps the values just read: the
    // game runs with the player's progress, it only cannot save it.
    // WAL: a save appends to one log and syncs once, and readers never see half a transaction.
    if (!Exec(db, "PRAGMA journal_mode=WAL", why) || !Exec(db, "PRAGMA synchronous=FULL", why) ||
        !Exec(db, kCreateTable, why) || !PrepareStatements(why)) {
        return LoadResult::Failed;
    }
    if (storeId.empty()) {
        const std::string id = NewStoreId();
        sqlite3_bind_text(upsert, 1, kStoreIdKey, -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) {
            why = "cannot name the store: " + ErrorText(db, rc);
            return LoadResult::Failed;
        }
        storeId = id;
    }
    // The file itself takes in what a killed run left in the log, its name included, so the next
    // start has the name to check a log against.
    Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", why);
    return LoadResult::Ok;
}

bool PreferenceStore::PrepareStatements(std::string& why) {
    int rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)", -1,
                                SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db, "DELETE FROM preferences WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &remove, nullptr);
    if (rc != SQLITE_OK) {
        why = ErrorText(db, rc);
        return false;
    }
    return true;
}

void PreferenceStore::FinalizeStatements() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    upsert = nullptr;
    remove = nullptr;
}

void PreferenceStore::CloseDatabase() {
    FinalizeStatements();
    if (db) {
        sqlite3_close(db);
        db = nullptr;
    }
}

void PreferenceStore::Close() {
    CloseDatabase();
    ReleaseLock();
}

bool PreferenceStore::MoveAside() {
    std::string base = dbPath + ".corrupt-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(dbPath, target, ec);
    if (ec) return false;
    movedAside = target;
    // The log and journal belong to the damaged file; left behind they would be replayed into the
    // new one. Move them beside it so the pair can still be opened together.
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        std::string side = dbPath + suffix;
        if (fs::exists(side, ec)) {
            fs::rename(side, target + suffix, ec);
            if (ec) fs::remove(side, ec);
        }
    }
    return true;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Set(key, Value(value));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // SQLite stores NaN as NULL, which would come back as a broken key after a restart.
    if (std::isnan(value)) {
        Log::Error(std::string(kLogPrefix) + "refused to store NaN under \"" + std::string(key) + "\"");
        return;
    }
    Set(key, Value(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, Value(std::string(value)));
}

void PreferenceStore::Set(std::string_view key, Value value) {
    if (key == kStoreIdKey) {
        Log::Error(std::string(kLogPrefix) + "refused to write the store's own name \"" + std::string(key) +
                   "\"");
        return;
    }
    auto it = values.find(key);
    if (it != values.end())
        it->second = std::move(value);
    else
        values.emplace(std::string(key), std::move(value));
    MarkDirty(key);
}

void PreferenceStore::MarkDirty(std::string_view key) {
    if (clearAll) return;  // the next save rewrites every key anyway
    if (dirty.find(key) == dirty.end()) dirty.emplace(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return;
    values.erase(it);
    MarkDirty(key);
}

void PreferenceStore::DeleteAll() {
    values.clear();
    dirty.clear();
    clearAll = true;
}

PreferenceStore::Transaction::Transaction(PreferenceStore& store) : store_(store) {
    ++store_.transactionDepth;
}

PreferenceStore::Transaction::~Transaction() {
    if (--store_.transactionDepth > 0) return;
    if (store_.saveAsked) {
        store_.saveAsked = false;
        store_.Save();
    }
    std::vector<std::function<void()>> then;
    then.swap(store_.afterSave);
    for (auto& f : then) f();
}

void PreferenceStore::AfterSave(std::function<void()> then) {
    if (transactionDepth > 0)
        afterSave.push_back(std::move(then));
    else
        then();
}

bool PreferenceStore::Save() {
    if (transactionDepth > 0) {
        saveAsked = true;
        return true;
    }
    return WriteToDisk();
}

bool PreferenceStore::WriteToDisk() {
    // A replay plays on what it was given and leaves the saved progress as it found it.
    if (readOnly) return true;
    if (!db) {
        if (HasUnsavedChanges())
            Log::Error(std::string(kLogPrefix) + "not saved: no database is open" +
                       (dbPath.empty() ? std::string() : " at " + dbPath));
        return false;
    }
    if (!HasUnsavedChanges()) return true;

    std::string why;
    if (!Exec(db, "BEGIN IMMEDIATE", why)) {
        Log::Error(std::string(kLogPrefix) + "save to " + dbPath + " failed: " + why);
        return false;
    }
    auto write = [&](const std::string& key, const Value* value) {
        sqlite3_stmt* stmt = value ? upsert : remove;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (const int* i = std::get_if<int>(value))
                sqlite3_bind_int(stmt, 2, *i);
            else if (const float* f = std::get_if<float>(value))
                sqlite3_bind_double(stmt, 2, *f);
            else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            why = "key \"" + key + "\": " + ErrorText(db, rc);
            return false;
        }
        return true;
    };

    bool ok = true;
    if (clearAll) {
        ok = Exec(db, (std::string("DELETE FROM preferences WHERE key <> '") + kStoreIdKey + "'").c_str(),
                  why);
        for (auto it = values.begin(); ok && it != values.end(); ++it) ok = write(it->first, &it->second);
    } else {
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
            auto found = values.find(*it);
            ok = write(*it, found == values.end() ? nullptr : &found->second);
        }
    }
    if (ok) ok = Exec(db, "COMMIT", why);
    if (!ok) {
        std::string ignored;
        Exec(db, "ROLLBACK", ignored);
        Log::Error(std::string(kLogPrefix) + "save to " + dbPath + " failed: " + why +
                   "; changes are kept for the next save");
        return false;
    }
    dirty.clear();
    clearAll = false;
    SavedFilesChanged();
    return true;
}

std::vector<PreferenceStore::Entry> PreferenceStore::Snapshot() const {
    std::vector<Entry> entries;
    entries.reserve(values.size());
    for (const auto& [key, value] : values) entries.push_back({key, value});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

}  // namespace engine

namespace engine {

namespace {
std::unordered_map<std::string, PreferenceStore::ValueType>& DeclaredTypes() {
    static std::unordered_map<std::string, PreferenceStore::ValueType> types;
    return types;
}

std::optional<int> ParseInt(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long l = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || l < INT32_MIN || l > INT32_MAX) return std::nullopt;
    return static_cast<int>(l);
}

std::optional<float> ParseFloat(const std::string& text) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(d);
}
}  // namespace

void PreferenceStore::DeclareKeyType(std::string key, ValueType type) { DeclaredTypes()[std::move(key)] = type; }

std::optional<PreferenceStore::ValueType> PreferenceStore::DeclaredKeyType(std::string_view key) {
    const auto& types = DeclaredTypes();
    auto it = types.find(std::string(key));
    if (it == types.end()) return std::nullopt;
    return it->second;
}

PreferenceStore::ValueType PreferenceStore::SetFromText(std::string_view key, const std::string& text) {
    const std::optional<ValueType> declared = DeclaredKeyType(key);
    if (declared == ValueType::Text) {
        SetString(key, text);
        return ValueType::Text;
    }
    if (declared == ValueType::Float) {
        if (auto f = ParseFloat(text)) {
            SetFloat(key, *f);
            return ValueType::Float;
        }
    }
    if (auto i = ParseInt(text)) {
        SetInt(key, *i);
        return ValueType::Int;
    }
    if (declared != ValueType::Int)
        if (auto f = ParseFloat(text)) {
            SetFloat(key, *f);
            return ValueType::Float;
        }
    SetString(key, text);
    return ValueType::Text;
}

}  // namespace engine
