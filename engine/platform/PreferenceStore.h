#pragma once
// Persistent key-value store for player progress and settings: typed int, float and text values
// under text keys, served from memory and written to one SQLite database in the data folder.
//
// Reads and writes touch only the in-memory map, so they cost a hash look-up and never wait on the
// disk. Save() writes every change since the last save in one transaction; after it returns, a
// killed process loses nothing it saved. Changes not yet saved are lost by a hard kill, which is
// why the application saves when it quits and callers that cannot afford a loss save at once.
//
// A key holds one type at a time. Reading it as another type returns the caller's default, the
// way a phone engine's key-value store behaves, with one exception: an int read with GetFloat is
// that number (a whole number written by hand or by a tool must not read as zero coins). Writing
// a key with another type replaces both value and type.
//
// The program declares the type it reads each of its keys with (DeclareKeyType), so that values
// typed by a person (`--pref money=500`) are written with the type the program reads.
//
// One running copy per data folder: Open takes an exclusive lock on `preferences.lock` beside the
// database and holds it until Close, so a second copy of the game cannot save over the first one's
// coins. A store that finds the folder held by another process does not open (LastOpenProblem
// says so); stores of one process share the lock.
//
// Main-thread only: there is no locking between threads.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };

    static constexpr const char* kFileName = "preferences.sqlite";
    static constexpr const char* kLockFileName = "preferences.lock";

    // Why the last Open gave a store that does not save, when it did not.
    enum class OpenProblem {
        None,
        HeldByAnotherCopy,  // another process holds the data folder's lock
        FolderNotWritable,  // the lock file cannot be made in the data folder
        StoreUnusable,      // the database cannot be read, locked, or only read (see the error line)
    };

    // Saves asked for while a transaction is alive (Save(), and so every flushing writer) wait for
    // the outermost one to end, which writes them all in one database transaction: a player
    // action that changes several keys (coins, an unlock flag, the selection) reaches the disk
    // whole or not at all. Transactions nest.
    class Transaction {
    public:
        explicit Transaction(PreferenceStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        PreferenceStore& store_;
    };

    enum class ValueType { Int, Float, Text };
    // Process-wide: the type the program reads `key` with. Declared once, at start-up, by the
    // code that owns the key; a later declaration replaces an earlier one.
    static void DeclareKeyType(std::string key, ValueType type);
    static std::optional<ValueType> DeclaredKeyType(std::string_view key);
    // Text typed by a person, stored with the key's declared type when it has one and the text
    // reads as that type; otherwise 42 is an int, 4.5 a float, anything else text. Returns the
    // type written.
    ValueType SetFromText(std::string_view key, const std::string& text);

    PreferenceStore() = default;
    // Closes the database without saving: quitting saves explicitly, a crash must not half-save.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The store the game uses for the whole process. Tests build their own.
    static PreferenceStore& Main();

    // Loads the database in `dataDir` (created when missing), replacing everything in memory.
    // A corrupt or unreadable database is moved aside with an error line and the store starts
    // empty. Returns true when saves will reach the disk; false means the store still works but
    // only in memory (the reason is logged).
    bool Open(const std::string& dataDir);
    void Close();
    bool IsOpen() const { return db != nullptr; }
    const std::string& DatabasePath() const { return dbPath; }
    // Where the last Open moved a damaged database, or empty.
    const std::string& MovedAsidePath() const { return movedAside; }
    OpenProblem LastOpenProblem() const { return openProblem; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes pending changes in one transaction. False (with an error line) when the store has no
    // database or the write failed; the changes then stay pending for the next save. Inside a
    // Transaction it only asks for the save the transaction's end makes, and returns true.
    bool Save();
    bool InTransaction() const { return transactionDepth > 0; }
    // Runs `then` once what was asked to be saved so far has been written: at once outside a
    // transaction, after the outermost one's save inside. What reports a change (a log line)
    // never comes before the change is on disk.
    void AfterSave(std::function<void()> then);
    bool HasUnsavedChanges() const { return clearAll || !dirty.empty(); }
    // Held read-only, the store still takes every write in memory but Save() writes nothing to
    // the disk (a replay's store). Open() lifts it.
    void SetReadOnly(bool on) { readOnly = on; }
    bool IsReadOnly() const { return readOnly; }

    // The lock file's device and inode: what the stores of one process share.
    using LockKey = std::pair<unsigned long long, unsigned long long>;

    // Every key with its typed value, sorted by key, for dumps and tools.
    std::vector<Entry> Snapshot() const;
    std::size_t Size() const { return values.size(); }

private:
    // Heterogeneous look-up: reads with a string_view key build no temporary string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

    enum class LoadResult { Ok, Damaged, Failed };

    void Set(std::string_view key, Value value);
    bool WriteToDisk();
    bool LockFolder(const std::string& dataDir);
    void ReleaseLock();
    void CloseDatabase();
    std::optional<std::string> IdInFileAlone() const;
    void MarkDirty(std::string_view key);
    LoadResult TryLoad(std::string& why);
    bool MoveAside();
    bool PrepareStatements(std::string& why);
    void FinalizeStatements();

    Map values;
    KeySet dirty;           // keys written or deleted since the last save
    bool clearAll = false;  // DeleteAll since the last save: the table is emptied first
    bool readOnly = false;
    int transactionDepth = 0;
    bool saveAsked = false;                        // a save was asked for inside the open transaction
    std::vector<std::function<void()>> afterSave;  // waiting for the open transaction's end
    OpenProblem openProblem = OpenProblem::None;
    int lockFd = -1;
    LockKey lockKey;
    std::string storeId;  // this database's identity, kept in a row of its own

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::string dbPath;
    std::string movedAside;
};

}  // namespace engine
