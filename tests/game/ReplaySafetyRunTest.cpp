// A recording is a file that may come from someone else, and the win screen's "回放" writes into
// the shared temporary folder: on the real program, nothing planted there and nothing a recording
// names can make the game write outside the folders the player gave, a replay leaves the data
// folder's analytics alone, a killed run's recording ends, and the level's replay is the level.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/RunSupport.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

using Outcome = RunOutcome;

// Every test here works inside the scratch folder of the base class, through P and dir, so that
// folder's clean-up also removes what a test leaves there.
class ReplaySafetyRun : public ScratchFolderTest {
public:
    // Each call writes the same err.txt, but the text is read into the Outcome before this
    // returns, so a later run cannot change an earlier result.
    Outcome Run(const std::string& args, const std::string& prefix = "") const {
        return RunStillcutCapturing(args, P("err.txt"), prefix);
    }
    // A short recorded run of the game scene, as lines.
    std::vector<std::string> ShortRecording(const std::string& name) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the program opens the script.
        std::ofstream(P(name + ".script")) << R"({"frame": 3, "joystick": [0.2, 0.9]})" "\n"
                                           << R"({"frame": 15, "joystick": null})" "\n"
                                           << R"({"frame": 20, "quit": true})" "\n";
        // This is EXPECT and not ASSERT because ASSERT can only be used in functions that return
        // void. A failed run therefore still returns its lines, and callers check how many there
        // are before using the first or the last. The data folder left at name + "-data" is read
        // again by the analytics test.
        EXPECT_EQ(RunStillcut("--headless --scene 1 --script " + P(name + ".script") + " --record " + P(name) +
                              " --data-dir " + P(name + "-data")),
                  0);
        return Lines(ReadFile(P(name)));
    }
};

// The win screen's replay asked for at frame `click` of a bot's win of level 1; the log.
std::string WinThenReplay(const ReplaySafetyRun& t, const std::string& tag, int click, const std::string& prefix,
                          Outcome* outcome) {
    // The quit comes five frames after the click, so a click at 600 quits at 605.
    std::ofstream(t.P(tag + ".jsonl")) << R"({"frame": )" << click << R"(, "click": "Canvas/WinPanel/Replay"})" "\n"
                                       << R"({"frame": )" << click + 5 << R"(, "quit": true})" "\n";
    *outcome = t.Run("--headless --scene 1 --autoplay-stay --seed 1 --script " + t.P(tag + ".jsonl") + " --record " +
                         t.P(tag + "-rec.jsonl") + " --log " + t.P(tag + ".log") + " --data-dir " + t.P(tag + "-data"),
                     prefix);
    // A log that was never written reads as an empty string here, so callers check the exit code
    // first and print the program's stderr.
    return ReadFile(t.P(tag + ".log"));
}

TEST_F(ReplaySafetyRun, ALinkPlantedInTheTemporaryFolderIsNeverFollowed) {
    // Another user knows the name the replay's scratch folder once had (the process id and the
    // frame of the click) and plants a link there to a folder of the player's.
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "victim");
    // The prefix runs in the same shell that then becomes the program through exec, so $$ is
    // already the program's process id. RunStillcutCapturing puts it inside single quotes and adds
    // " exec" after it, so it must hold no single quote and must end with a semicolon. The two
    // links cover the click's frame, 600, and the quit's, 605.
    const std::string plant = "TMPDIR=" + P("tmp") + "; export TMPDIR; echo $$ > " + P("pid") + "; ln -s " +
                              P("victim") + " " + P("tmp") + "/stillcut-replay-$$-600; ln -s " + P("victim") + " " +
                              P("tmp") + "/stillcut-replay-$$-605;";
    Outcome r;
    const std::string log = WinThenReplay(*this, "plant", 600, plant, &r);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(log.find("回放: done; back where the level stopped"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_empty(dir / "victim")) << "nothing was written through the planted link";
    // The planted links are where they were, and the scratch folder is gone.
    std::string pid = ReadFile(P("pid"));
    // Drops the newline that echo adds: for "1234\n" the last other character is at 3 and the
    // erase starts at 4. On an empty file the search gives npos, npos + 1 wraps to 0 and the text
    // stays empty, which the next line reports.
    pid.erase(pid.find_last_not_of("\n") + 1);
    ASSERT_FALSE(pid.empty());
    for (const char* frame : {"600", "605"}) {
        const fs::path link = dir / "tmp" / ("stillcut-replay-" + pid + "-" + frame);
        // symlink_status looks at the link itself, where status would follow it and report the
        // victim folder.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link;
        // With an error code, read_symlink returns an empty path for a missing link instead of
        // throwing, so the comparison fails with a normal message.
        std::error_code ec;
        EXPECT_EQ(fs::read_symlink(link, ec), dir / "victim");
    }
    // A scratch folder left behind would be a real directory, and so would fail this check.
    for (const auto& e : fs::directory_iterator(dir / "tmp")) EXPECT_TRUE(fs::is_symlink(e.symlink_status())) << e.path();
}

