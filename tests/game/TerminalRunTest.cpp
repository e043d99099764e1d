// What a player running the program from a terminal sees: warnings and errors, and the game's
// info lines (its debug chatter, rich-text markup and all) only with --verbose, there without the
// markup. The log file keeps every line exactly as the game wrote it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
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

// The README's headless example: the sample script it names plays, moves the player, and its
// recording replays to the same world.
TEST(TerminalRun, TheReadmesSampleScriptPlaysAndReplaysToTheSameWorld) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-sample-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string sample = std::string(STILLCUT_ASSETS_DIR) + "/../docs/sample-run.jsonl";
    const std::string data = " --data-dir " + (dir / "try").string();
    ASSERT_EQ(RunStillcut("--headless --scene 1 --script " + sample + " --record " + (dir / "run.jsonl").string() +
                          " --dump " + (dir / "end.json").string() + data),
              0);
    ASSERT_EQ(RunStillcut("--headless --replay " + (dir / "run.jsonl").string() + " --dump " +
                          (dir / "again.json").string() + data),
              0);
    const std::string end = ReadFile(dir / "end.json");
    EXPECT_EQ(ReadFile(dir / "again.json"), end);
    const auto d = nlohmann::json::parse(end, nullptr, false);
    ASSERT_TRUE(d.is_object());
    const nlohmann::json* player = FindEntity(d["scenes"][0]["entities"], "Player");
    ASSERT_NE(player, nullptr);
    EXPECT_GT(std::abs((*player)["position"][2].get<double>()), 3.0) << "the sample's drags moved the player";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game::testing
