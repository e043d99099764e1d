/*
 * Exercises a typed key-value store that holds its entries in memory and puts them into an SQLite
 * file when Save is called. Many tests write through one store in a temporary folder, let it go
 * out of scope and read through a second one, so the values checked have been through the disk.
 * Others put damaged or foreign content at the database path before Open, or capture the log to
 * check that a problem names the path or key concerned. Each store belongs to its test, but the
 * key types declared in the last test go through static calls and belong to no single store.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string ReadFile(const std::string& path) { return test::ReadBytes(path); }

// Binary mode and truncation matter to the damaged-page case, which writes a patched copy over the
// file it has just read.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL straight on a database file, the way a damaged or foreign file would come to be.
void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs the semicolon-separated statements in turn. On failure it leaves a message
    // that the caller has to release; sqlite3_free accepts null, so success needs no branch of its
    // own.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A read gives the caller's default, or 0 from GetInt without one, and must not create the key:
// HasKey is still false after two reads of "lvlGA".
TEST(PreferenceStore, AbsentKeysAndOtherTypesReadAsTheDefault) {
    TempDir dir;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    EXPECT_EQ(store.GetInt("lvlGA", 1), 1);
    EXPECT_EQ(store.GetInt("lvlGA"), 0);
    EXPECT_EQ(store.GetFloat("money", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("name", "none"), "none");
    EXPECT_FALSE(store.HasKey("lvlGA"));

    // A key keeps one type: readers of another type see it as absent (but for ints read as floats).
    store.SetInt("count", 3);
    store.SetFloat("ratio", 0.5f);
    // Digits stored as text stay text. GetInt must give its default of -1 here, not parse the
    // value to 7, just as it must not truncate the 0.5 above to 0.
    store.SetString("label", "7");
    EXPECT_EQ(store.GetFloat("count", -1.0f), 3.0f) << "a whole number is a number to a float reader";
    EXPECT_EQ(store.GetString("count", "d"), "d");
    EXPECT_EQ(store.GetInt("ratio", -1), -1);
    EXPECT_EQ(store.GetInt("label", -1), -1);
    EXPECT_TRUE(store.HasKey("count"));

    // Writing another type replaces the type.
    store.SetString("count", "three");
    EXPECT_EQ(store.GetInt("count", -1), -1);
    EXPECT_EQ(store.GetString("count"), "three");
}

// Each value is picked because a careless conversion on the way to the database and back would
// change it: the ends of the int range, a fraction with no exact binary form, a subnormal, an
// infinity, and text that looks like a number.
TEST(PreferenceStore, TypedValuesSurviveSaveAndReopen) {
    TempDir dir;
    const std::string longText(10000, 'x');
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir.path));
        store.SetInt("zero", 0);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("negativeZero", -0.0f);
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("infinite", std::numeric_limits<float>::infinity());
        store.SetFloat("whole", 3.0f);  // must stay a float, not turn into an int
        store.SetString("empty", "");
        store.SetString("number", "42");  // must stay text
        store.SetString("long", longText);
        store.SetInt("retyped", 5);
        // The second write replaces the first before either is saved, so one entry of the later
        // type must remain. That makes thirteen Set calls for the 12 keys counted after the
        // reopen.
        store.SetString("retyped", "now text");
        // Reads see writes at once, before any save.
        EXPECT_EQ(store.GetInt("max"), INT_MAX);
        EXPECT_TRUE(store.HasUnsavedChanges());
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    // A default that differs from the stored value tells a saved 0 from a missing key.
    EXPECT_EQ(store.GetInt("zero", -1), 0);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
    // -0.0f equals 0.0f under ==, so only the sign bit shows that the sign survived. The default
    // of 1.0f has that bit clear, so a lost key fails here too.
    EXPECT_TRUE(std::signbit(store.GetFloat("negativeZero", 1.0f)));
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.GetFloat("infinite"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.GetFloat("whole", -1.0f), 3.0f);
    EXPECT_EQ(store.GetInt("whole", -1), -1);
    // An empty string is a value, not an absence: the key exists and the default "d" must not be
    // used.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "d"), "");
    EXPECT_EQ(store.GetString("number"), "42");
    EXPECT_EQ(store.GetInt("number", -1), -1);
    EXPECT_EQ(store.GetString("long"), longText);
    EXPECT_EQ(store.GetString("retyped"), "now text");
    EXPECT_EQ(store.Size(), 12u);
}

TEST(PreferenceStore, SnapshotIsSortedAndTyped) {
    PreferenceStore store;  // never opened: works in memory
    store.SetString("b", "two");
    store.SetInt("c", 3);
    store.SetFloat("a", 1.5f);
    // The keys went in as b, c, a and must come out as a, b, c. std::get throws when the variant
    // holds another type, so each read below also checks the stored type.
    auto entries = store.Snapshot();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(std::get<float>(entries[0].value), 1.5f);
    EXPECT_EQ(entries[1].key, "b");
    EXPECT_EQ(std::get<std::string>(entries[1].value), "two");
    EXPECT_EQ(entries[2].key, "c");
    EXPECT_EQ(std::get<int>(entries[2].value), 3);
}

// Three stores in turn open the same folder. The first saves one deletion and drops another, the
// second clears everything and refills it, and the third sees what is left.
TEST(PreferenceStore, DeletionsReachTheDiskOnlyWhenSaved) {
    TempDir dir;
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir.path));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        ASSERT_TRUE(store.Save());
        store.DeleteKey("a");
        EXPECT_FALSE(store.HasKey("a"));
        ASSERT_TRUE(store.Save());
        store.DeleteKey("b");  // not saved: comes back after a reopen
    }
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir.path));
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        EXPECT_EQ(store.GetInt("c"), 3);
        // The clearing and the new writes go out in one save. Key b is both removed and set again,
        // so it must end as 20, while c must not come back from the old rows.
        store.DeleteAll();
        store.SetInt("d", 4);
        store.SetInt("b", 20);
        EXPECT_EQ(store.Size(), 2u);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    EXPECT_EQ(store.Size(), 2u);
    EXPECT_EQ(store.GetInt("b"), 20);
    EXPECT_EQ(store.GetInt("d"), 4);
    EXPECT_FALSE(store.HasKey("c"));
}

// A forked child saves twice, changes more without saving, reports through a pipe and waits to be
// killed. SIGKILL cannot be caught, so no destructor or exit handler gets to write the late
// changes. The reopened store must match the second save: level 2, money 10 and no name.
TEST(PreferenceStore, HardKillLosesOnlyWhatWasNotSaved) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetQuiet(true);
        PreferenceStore store;
        // The byte starts as 'f' for failure and becomes 'k' only when the open and both saves
        // worked.
        char state = 'f';
        if (store.Open(dir.path)) {
            store.SetInt("level", 1);
            store.SetString("name", "first");
            store.SetFloat("money", 10.0f);
            bool saved = store.Save();
            store.SetInt("level", 2);
            store.DeleteKey("name");
            saved = saved && store.Save();
            store.SetInt("level", 3);  // from here on nothing is saved
            store.SetFloat("money", 99.0f);
            store.SetInt("unsaved", 4);
            if (saved) state = 'k';
        }
        // Sent after the last unsaved change, so the parent cannot kill the child before those
        // changes were made. The child leaves by _exit, which skips destructors; otherwise its
        // copy of TempDir would remove the folder the parent still needs.
        if (write(ready[1], &state, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    // With the parent's copy of the write end closed, a child that dies early makes read return 0
    // instead of leaving the parent blocked.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    // Reaping the child before the store is opened makes sure that no other process still holds
    // the database.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Checked only after the kill, so a child that failed to save does not outlive the test in its
    // pause.
    ASSERT_EQ(state, 'k') << "the child could not open or save its store";

    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_EQ(store.GetFloat("money"), 10.0f);
    EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST(PreferenceStore, MissingDataFolderIsCreated) {
    TempDir dir;
    // None of the three levels exists yet, so Open has to create the whole chain and not just the
    // last folder.
    const std::string nested = dir.Sub("a/b/c");
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(nested));
        EXPECT_EQ(store.DatabasePath(), (fs::path(nested) / PreferenceStore::kFileName).string());
        store.SetInt("x", 1);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_TRUE(fs::is_regular_file(fs::path(nested) / PreferenceStore::kFileName));
    PreferenceStore store;
    ASSERT_TRUE(store.Open(nested));
    EXPECT_EQ(store.GetInt("x"), 1);
}

TEST(PreferenceStore, UnusableFolderKeepsTheStoreInMemory) {
    TempDir dir;
    const std::string blocker = dir.Sub("file");
    // A regular file stands where a parent folder would have to be, so the path cannot be created
    // whatever rights the test runs with.
    WriteFile(blocker, "not a folder");
    LogCapture cap;
    PreferenceStore store;
    EXPECT_FALSE(store.Open(blocker + "/data"));
    EXPECT_TRUE(cap.ContainsError(blocker + "/data"));
    store.SetInt("x", 5);
    EXPECT_EQ(store.GetInt("x"), 5);
    // A failed Open leaves reads and writes working in memory, but Save must report that nothing
    // reached the disk.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(cap.ContainsError("not saved"));
    EXPECT_EQ(ReadFile(blocker), "not a folder");
}

// Each way a database file can be unusable: it is moved aside untouched and the game starts
// with defaults on a fresh database.
TEST(PreferenceStore, DamagedDatabaseIsMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        // Gets the path where the store will look for its database, in a folder that is still
        // empty. The lambdas below capture nothing, so they convert to this plain function
        // pointer.
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& path) { WriteFile(path, "these bytes were never an SQLite database\n"); }},
        {"header only",
         [](const std::string& path) {
             std::string bytes = "SQLite format 3";
             // SQLite's 16-byte file signature ends in a NUL, added here by hand because the
             // literal's own terminator is not copied. What follows is no valid header.
             bytes.push_back('\0');
             bytes += std::string(200, '\xff');
             WriteFile(path, bytes);
         }},
        {"damaged page",
         [](const std::string& path) {
             {
                 // A real database is made through the store itself. The inner scope ends before
                 // the bytes are read, so the store is gone when the file is patched.
                 PreferenceStore store;
                 ASSERT_TRUE(store.Open(fs::path(path).parent_path().string()));
                 for (int i = 0; i < 400; ++i)
                     store.SetString("key" + std::to_string(i), std::string(60, 'v'));
                 ASSERT_TRUE(store.Save());
             }
             std::string bytes = ReadFile(path);
             // 400 values of 60 characters come to 24000 bytes, well above the 12288 asked for, so
             // the overwritten range lies inside the file.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Bytes 4096 to 8191 are overwritten. The first 4096, with the file header, stay
             // intact, so the start of the file still looks like a database.
             for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = '\x5a';
             WriteFile(path, bytes);
         }},
        {"foreign table",
         [](const std::string& path) {
             // This is a healthy SQLite file, but its table has three columns where the store's
             // own has two.
             RawSql(path, "CREATE TABLE preferences (a, b, c); INSERT INTO preferences VALUES (1, 2, 3);");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Sub(PreferenceStore::kFileName);
        c.make(path);
        // Read before Open, as the reference for the check that moving the file did not alter it.
        const std::string original = ReadFile(path);

        LogCapture cap;
        PreferenceStore store;
        EXPECT_TRUE(store.Open(dir.path));
        const std::string aside = store.MovedAsidePath();
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(aside, path);
        EXPECT_EQ(ReadFile(aside), original);
        EXPECT_TRUE(cap.ContainsError(path));
        EXPECT_TRUE(cap.ContainsError(aside));
        EXPECT_EQ(store.Size(), 0u);
        // "key0" was a row of the damaged-page case; nothing is salvaged from the old file, so it
        // reads as absent.
        EXPECT_EQ(store.GetInt("key0", -1), -1);

        // The fresh database works, and the damaged one stays as it was.
        store.SetInt("after", 1);
        ASSERT_TRUE(store.Save());
        store.Close();
        PreferenceStore again;
        ASSERT_TRUE(again.Open(dir.path));
        EXPECT_EQ(again.GetInt("after"), 1);
        // The replacement is a sound database, so opening it again must move nothing aside.
        EXPECT_TRUE(again.MovedAsidePath().empty());
        EXPECT_EQ(ReadFile(aside), original);
    }
}

TEST(PreferenceStore, RowsOfWrongTypeAreSkippedWithAnError) {
    TempDir dir;
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir.path));
        store.SetInt("good", 7);
        ASSERT_TRUE(store.Save());
    }
    // 9000000000 is above INT_MAX, 2147483647, and neither a blob nor NULL matches one of the
    // three value types. Rows like these cost only themselves: the file stays in place and "good"
    // is still read.
    RawSql(dir.Sub(PreferenceStore::kFileName),
           "INSERT INTO preferences VALUES ('huge', 9000000000), ('blob', x'0102'), ('nothing', NULL)");
    LogCapture cap;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.GetInt("good"), 7);
    EXPECT_FALSE(store.HasKey("huge"));
    EXPECT_FALSE(store.HasKey("blob"));
    EXPECT_TRUE(cap.ContainsError("\"huge\""));
    EXPECT_TRUE(cap.ContainsError("\"blob\""));
    EXPECT_TRUE(cap.ContainsError("\"nothing\""));
}

TEST(PreferenceStore, KeysAndTextAreStoredVerbatim) {
    // These keys would break SQL built by pasting text together, or a lookup by pattern. The
    // explicit length of 8 is 4 for "with", 1 for the NUL and 3 for "nul"; without it the string
    // would end at the NUL. The empty string is a key like the others.
    const std::string awkward[] = {
        "it's",        "say \"hi\"", "'); DROP TABLE preferences; --", "100%_like",        "皮肤选择",
        "emoji 🎮 key", "",           std::string("with\0nul", 8),      "line\nbreak\ttab",
    };
    TempDir dir;
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir.path));
        int i = 0;
        // Each value contains its key and its position, such as "it's|0", so two keys that got
        // mixed up would show.
        for (const std::string& key : awkward) store.SetString(key, key + "|" + std::to_string(i++));
        store.SetString("value", "设置选中的皮肤：'\"; --");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    EXPECT_EQ(store.Size(), std::size(awkward) + 1);
    int i = 0;
    for (const std::string& key : awkward) EXPECT_EQ(store.GetString(key), key + "|" + std::to_string(i++));
    EXPECT_EQ(store.GetString("value"), "设置选中的皮肤：'\"; --");
    EXPECT_FALSE(store.HasKey("with"));  // the NUL does not cut the key short
}

// A refused write leaves the earlier value of 1 in place and names the key in the log.
TEST(PreferenceStore, NanIsRefused) {
    LogCapture cap;
    PreferenceStore store;
    store.SetFloat("money", 1.0f);
    store.SetFloat("money", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.GetFloat("money"), 1.0f);
    EXPECT_TRUE(cap.ContainsError("\"money\""));
}

TEST(PreferenceStore, OpenReplacesWhatWasInMemory) {
    TempDir dir;
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir.path));
        store.SetInt("disk", 1);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store;
    store.SetInt("memory", 2);
    ASSERT_TRUE(store.Open(dir.path));
    // Open does not merge: an entry set beforehand is dropped, and the loaded state counts as
    // saved.
    EXPECT_FALSE(store.HasKey("memory"));
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("disk"), 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// SetFromText chooses the stored type from the key's declaration, or from the look of the text
// when there is none, and returns its choice.
TEST(PreferenceStore, TextIsStoredWithTheDeclaredTypeOfItsKey) {
    TempDir dir;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path));
    using T = PreferenceStore::ValueType;
    PreferenceStore::DeclareKeyType("test.coins", T::Float);
    PreferenceStore::DeclareKeyType("test.level", T::Int);
    PreferenceStore::DeclareKeyType("test.name", T::Text);
    struct Case {
        const char* key;
        const char* text;
        T written;
    };
    // Text that does not fit a declared type is kept as Text. Without a declaration a whole number
    // becomes Int and a fraction Float, so "42" gives Int and "4.5" gives Float. "1e999" is beyond
    // the range of a double and falls through to Text, as does empty text.
    const Case cases[] = {
        {"test.coins", "500", T::Float},  // the case a player types
        {"test.coins", "4.5", T::Float},
        {"test.coins", "lots", T::Text},  // not a number: kept as written, reads as the default
        {"test.level", "12", T::Int},
        {"test.level", "1.5", T::Text},  // an int key is never silently truncated
        {"test.name", "42", T::Text},
        {"test.undeclared", "42", T::Int},
        {"test.undeclared", "4.5", T::Float},
        {"test.undeclared", "1e999", T::Text},
        {"test.undeclared", "", T::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        EXPECT_EQ(store.SetFromText(c.key, c.text), c.written);
    }
    // The loop left "lots" under this key and "1.5" under "test.level", both as text, so each is
    // written again before its typed read.
    store.SetFromText("test.coins", "500");
    EXPECT_EQ(store.GetFloat("test.coins"), 500.0f);
    store.SetFromText("test.level", "12");
    EXPECT_EQ(store.GetInt("test.level"), 12);
    EXPECT_EQ(PreferenceStore::DeclaredKeyType("test.coins"), T::Float);
    // The values written under this key did not declare it: a type chosen from the text applies to
    // that value only.
    EXPECT_FALSE(PreferenceStore::DeclaredKeyType("test.undeclared"));
}

}  // namespace
}  // namespace engine
