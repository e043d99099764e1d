// What keeps one player's saves whole: a player action saved as one transaction, one running copy
// per data folder, a store another program is writing left alone at once, and a write-ahead log
// that belongs to another database refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;

// What another process reads from the file: the store's rows, without the store's own help.
int DiskInt(const std::string& dir, const char* key) {
    sqlite3* db = nullptr;
    // Stays -1 when the file does not open, the table is not there or no row has this key, so a
    // test can tell "not on disk" from a saved 0. A saved -1 would look the same as a missing row.
    int value = -1;
    const std::string path = (fs::path(dir) / PreferenceStore::kFileName).string();
    // A read-only open does not create a missing file, so looking at the disk cannot itself make a
    // store there.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            // SQLITE_STATIC makes no copy of the key; that holds because the caller's string
            // outlives the statement, which is finalized below.
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    // Closed whether or not the open succeeded, since SQLite normally hands back a handle on a
    // failed open too.
    sqlite3_close(db);
    return value;
}

TEST(PreferenceStoreTransaction, SavesInsideWaitForTheOutermostEndAndThenLandTogether) {
    TempDir dir;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    {
        PreferenceStore::Transaction outer(store);
        store.SetFloat("money", 0);
        // Inside a transaction a true result means the save was accepted, not that it is on disk;
        // the DiskInt checks below still read -1.
        EXPECT_TRUE(store.Save());
        {
            PreferenceStore::Transaction inner(store);
            store.SetInt("skinIndice7", 1);
            EXPECT_TRUE(store.Save());
        }
        // Reads through a separate connection, because the store itself would return its value in
        // memory whether or not it was written.
        EXPECT_EQ(DiskInt(dir.path, "skinIndice7"), -1) << "an inner end writes nothing";
        store.SetInt("skinSelect", 7);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(DiskInt(dir.path, "money"), -1);
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    // The closing brace destroyed the outer transaction, and that is what carried out the saves
    // asked for inside. The three rows are then there: money went from -1 (no row) to 0.
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(DiskInt(dir.path, "money"), 0);
    EXPECT_EQ(DiskInt(dir.path, "skinIndice7"), 1);
    EXPECT_EQ(DiskInt(dir.path, "skinSelect"), 7);

    // What reports a change waits for it to be on disk.
    std::vector<int> seen;
    {
        PreferenceStore::Transaction t(store);
        store.SetInt("weaponSelect", 3);
        store.Save();
        // The callback reads the disk itself, so the recorded value proves the order: 3 means the
        // row was already written when it ran, while -1 would mean it ran too early.
        store.AfterSave([&] { seen.push_back(DiskInt(dir.path, "weaponSelect")); });
        EXPECT_TRUE(seen.empty());
    }
    // With no transaction open the callback has to run before AfterSave returns, otherwise -2
    // would be missing from the comparison on the next line.
    store.AfterSave([&] { seen.push_back(-2); });
    EXPECT_EQ(seen, (std::vector<int>{3, -2})) << "after the write, and at once outside a transaction";

    // A transaction nothing asked to save in writes nothing.
    {
        PreferenceStore::Transaction quiet(store);
        store.SetInt("lvlGA", 3);
    }
    // Ending the transaction does not save by itself. The change stays in memory, still counted as
    // unsaved, until a Save is called.
    EXPECT_EQ(DiskInt(dir.path, "lvlGA"), -1);
    EXPECT_TRUE(store.HasUnsavedChanges());
}

// A child process that opens the store on `dir` and holds it until killed.
pid_t HoldInChild(const std::string& dir) {
    // The child sends one byte once its Open has returned, so the parent goes on knowing that the
    // folder is held, without sleeping or guessing.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        Log::SetQuiet(true);
        PreferenceStore store;
        // 'o' stands for opened and 'f' for failed. The store is a local of the child, which then
        // pauses, so it stays open until the signal arrives.
        const char state = store.Open(dir) ? 'o' : 'f';
        if (::write(ready[1], &state, 1) != 1) ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char state = 0;
    // Blocks until the child reports. The parent has closed its own write end first: if the child
    // dies before writing, read then returns 0 instead of waiting forever.
    const bool opened = ::read(ready[0], &state, 1) == 1 && state == 'o';
    ::close(ready[0]);
    // The check on child matters when fork failed: kill with -1 would signal every process this
    // user may signal.
    if (!opened && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    // From here the caller owns the child and must both kill and reap it.
    return child;
}

TEST(PreferenceStoreLock, ASecondProcessOnTheFolderDoesNotOpenUntilTheFirstIsGone) {
    TempDir dir;
    {
        // This store has to be closed again before the child starts, or the child would be the one
        // refused; hence the inner scope.
        PreferenceStore first;
        ASSERT_TRUE(first.Open(dir.path));
        first.SetFloat("money", 5000);
        ASSERT_TRUE(first.Save());
    }
    const pid_t holder = HoldInChild(dir.path);
    ASSERT_GT(holder, 0);
    {
        LogCapture cap;
        PreferenceStore second;
        EXPECT_FALSE(second.Open(dir.path));
        EXPECT_EQ(second.LastOpenProblem(), PreferenceStore::OpenProblem::HeldByAnotherCopy);
        // The message has to name the process that holds the folder, here the pid returned by
        // HoldInChild.
        EXPECT_TRUE(cap.ContainsError("another copy of the game (process " + std::to_string(holder) + ")"));
        EXPECT_TRUE(cap.ContainsError(dir.path));
        EXPECT_FALSE(second.IsOpen());
        // A store that failed to open still takes values in memory, but Save reports false. The
        // 5330 must not reach the disk, which the last check of this test confirms by reading
        // 5000.
        second.SetFloat("money", 5330);
        EXPECT_FALSE(second.Save());
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The lock goes with the process, however it ended.
    PreferenceStore after;
    // The waitpid above makes this certain to run after the child has ended; kill alone returns
    // before the process is gone.
    EXPECT_TRUE(after.Open(dir.path));
    EXPECT_EQ(after.LastOpenProblem(), PreferenceStore::OpenProblem::None);
    EXPECT_EQ(after.GetFloat("money"), 5000) << "the second copy saved nothing";
}

TEST(PreferenceStoreLock, StoresOfOneProcessShareTheLock) {
    TempDir dir;
    PreferenceStore a, b;
    ASSERT_TRUE(a.Open(dir.path));
    ASSERT_TRUE(b.Open(dir.path));
    a.Close();
    // b still holds it for the process: a lock asked for anew, as another process asks, is refused.
    const int fd = ::open(dir.Sub(PreferenceStore::kLockFileName).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a held lock fail at once; without it this call would wait for b in the same
    // thread and hang the test.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    b.Close();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the last store's close lets it go";
    ::close(fd);
}

TEST(PreferenceStoreLock, ALockFileThatIsNoPlainFileOfOursIsNeverFollowed) {
    struct Case {
        const char* name;
        // Puts something other than a regular file at the lock's path before the store opens. An
        // ASSERT in one of these lambdas leaves that lambda, not the whole test.
        std::function<void(const std::string& lock, const std::string& elsewhere)> plant;
    };
    const Case cases[] = {
        {"a link to another file",
         [](const std::string& lock, const std::string& elsewhere) { fs::create_symlink(elsewhere, lock); }},
        {"a dangling link",
         [](const std::string& lock, const std::string& elsewhere) {
             fs::create_symlink(elsewhere + ".none", lock);
         }},
        {"a pipe",
         [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& lock, const std::string&) { fs::create_directory(lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, other;
        const std::string elsewhere = other.Sub("victim");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the store is opened.
        std::ofstream(elsewhere) << "keep me";
        const std::string lock = dir.Sub(PreferenceStore::kLockFileName);
        c.plant(lock, elsewhere);
        LogCapture cap;
        PreferenceStore store;
        EXPECT_FALSE(store.Open(dir.path));
        EXPECT_EQ(store.LastOpenProblem(), PreferenceStore::OpenProblem::FolderNotWritable);
        EXPECT_TRUE(cap.ContainsError(lock));
        EXPECT_EQ(ReadBytes(elsewhere), "keep me");
        // Opening a dangling link with O_CREAT would create the file it names, so its absence
        // shows that the link was not followed.
        EXPECT_FALSE(fs::exists(elsewhere + ".none"));
        EXPECT_FALSE(fs::exists(dir.Sub(PreferenceStore::kFileName))) << "no store is made beside it";
    }
}

TEST(PreferenceStoreLock, AStoreFileThatIsALinkIsNeverWrittenThrough) {
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to another store");
        TempDir dir, other;
        {
            PreferenceStore elsewhere;
            ASSERT_TRUE(elsewhere.Open(other.path));
            elsewhere.SetInt("lvlGA", 9);
            ASSERT_TRUE(elsewhere.Save());
        }
        // The dangling case names a file that does not exist in the other folder; the other case
        // names the real store saved there with lvlGA at 9.
        const std::string target = other.Sub(dangling ? "none.sqlite" : PreferenceStore::kFileName);
        const std::string before = ReadBytes(target);
        fs::create_symlink(target, dir.Sub(PreferenceStore::kFileName));
        LogCapture cap;
        PreferenceStore store;
        EXPECT_FALSE(store.Open(dir.path));
        EXPECT_TRUE(cap.ContainsError(dir.Sub(PreferenceStore::kFileName)));
        store.SetInt("lvlGA", 1);
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(ReadBytes(target), before);
        // Existence must be as it was before: the real store is still there, and the missing
        // target is still missing.
        EXPECT_EQ(fs::exists(target), !dangling) << "nothing is made where the link points";
    }
}

TEST(PreferenceStoreLock, AStoreAnotherProgramIsWritingIsNotOpenedAndRunsOnDefaults) {
    TempDir dir;
    const std::string path = dir.Sub(PreferenceStore::kFileName);
    {
        PreferenceStore s;
        ASSERT_TRUE(s.Open(dir.path));
        s.SetInt("lvlGA", 42);
        ASSERT_TRUE(s.Save());
    }
    // A write transaction left open: readers still read the file, a writer would wait.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    // IMMEDIATE takes the write lock right away. A plain BEGIN would take no lock until the first
    // statement, and the store would find the file free.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture cap;
        PreferenceStore store;
        EXPECT_FALSE(store.Open(dir.path));
        EXPECT_FALSE(store.IsOpen()) << "not opened, so no save can wait on the lock";
        EXPECT_EQ(store.LastOpenProblem(), PreferenceStore::OpenProblem::StoreUnusable);
        EXPECT_TRUE(cap.ContainsError("locked by another process"));
        EXPECT_TRUE(cap.ContainsError(path));
        EXPECT_EQ(store.GetInt("lvlGA", -1), -1) << "defaults";
        store.SetInt("lvlGA", 7);
        EXPECT_FALSE(store.Save());
        // A locked store is not treated as a damaged one, so it stays where it is for the other
        // program.
        EXPECT_TRUE(store.MovedAsidePath().empty());
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    PreferenceStore again;
    // With the lock released the same file opens normally, and 42 shows that neither the refused
    // open nor the 7 set on it changed anything.
    ASSERT_TRUE(again.Open(dir.path));
    EXPECT_EQ(again.GetInt("lvlGA", -1), 42);
}

// A store with `key` = `value` saved, and the write-ahead log of one more save (`key` = `next`)
// left beside it, as a killed run leaves it. Returns the log's bytes.
std::string StoreWithLog(const std::string& dir, const char* key, int value, int next) {
    {
        PreferenceStore s;
        EXPECT_TRUE(s.Open(dir));
        s.SetInt(key, value);
        EXPECT_TRUE(s.Save());
    }
    const std::string path = (fs::path(dir) / PreferenceStore::kFileName).string();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The last connection to close normally folds the log into the database and deletes it. This
    // setting stops that, so the update stays in the "-wal" file alone.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string sql =
        "UPDATE preferences SET value = " + std::to_string(next) + " WHERE key = '" + key + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return ReadBytes(path + "-wal");
}

TEST(PreferenceStoreLog, OnlyTheStoresOwnWriteAheadLogIsTakenIn) {
    struct Case {
        const char* name;
        bool foreign;
    };
    for (const Case c : {Case{"its own log", false}, Case{"another store's log", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir, other;
        const std::string path = dir.Sub(PreferenceStore::kFileName);
        // The database file now holds 5 and the log beside it 6, so the value read back tells
        // whether the log was used.
        StoreWithLog(dir.path, "lvlV20", 5, 6);
        if (c.foreign) {
            const std::string log = StoreWithLog(other.path, "lvlV20", 99, 100);
            // Swaps in a log written for a different database with the same key. Were it applied,
            // the store could read 100 from the other folder.
            fs::remove(path + "-wal");
            std::ofstream(path + "-wal", std::ios::binary) << log;
        }
        // Taken before Open, which may change or move both files, so that the copies set aside can
        // be compared byte for byte.
        const std::string fileBytes = ReadBytes(path), logBytes = ReadBytes(path + "-wal");
        ASSERT_FALSE(logBytes.empty());

        LogCapture cap;
        PreferenceStore store;
        EXPECT_TRUE(store.Open(dir.path));
        if (!c.foreign) {
            EXPECT_EQ(store.GetInt("lvlV20", -1), 6) << "the killed run's last save is kept";
            EXPECT_TRUE(store.MovedAsidePath().empty());
            EXPECT_EQ(cap.Count(LogLevel::Error), 0);
            continue;
        }
        const std::string aside = store.MovedAsidePath();
        ASSERT_FALSE(aside.empty());
        EXPECT_TRUE(cap.ContainsError("belongs to another database"));
        EXPECT_TRUE(cap.ContainsError(aside));
        // Not 100 from the foreign log, and not 5 from the file moved aside either: the store
        // starts empty, and the save below shows that it is usable.
        EXPECT_EQ(store.GetInt("lvlV20", -1), -1) << "nothing of the other database is played";
        EXPECT_EQ(ReadBytes(aside), fileBytes) << "moved aside untouched";
        EXPECT_EQ(ReadBytes(aside + "-wal"), logBytes) << "with the log beside it";
        store.SetInt("lvlV20", 1);
        EXPECT_TRUE(store.Save());
    }
}

TEST(PreferenceStoreReadOnly, AStoreThatCanOnlyBeReadKeepsItsProgressAndSavesNothing) {
    TempDir dir;
    const std::string path = dir.Sub(PreferenceStore::kFileName);
    {
        PreferenceStore s;
        ASSERT_TRUE(s.Open(dir.path));
        s.SetInt("lvlV20", 12);
        s.SetFloat("money", 340);
        ASSERT_TRUE(s.Save());
    }
    // Permission bits do not stop root; the immutable attribute does, where the disk has it.
    std::function<void()> undo;
    // Each branch makes the file unwritable in its own way and leaves the matching reversal in
    // undo.
    if (::geteuid() == 0) {
        if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "root, and the file system cannot make the file read-only";
        undo = [path] { (void)std::system(("chattr -i '" + path + "'").c_str()); };
    } else {
        // Replaces the whole permission set, so the owner keeps read access and nobody has write
        // access.
        fs::permissions(path, fs::perms::owner_read);
        undo = [path] { fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write); };
    }
    const std::string before = ReadBytes(path);
    {
        LogCapture cap;
        PreferenceStore store;
        // Open returns false here although the rows were read. Unlike the locked store, which
        // reports the same problem but gives defaults, this one still answers with the saved
        // values.
        EXPECT_FALSE(store.Open(dir.path));
        EXPECT_EQ(store.LastOpenProblem(), PreferenceStore::OpenProblem::StoreUnusable);
        EXPECT_TRUE(cap.ContainsError("can only be read"));
        EXPECT_EQ(store.GetInt("lvlV20", -1), 12) << "the progress read is kept";
        EXPECT_EQ(store.GetFloat("money", -1), 340);
        store.SetInt("lvlV20", 13);
        EXPECT_FALSE(store.Save());
    }
    // Has to run before the temporary folder is cleaned up, since an immutable file cannot be
    // deleted. The checks above are EXPECTs, which carry on after a failure; an ASSERT would
    // return without reaching this.
    undo();
    EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace engine
