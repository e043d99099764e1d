// Writes where someone else may have been first: a private scratch folder nobody could make ready,
// new files that refuse whatever was planted at their name, and names from a foreign file that
// stay inside the folder the player gave.

#include "engine/app/PrivateFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so the callers compare against text that is
// not empty.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Uses lstat, so a link is judged itself and not its target. A failed call gives 0, which matches
// neither of the modes expected below.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(PrivateFiles, APrivateFolderIsNewAndOnlyThisUsers) {
    test::TempDir tmp;
    std::string error;
    // The same parent and prefix are used twice, and the second call must yield another folder
    // instead of reusing the first.
    const std::string a = MakePrivateFolder(tmp.path, "stillcut-replay-", error);
    const std::string b = MakePrivateFolder(tmp.path, "stillcut-replay-", error);
    ASSERT_FALSE(a.empty()) << error;
    ASSERT_FALSE(b.empty()) << error;
    EXPECT_NE(a, b);
    // is_directory follows links, so the second test is needed to rule out a link to a folder.
    EXPECT_TRUE(fs::is_directory(a) && !fs::is_symlink(a));
    EXPECT_EQ(Mode(a), 0700u);
    // rfind with position 0 can match only at the very start, so this checks the prefix.
    EXPECT_EQ(fs::path(a).filename().string().rfind("stillcut-replay-", 0), 0u);
    // An empty result means failure. The missing parent is not created on the way.
    EXPECT_TRUE(MakePrivateFolder(tmp.Sub("missing"), "x-", error).empty());
    EXPECT_NE(error.find("cannot make a private folder"), std::string::npos) << error;
}

TEST(PrivateFiles, ANewFileRefusesWhateverWasPlantedAtItsName) {
    test::TempDir tmp;
    const fs::path victim = tmp.Sub("victim.txt");
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, tmp.Sub("to-victim"));
    // The target does not exist, so a check that follows links would find the name free, and a
    // plain open for writing would create the file at the target.
    fs::create_symlink(tmp.Sub("not-yet"), tmp.Sub("dangling"));
    std::ofstream(tmp.Sub("there")) << "old";
    struct Case {
        const char* name;
        bool written;
        const char* error;
    };
    const Case cases[] = {
        {"fresh", true, ""},
        {"to-victim", false, "something is already there"},
        {"dangling", false, "something is already there"},
        {"there", false, "something is already there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(WriteNewFile(tmp.Sub(c.name), "new bytes", error), c.written);
        // An empty expected text is found at position 0 of any string, so for the written case
        // this line checks nothing.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (c.written) {
            EXPECT_EQ(Read(tmp.Sub(c.name)), "new bytes");
            EXPECT_EQ(Mode(tmp.Sub(c.name)), 0600u);
        }
    }
    // Looks at the old files after all cases, since a refusal reported only after truncating or
    // writing would still have done the damage.
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(fs::exists(tmp.Sub("not-yet"))) << "a dangling link made nothing at its target";
    EXPECT_EQ(Read(tmp.Sub("there")), "old");
}

TEST(PrivateFiles, NamesFromAForeignFileStayInsideTheGivenFolder) {
    test::TempDir tmp;
    const fs::path inside = tmp.Sub("dumps");
    const fs::path outside = tmp.Sub("outside");
    fs::create_directories(inside / "sub");
    fs::create_directories(outside);
    std::ofstream(outside / "victim.json") << "precious";
    fs::create_symlink(outside / "victim.json", inside / "link.json");
    // Here the last part of the path is an ordinary file and the folder before it is the link, so
    // checking the final name alone would not be enough.
    fs::create_symlink(outside, inside / "linkdir");
    // Opening a FIFO for writing blocks while nobody reads it, so the case must be refused without
    // such an open.
    ASSERT_EQ(::mkfifo((inside / "fifo").c_str(), 0600), 0);
    // Unlike WriteNewFile, WriteInside may replace a regular file. The old text has 17 bytes and
    // the new one 3, so a write that did not truncate would leave a tail and fail the comparison.
    std::ofstream(inside / "again.json") << "a longer old dump";
    struct Case {
        std::string name;
        bool written;
        const char* error;
    };
    // A "." part is accepted, while ".." is refused. "sub/../../outside/victim.json" begins in a
    // real subfolder, goes back to dumps and from there up to outside. An absolute path is refused
    // as such.
    const Case cases[] = {
        {"a.json", true, ""},
        {"sub/b.json", true, ""},
        {"./sub/./c.json", true, ""},
        {"again.json", true, ""},
        {"../outside/victim.json", false, "climbs out with \"..\""},
        {"sub/../../outside/victim.json", false, "climbs out with \"..\""},
        {(outside / "victim.json").string(), false, "is an absolute path"},
        {"link.json", false, "it is a symbolic link"},
        {"linkdir/victim.json", false, "its folder \"linkdir\": it is a symbolic link"},
        {"fifo", false, "not a regular file"},
        {"nowhere/d.json", false, "its folder \"nowhere\""},
        {"", false, "is no file name"},
        {"sub/", false, "names a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(WriteInside(inside.string(), c.name, "{}\n", error), c.written) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (c.written) {
            EXPECT_EQ(Read(inside / c.name), "{}\n");
        }
    }
    EXPECT_EQ(Read(outside / "victim.json"), "precious");
    // The victim must still be the only entry, which also catches a stray file created beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace engine