// Runs the same seeded win twice, differing only in how long the win screen waits before the
// click, and compares the frame spans the program logs.
TEST_F(ReplaySafetyRun, TheLevelsReplayEndsAtItsWinWhateverTimeWasSpentOnTheScreen) {
    std::vector<std::pair<long, long>> spans;
    for (int click : {600, 1500}) {
        SCOPED_TRACE(click);
        Outcome r;
        const std::string log = WinThenReplay(*this, "wait" + std::to_string(click), click, "", &r);
        ASSERT_EQ(r.code, 0) << r.err;
        // "回放: playing frames A to B"
        const std::string said = "回放: playing frames ";
        // The offset and said.size() both count bytes, so they add up correctly although the text
        // is not ASCII.
        const size_t at = log.find(said);
        ASSERT_NE(at, std::string::npos) << log;
        long first = 0, last = 0;
        // A result of 2 means both numbers were read; with fewer, the span would hold the zeros
        // set above.
        ASSERT_EQ(std::sscanf(log.c_str() + at + said.size(), "%ld to %ld", &first, &last), 2) << log;
        spans.emplace_back(first, last);
        EXPECT_LT(spans.back().first, spans.back().second);
        // The bound stays 600 for the click at 1500 too, as the span must not grow with the wait.
        EXPECT_LT(spans.back().second, 600) << "ends where the win screen settled, before the click";
        // Different first and last positions mean the line is logged at least twice, once for the
        // win and once more for its replay. If it were absent, both would be npos and the check
        // would fail.
        EXPECT_NE(log.find("Channel SDK: level finished L_1"), log.rfind("Channel SDK: level finished L_1"))
            << "the replay still shows the win: " << log;
    }
    // Both entries exist here, since a failed ASSERT in the loop leaves the test.
    EXPECT_EQ(spans[0], spans[1]) << "waiting on the win screen adds nothing to the replay";
}

// The two runs use separate data folders, so the replay has to reach the same dump from the
// recording and not from files the first run saved.
TEST_F(ReplaySafetyRun, ARunEndingOnTheWinScreenReplaysByteForByte) {
    ASSERT_EQ(RunStillcut("--headless --scene 1 --autoplay-stay --seed 1 --frames 620 --record " + P("rec.jsonl") +
                          " --dump " + P("recorded.json") + " --data-dir " + P("data1")),
              0);
    const auto recorded = nlohmann::json::parse(ReadFile(P("recorded.json")));
    const nlohmann::json* button = FindEntity(recorded["scenes"][0]["entities"], "Canvas/WinPanel/Replay");
    ASSERT_NE(button, nullptr);
    // Guards the comparison below: without it, two equal dumps of a run that never reached the win
    // screen would pass.
    ASSERT_EQ((*button)["scale"][0], 1.0) << "the run ends with the replay offered";
    ASSERT_EQ(RunStillcut("--headless --replay " + P("rec.jsonl") + " --dump " + P("replayed.json") + " --data-dir " +
                          P("data2")),
              0);
    EXPECT_EQ(ReadFile(P("replayed.json")), ReadFile(P("recorded.json")));
}

