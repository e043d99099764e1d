// The one reader of files: whatever a path leads to, the caller gets the bytes of a regular file
// within its kind's limit or the cause, at once (a FIFO or a device never holds it up).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/BoundedFile.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr FileKind kSmall{"test file", 16};

class BoundedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        std::ofstream(dir.Sub("text"), std::ios::binary) << "hello, file";
        std::ofstream(dir.Sub("exact"), std::ios::binary) << std::string(16, 'x');
        std::ofstream(dir.Sub("over"), std::ios::binary) << std::string(17, 'x');
        std::ofstream(dir.Sub("empty"), std::ios::binary);
        fs::create_directory(dir.Sub("folder"));
        ASSERT_EQ(::mkfifo(dir.Sub("fifo").c_str(), 0600), 0);
        fs::create_symlink(dir.Sub("text"), dir.Sub("link-to-text"));
        fs::create_symlink("/dev/zero", dir.Sub("link-to-zero"));
        fs::create_symlink(dir.Sub("fifo"), dir.Sub("link-to-fifo"));
        fs::create_directory_symlink(dir.path, dir.Sub("linked-folder"));
    }
    test::TempDir dir;
};

TEST_F(BoundedFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
    struct Case {
        const char* name;
        std::string path;
        Links links;
        const char* content;  // nullptr: refused
        const char* cause;
    };
    const Case cases[] = {
        {"a regular file", dir.Sub("text"), Links::Follow, "hello, file", ""},
        {"an empty file", dir.Sub("empty"), Links::Follow, "", ""},
        {"exactly the limit", dir.Sub("exact"), Links::Follow, "xxxxxxxxxxxxxxxx", ""},
        {"one byte over the limit", dir.Sub("over"), Links::Follow, nullptr, "larger than the 16 bytes a test file may hold"},
        {"no file", dir.Sub("missing"), Links::Follow, nullptr, "not found"},
        {"a folder", dir.Sub("folder"), Links::Follow, nullptr, "not a regular file (a folder)"},
        {"a FIFO without a writer", dir.Sub("fifo"), Links::Follow, nullptr, "not a regular file (a FIFO)"},
        {"an endless device", "/dev/zero", Links::Follow, nullptr, "not a regular file (a character device)"},
        {"a link followed", dir.Sub("link-to-text"), Links::Follow, "hello, file", ""},
        {"a link refused", dir.Sub("link-to-text"), Links::Refuse, nullptr, "a symbolic link, which is not followed here"},
        {"a link to a device", dir.Sub("link-to-zero"), Links::Follow, nullptr, "(a character device)"},
        {"a link to a FIFO", dir.Sub("link-to-fifo"), Links::Follow, nullptr, "(a FIFO)"},
        // Only the last part of the path is the file's own; the folders on the way are the caller's.
        {"a file through a linked folder", dir.Sub("linked-folder") + "/text", Links::Refuse, "hello, file", ""},
        // Says it holds 0 bytes and then gives more than the limit: what is read counts.
        {"a file whose size is not known ahead", "/proc/self/status", Links::Follow, nullptr,
         "larger than the 16 bytes"},
        {"an empty name", "", Links::Follow, nullptr, "no file named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "left over";
        const std::string cause = ReadBoundedFile(c.path, kSmall, out, c.links);
        if (c.content) {
            EXPECT_EQ(cause, "");
            EXPECT_EQ(out, c.content);
        } else {
            EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
            EXPECT_EQ(out, "") << "nothing of a refused file is handed on";
        }
    }
}

TEST_F(BoundedFileTest, AnOpenedFileStreamsFromTheStartAndARefusedOneGivesNoDescriptor) {
    int fd = -1;
    ASSERT_EQ(OpenBoundedFile(dir.Sub("text"), kSmall, fd), "");
    ASSERT_GE(fd, 0);
    char buffer[32] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 11) << "reads block again, like any file's";
    EXPECT_EQ(std::string(buffer), "hello, file");
    ::close(fd);

    for (const std::string& path : {dir.Sub("fifo"), dir.Sub("over"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        fd = 123;
        EXPECT_NE(OpenBoundedFile(path, kSmall, fd), "");
        EXPECT_EQ(fd, -1);
    }
}

TEST_F(BoundedFileTest, EachKindsLimitIsNamedInItsRefusal) {
    // A sparse file takes no room on disk, whatever size it says it is.
    const std::string big = dir.Sub("big");
    std::ofstream(big, std::ios::binary);
    fs::resize_file(big, kRecordingFile.maxBytes + 1);
    struct Case {
        FileKind kind;
        const char* cause;
    };
    const Case cases[] = {
        {kScriptFile, "larger than the 64 MiB a script may hold"},
        {kRecordingFile, "larger than the 256 MiB a recording may hold"},
        {kSettingsFile, "larger than the 1 MiB a settings file may hold"},
        {kDocumentFile, "larger than the 16 MiB a document may hold"},
        {kMediaFile, "larger than the 64 MiB a media file may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        std::string out;
        EXPECT_EQ(ReadBoundedFile(big, c.kind, out), c.cause);
    }
}

}  // namespace
}  // namespace engine
