// What a player running the program from a terminal sees: warnings and errors, and the game's
// info lines (its debug chatter, rich-text markup and all) only with --verbose, there without the
// markup. The log file keeps every line exactly as the game wrote it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/game/RunSupport.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

TEST(TerminalRun, InfoLinesReachTheTerminalOnlyWhenVerboseAndWithoutMarkup) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-terminal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string exact = "[info] <color=#21FF16><b>Check AD Ready:: </b></color>load_msg:True";
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "plain");
        const fs::path log = dir / (verbose ? "v.log" : "p.log");
        const fs::path err = dir / (verbose ? "v.err" : "p.err");
        // The bot wins level 1: the win screen checks its advertisements, with markup.
        const std::string cmd = std::string(STILLCUT_BINARY) +
                                " --headless --scene 1 --autoplay-stay --seed 1 --frames 700 --data-dir " +
                                (dir / "data").string() + " --log " + log.string() + (verbose ? " --verbose" : "") +
                                " >/dev/null 2>" + err.string();
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string terminal = ReadFile(err);
        EXPECT_NE(ReadFile(log).find(exact), std::string::npos) << "the log file keeps the exact text";
        EXPECT_EQ(terminal.find("<color"), std::string::npos) << terminal;
        EXPECT_EQ(terminal.find("[info] Check AD Ready:: load_msg:True") != std::string::npos, verbose) << terminal;
        if (!verbose) {
            EXPECT_EQ(terminal.find("[info]"), std::string::npos) << terminal;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game::testing