// Replays one recording twice on the same data folder, first without --dump-dir and then with it,
// so one file covers both the ignored and the refused dump lines.
TEST_F(ReplaySafetyRun, ARecordingsDumpLinesWriteOnlyInsideTheGivenFolderAndAnalyticsAreLeftAlone) {
    std::vector<std::string> lines = ShortRecording("rec.jsonl");
    ASSERT_GT(lines.size(), 2u);
    fs::create_directories(dir / "dumps");
    fs::create_directories(dir / "outside");
    std::ofstream(P("outside/victim.json")) << "precious";
    // The name link.json has no ".." and is not absolute, so only a look at the file itself can
    // tell that it leads outside.
    fs::create_symlink(P("outside/victim.json"), P("dumps/link.json"));
    const std::vector<std::string> names = {"inside.json", "../outside/escape.json", P("outside/abs.json"), "link.json"};
    // Takes off the closing quit line, so that the dump lines go before it and it can be put back
    // last. Their frame, 10, comes before the quit at frame 20.
    std::vector<std::string> dumped(lines.begin(), lines.end() - 1);
    for (const std::string& n : names) dumped.push_back(nlohmann::json{{"frame", 10}, {"dump", n}}.dump());
    dumped.push_back(lines.back());
    std::ofstream(P("dumped.jsonl")) << Join(dumped);
    // The data folder of a player who has played: its analytics must not change.
    const std::string analytics = P("rec.jsonl-data/analytics.jsonl");
    const std::string before = ReadFile(analytics);
    // An empty file here would make the final "unchanged" comparison prove nothing.
    ASSERT_FALSE(before.empty());

    const Outcome ignored = Run("--headless --replay " + P("dumped.jsonl") + " --data-dir " + P("rec.jsonl-data"));
    EXPECT_EQ(ignored.code, 0) << ignored.err;
    const std::string warning = "holds 4 dump line(s); they are ignored (give --dump-dir DIR";
    EXPECT_NE(ignored.err.find(warning), std::string::npos) << ignored.err;
    // Equal first and last positions mean one occurrence; the check before it rules out both being
    // npos.
    EXPECT_EQ(ignored.err.find(warning), ignored.err.rfind(warning)) << "said once";
    EXPECT_FALSE(fs::exists(P("dumps/inside.json")));

    const Outcome inside =
        Run("--headless --replay " + P("dumped.jsonl") + " --dump-dir " + P("dumps") + " --data-dir " + P("rec.jsonl-data"));
    // Three of the four names are refused, which makes the exit code 2, yet the good one is still
    // written.
    EXPECT_EQ(inside.code, 2) << inside.err;
    const auto written = nlohmann::json::parse(ReadFile(P("dumps/inside.json")), nullptr, false);
    EXPECT_EQ(written.value("frame", -1), 10) << "the good name is written inside the folder";
    for (const char* error : {"dump \"../outside/escape.json\" climbs out", "is an absolute path",
                              "dump \"link.json\" cannot be written: it is a symbolic link"})
        EXPECT_NE(inside.err.find(error), std::string::npos) << error << "\n" << inside.err;
    // A write through link.json would have replaced this text.
    EXPECT_EQ(ReadFile(P("outside/victim.json")), "precious");
    EXPECT_FALSE(fs::exists(P("outside/escape.json")));
    EXPECT_FALSE(fs::exists(P("outside/abs.json")));
    EXPECT_EQ(ReadFile(analytics), before) << "replays add no progression events";
}

