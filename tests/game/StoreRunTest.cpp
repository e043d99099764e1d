// The real program on a data folder it cannot save to as it is: held by another copy, a planted
// lock, a store another program is writing, another database's log, a store it can only read, a
// counter at the top of the int range. Each gives its exit code and one clear line.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;

// Starts the real binary as a child process on a folder this process has prepared, then judges the
// run by its exit code, its stderr and the JSON world dump it leaves. The fixture gives each test
// a fresh temporary directory, and MakeStore fills a data folder with known values. Obstacles such
// as an open store or a write lock must stay alive in this process while the child runs, so they
// are released only afterwards.
class StoreRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/stillcut-storerun-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// A store in `data` holding level index 11 (template 12) and 340 coins.
void MakeStore(const fs::path& data) {
    engine::Log::SetQuiet(true);
    PreferenceStore s;
    ASSERT_TRUE(s.Open(data.string()));
    // The level tells later whether this value was read: 11 plays "Level12", while the cases
    // expecting "Level1" ran without it.
    s.SetInt("lvlV20", 11);
    s.SetFloat("money", 340);
    ASSERT_TRUE(s.Save());
    engine::Log::SetQuiet(false);
}

TEST_F(StoreRun, AFolderOrStoreThatCannotTakeTheRunsSavesGivesItsExitCodeAndOneClearLine) {
    struct Case {
        const char* name;
        // Prepares `data`; returns what holds the condition until the run is over.
        std::function<std::shared_ptr<void>(const fs::path& dir, const fs::path& data)> make;
        int exitCode;
        // Searched for as a substring of the whole stderr text.
        const char* line;
        // The level template the run plays, or empty when it does not start.
        const char* level;
    };
    const Case cases[] = {
        {"another copy holds the folder",
         [](const fs::path&, const fs::path& data) -> std::shared_ptr<void> {
             MakeStore(data);
             // This process holds it as a running copy would.
             auto held = std::make_shared<PreferenceStore>();
             // EXPECT, because ASSERT returns nothing and cannot be used in a lambda that returns
             // a value.
             EXPECT_TRUE(held->Open(data.string()));
             return held;
         },
         2, "another copy of the game", ""},
        {"the lock is a link someone planted",
         [](const fs::path& d, const fs::path& data) -> std::shared_ptr<void> {
             fs::create_directories(data);
             std::ofstream(d / "victim") << "keep";
             // The link leads out of the data folder, so a run that wrote through it would change
             // "keep", which is checked after the run.
             fs::create_symlink(d / "victim", data / PreferenceStore::kLockFileName);
             return nullptr;
         },
         2, "cannot write in the data folder", ""},
        {"another program is writing the store",
         [](const fs::path&, const fs::path& data) -> std::shared_ptr<void> {
             MakeStore(data);
             sqlite3* writer = nullptr;
             EXPECT_EQ(sqlite3_open((data / PreferenceStore::kFileName).c_str(), &writer), SQLITE_OK);
             // IMMEDIATE takes the write lock at once; a plain BEGIN would lock nothing until its
             // first statement.
             EXPECT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
             // Closing the connection rolls back the open transaction, so the lock lasts exactly
             // as long as the returned pointer.
             return std::shared_ptr<void>(writer, [](void* db) { sqlite3_close(static_cast<sqlite3*>(db)); });
         },
         0, "locked by another process", "Level1"},
        {"another database's log lies beside the store",
         [](const fs::path& d, const fs::path& data) -> std::shared_ptr<void> {
             MakeStore(data);
             const fs::path other = d / "other";
             MakeStore(other);
             sqlite3* db = nullptr;
             EXPECT_EQ(sqlite3_open((other / PreferenceStore::kFileName).c_str(), &db), SQLITE_OK);
             // Closing the last connection normally folds the log into the database and deletes
             // it. This keeps the file for the copy below, and must be set before the close.
             sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             EXPECT_EQ(sqlite3_exec(db, "UPDATE preferences SET value = 99 WHERE key = 'lvlV20'", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             fs::copy_file(other / "preferences.sqlite-wal", data / "preferences.sqlite-wal",
                           fs::copy_options::overwrite_existing);
             return nullptr;
         },
         0, "belongs to another database", "Level1"},
        {"the store can only be read",
         [](const fs::path&, const fs::path& data) -> std::shared_ptr<void> {
             MakeStore(data);
             const std::string path = (data / PreferenceStore::kFileName).string();
             // Root ignores permission bits, so it needs the immutable attribute instead.
             if (::geteuid() != 0) {
                 fs::permissions(path, fs::perms::owner_read);
                 return nullptr;
             }
             if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) return nullptr;
             // The int only makes the pointer non-null, which tells the loop that the attribute
             // was set. The deleter clears it again, as even root cannot delete an immutable file.
             return std::shared_ptr<void>(new int, [path](void* p) {
                 (void)std::system(("chattr -i '" + path + "'").c_str());
                 delete static_cast<int*>(p);
             });
         },
         0, "can only be read", "Level12"},
        {"the level number at the top of the int range",
         [](const fs::path&, const fs::path& data) -> std::shared_ptr<void> {
             MakeStore(data);
             PreferenceStore s;
             EXPECT_TRUE(s.Open(data.string()));
             // The largest 32-bit int: adding one would overflow. lvlV20 stays 11, so the run
             // should still play "Level12".
             s.SetInt("lvlGA", 2147483647);
             EXPECT_TRUE(s.Save());
             return nullptr;
         },
         0, "saved lvlGA 2147483647 is outside 1..", "Level12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference points into the array, so the subtraction gives the case's index: 0 for
        // the first, 5 for the last. Separate folders keep one case's obstacle from the next.
        const fs::path caseDir = dir / std::to_string(&c - cases), data = caseDir / "data";
        fs::create_directories(caseDir);
        // Must live past the run below; it is released at the end of the iteration, also on
        // continue.
        const std::shared_ptr<void> hold = c.make(caseDir, data);
        if (std::string(c.name) == "the store can only be read" && ::geteuid() == 0 && !hold) {
            GTEST_LOG_(INFO) << "skipped: root, and the file system cannot make the file read-only";
            continue;
        }
        const fs::path script = caseDir / "s.jsonl", dump = caseDir / "d.json", err = caseDir / "err.txt";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before the run. Frame 3 lies within the 5 frames played.
        std::ofstream(script) << "{\"frame\": 3, \"dump\": \"" << dump.string() << "\"}\n";
        const std::string cmd = std::string(STILLCUT_BINARY) +
                                " --headless --scene 1 --frames 5 --data-dir " + data.string() +
                                " --script " + script.string() + " >/dev/null 2>" + err.string();
        // A program killed by a signal still counts as a normal exit of the shell, with a code
        // above 128, so the exit code check catches it.
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string log = testing::ReadFile(err);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        if (std::string(c.level).empty()) {
            EXPECT_FALSE(fs::exists(dump)) << "no frame was played";
            EXPECT_NE(log.find("not starting"), std::string::npos) << log;
            // Only the planted link case has a victim; in the other one both sides are empty.
            EXPECT_EQ(testing::ReadFile(caseDir / "victim"), fs::exists(caseDir / "victim") ? "keep" : "");
            continue;
        }
        ASSERT_TRUE(fs::exists(dump)) << log;
        const auto d = nlohmann::json::parse(testing::ReadFile(dump));
        const auto* gm = testing::FindEntity(d["scenes"][0]["entities"], "GameManager");
        ASSERT_TRUE(gm);
        EXPECT_EQ((*gm)["components"][0]["fields"]["currentLvl"], c.level);
    }
}

TEST_F(StoreRun, AReplayPlaysWhileAnotherCopyHoldsTheFolderAndSavesNothing) {
    const fs::path data = dir / "data", recording = dir / "run.jsonl";
    // Recorded before the folder is held, since a normal run would then exit with 2.
    ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 5 --data-dir " + data.string() +
                                   " --pref money=340 --record " + recording.string()),
              0);
    MakeStore(data);
    PreferenceStore held;
    ASSERT_TRUE(held.Open(data.string()));
    const std::string before = testing::ReadFile(data / PreferenceStore::kFileName);
    EXPECT_EQ(
        testing::RunStillcut("--headless --data-dir " + data.string() + " --replay " + recording.string()),
        0);
    // Shows that the folder really was held, so the replay's 0 does not come from a missing lock.
    EXPECT_EQ(testing::RunStillcut("--headless --scene 1 --frames 5 --data-dir " + data.string()), 2)
        << "a copy that would save does not start";
    // Compares the file's bytes after both the replay and the refused run.
    EXPECT_EQ(testing::ReadFile(data / PreferenceStore::kFileName), before);
}

}  // namespace
}  // namespace game
