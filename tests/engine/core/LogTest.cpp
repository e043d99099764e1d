// The log's two readers: the file (and tests' captures) get every line exactly as written; the
// terminal shows warnings and errors, the info lines only when verbose and without markup. A log
// file that stops taking lines is said once on the terminal, not lost in silence.

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct VerboseReset {
    ~VerboseReset() {
        Log::SetVerbose(false);
        Log::CloseFile();
    }
};

TEST(Log, MarkupIsStrippedOnlyForKnownTags) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"<color=#21FF16><b>Check AD Ready:: </b></color>home:True", "Check AD Ready:: home:True"},
        {"<i>a</i> <size=30>b</size>", "a b"},
        {"a < b and c > d", "a < b and c > d"},
        {"<unknown>kept</unknown>", "<unknown>kept</unknown>"},
        {"cut <b", "cut <b"},
        {"随机解锁到的皮肤：3", "随机解锁到的皮肤：3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::StripMarkup(c.text), c.shown) << c.text;
}

TEST(Log, TheTerminalShowsInfoOnlyWhenVerboseAndTheFileKeepsEveryLineAsWritten) {
    test::TempDir tmp;
    VerboseReset reset;
    const std::string file = tmp.Sub("log.txt");
    const std::string markup = "<color=#21FF16><b>OPEN PlaqueAD:: </b></color>win";
    struct Case {
        bool verbose;
        LogLevel level;
        bool onTerminal;
    };
    const Case cases[] = {
        {false, LogLevel::Info, false},  {true, LogLevel::Info, true},     {false, LogLevel::Warning, true},
        {false, LogLevel::Error, true}, {true, LogLevel::Warning, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.verbose) + " " + std::to_string(static_cast<int>(c.level)));
        std::filesystem::remove(file);
        ASSERT_TRUE(Log::OpenFile(file));
        Log::SetVerbose(c.verbose);
        LogCapture capture;
        ::testing::internal::CaptureStderr();
        Log::Write(c.level, markup);
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        Log::CloseFile();
        EXPECT_EQ(terminal.find("OPEN PlaqueAD:: win") != std::string::npos, c.onTerminal) << terminal;
        EXPECT_EQ(terminal.find("<color"), std::string::npos) << terminal;
        EXPECT_NE(Read(file).find(markup), std::string::npos) << "the file keeps the exact text";
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].text, markup);
    }
}

TEST(Log, AFileThatTakesNothingIsSaidOnceOnTheTerminal) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    VerboseReset reset;
    ASSERT_TRUE(Log::OpenFile("/dev/full"));
    EXPECT_FALSE(Log::FileFailed());
    ::testing::internal::CaptureStderr();
    Log::Warning("first");
    Log::Warning("second");
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Log::FileFailed());
    const std::string said = "cannot write the log file /dev/full";
    const size_t at = terminal.find(said);
    ASSERT_NE(at, std::string::npos) << terminal;
    EXPECT_EQ(at, terminal.rfind(said)) << "said once: " << terminal;
    EXPECT_NE(terminal.find("[warning] second"), std::string::npos) << "the terminal still has the lines";
    // A file opened afterwards starts clean.
    test::TempDir tmp;
    ASSERT_TRUE(Log::OpenFile(tmp.Sub("ok.txt")));
    Log::Warning("third");
    EXPECT_FALSE(Log::FileFailed());
    EXPECT_NE(Read(tmp.Sub("ok.txt")).find("[warning] third"), std::string::npos);
}

}  // namespace
}  // namespace engine
