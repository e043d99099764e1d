// The log's readers: the file (and tests' captures) get every line exactly as written, and so does
// a stderr that is a pipe; a terminal shows warnings and errors, the info lines only when verbose
// and without markup. A log file that stops taking lines is said once on stderr, not lost in
// silence.

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
        Log::SetTerminal(::isatty(STDERR_FILENO) == 1);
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
    // stderr read as a terminal, or as a pipe (a tool reading the run: every line as written).
    struct Case {
        bool terminal;
        bool verbose;
        LogLevel level;
        const char* shown;  // what stderr gets, or nullptr
    };
    const char* stripped = "OPEN PlaqueAD:: win";
    const Case cases[] = {
        {true, false, LogLevel::Info, nullptr},         {true, true, LogLevel::Info, stripped},
        {true, false, LogLevel::Warning, stripped},     {true, false, LogLevel::Error, stripped},
        {true, true, LogLevel::Warning, stripped},      {false, false, LogLevel::Info, markup.c_str()},
        {false, false, LogLevel::Warning, markup.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.terminal) + std::to_string(c.verbose) + " " + std::to_string(static_cast<int>(c.level)));
        std::filesystem::remove(file);
        ASSERT_TRUE(Log::OpenFile(file));
        Log::SetVerbose(c.verbose);
        Log::SetTerminal(c.terminal);
        LogCapture capture;
        ::testing::internal::CaptureStderr();
        Log::Write(c.level, markup);
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        Log::CloseFile();
        if (c.shown) {
            EXPECT_NE(terminal.find(std::string("] ") + c.shown + "\n"), std::string::npos) << terminal;
        } else {
            EXPECT_EQ(terminal, "");
        }
        EXPECT_NE(Read(file).find(markup), std::string::npos) << "the file keeps the exact text";
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].text, markup);
    }
}

TEST(Log, AFileThatTakesNothingIsSaidOnceOnTheTerminal) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    VerboseReset reset;
    Log::SetTerminal(true);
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