TEST_F(ReplaySafetyRun, EachBadInputOfAReplayOrALogIsItsExitCodeAndOneClearLine) {
    const std::vector<std::string> good = ShortRecording("rec.jsonl");
    ASSERT_GT(good.size(), 2u);
    // Rewrites the header, which is the recording's first line, with another money value and
    // returns the new file's path. It is called while the table below is built, so the files exist
    // before the first case runs.
    auto withMoney = [&](const char* money) {
        auto h = nlohmann::json::parse(good[0]);
        h["recording"]["prefs"]["money"] = nlohmann::json::parse(money);
        std::vector<std::string> l = good;
        l[0] = h.dump();
        std::ofstream(P(std::string("money-") + money + ".jsonl")) << Join(l);
        return P(std::string("money-") + money + ".jsonl");
    };
    std::vector<std::string> killed(good.begin(), good.end() - 1);  // the recorded run was killed
    std::ofstream(P("killed.jsonl")) << Join(killed);
    const long lastFrame = nlohmann::json::parse(killed.back())["frame"].get<long>();
    std::vector<std::string> climbing = good;
    // Inserting before the last element keeps the quit line at the end.
    climbing.insert(climbing.end() - 1, R"({"frame": 5, "dump": "../up.json"})");
    std::ofstream(P("climbing.jsonl")) << Join(climbing);
    fs::create_directories(dir / "dumps");
    const std::string line = std::to_string(climbing.size() - 1);

    struct Case {
        const char* name;
        std::string args;
        int code;
        std::string message;
    };
    // A float reaches about 3.4e38, so 3e38 is accepted while -1e39 and 1e300 are not. On Linux,
    // every write to /dev/full fails as if the disk were full.
    const Case cases[] = {
        {"a log that takes nothing", "--headless --scene 1 --frames 3 --log /dev/full", 2,
         "cannot write the log file /dev/full"},
        {"header money beyond a float", "--headless --replay " + withMoney("1e300"), 2,
         "line 1: the recording's preference \"money\" is 1e+300, out of the range of the float"},
        {"header money below a float", "--headless --replay " + withMoney("-1e39"), 2,
         "line 1: the recording's preference \"money\" is -1e+39, out of the range"},
        {"header money a float holds", "--headless --replay " + withMoney("3e38") + " --dump " + P("rich.json"), 0, ""},
        {"--dump-dir without a replay", "--headless --dump-dir " + P("dumps"), 2, "--dump-dir goes with --replay"},
        {"--dump-dir that is no folder", "--headless --replay " + P("rec.jsonl") + " --dump-dir " + P("rec.jsonl"), 2,
         "--dump-dir " + P("rec.jsonl") + " is not a folder"},
        {"a dump line climbing out", "--headless --replay " + P("climbing.jsonl") + " --dump-dir " + P("dumps"), 2,
         "line " + line + ": dump \"../up.json\" climbs out"},
        {"a killed run's recording", "--headless --replay " + P("killed.jsonl") + " --dump " + P("killed.json"), 0,
         "without its quit line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Run(c.args + " --data-dir " + P("data"));
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // An empty message means that no text is expected. It is found at position 0 from the
        // front but at the end from the back, so the "once" check would fail wrongly on any stderr
        // that is not empty.
        if (!c.message.empty()) {
            EXPECT_EQ(r.err.find(c.message), r.err.rfind(c.message)) << "said once: " << r.err;
        }
        // These words appear in the reports of UndefinedBehaviorSanitizer, so a build with it also
        // fails here on an out-of-range conversion.
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    }
    // This is where "../up.json" leads from the dumps folder.
    EXPECT_FALSE(fs::exists(P("up.json")));
    // The killed run's replay ended after the last frame it holds.
    const auto killedDump = nlohmann::json::parse(ReadFile(P("killed.json")), nullptr, false);
    EXPECT_EQ(killedDump.value("frame", -1L), lastFrame + 1);
    const auto rich = nlohmann::json::parse(ReadFile(P("rich.json")), nullptr, false);
    // The bound is a little under 3e38, because the nearest float is not exactly that value.
    EXPECT_GT(rich["prefs"].value("money", 0.0), 2.9e38) << "a float's largest values still play as recorded";
}

}  // namespace
}  // namespace game::testing
