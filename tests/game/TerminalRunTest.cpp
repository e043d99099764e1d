// What a player running the program from a terminal sees: warnings and errors, and the game's
// info lines (its debug chatter, rich-text markup and all) only with --verbose, there without the
// markup. The log file keeps every line exactly as the game wrote it, and so does a stderr that
// a tool reads through a pipe or a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/game/RunSupport.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

// Runs stillcut with stderr on a pseudo-terminal (stdout to /dev/null); what the terminal showed.
std::string OnATerminal(const std::vector<std::string>& args, int* exitCode) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ExecStillcut(args);
    }
    std::string shown;
    if (pid < 0) return shown;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) shown.append(buffer, static_cast<size_t>(n));
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return shown;
}

TEST(TerminalRun, InfoLinesReachTheTerminalOnlyWhenVerboseAndWithoutMarkup) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-terminal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string exact = "[info] <color=#21FF16><b>Check AD Ready:: </b></color>load_msg:True";
    struct Case {
        const char* name;
        bool verbose;
        bool piped;  // stderr a file, as a tool reading the run has it
    };
    const Case cases[] = {{"terminal", false, false}, {"terminal, --verbose", true, false}, {"piped", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string(c.verbose ? "v" : "p") + (c.piped ? "f" : "t");
        const fs::path log = dir / (tag + ".log");
        // The bot wins level 1: the win screen checks its advertisements, with markup.
        std::vector<std::string> args = {"--headless", "--scene", "1", "--autoplay-stay", "--seed", "1", "--frames",
                                         "700", "--data-dir", (dir / tag).string(), "--log", log.string()};
        if (c.verbose) args.push_back("--verbose");
        int code = -1;
        std::string terminal;
        if (c.piped) {
            std::string cmd = STILLCUT_BINARY;
            for (const std::string& a : args) cmd += " " + a;
            const int status = std::system((cmd + " >/dev/null 2>" + (dir / "err.txt").string()).c_str());
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            terminal = ReadFile(dir / "err.txt");
        } else {
            terminal = OnATerminal(args, &code);
        }
        ASSERT_EQ(code, 0) << terminal;
        EXPECT_NE(ReadFile(log).find(exact), std::string::npos) << "the log file keeps the exact text";
        EXPECT_EQ(terminal.find(exact) != std::string::npos, c.piped) << terminal;
        EXPECT_EQ(terminal.find("[info] Check AD Ready:: load_msg:True") != std::string::npos, c.verbose) << terminal;
        EXPECT_EQ(terminal.find("[info]") != std::string::npos, c.verbose || c.piped) << terminal;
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
