// Recordings on the real program: a run written with --record plays again with --replay to the
// very same world, leaves the saved progress alone, warns when made on other content, and a
// damaged recording is refused before the first frame.

#include <gtest/gtest.h>
#include <unistd.h>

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

class ReplayRun : public ScratchFolderTest {};

// A run as a window makes it: frame lengths that change, a thumb dragged on the canvas, an arrow
// key held. Every line here reaches the engine's input the way the window's events do.
std::string WindowStyleScript() {
    std::ostringstream s;
    const double lengths[] = {1.0 / 60, 1.0 / 45, 0.05, 1.0 / 30, 0.02};
    // Every tenth frame from 0 to 110 sets a new length, cycling through the five: frame 40 gets
    // 0.02 and frame 50 starts over with 1/60. The stream prints six significant digits, so the
    // run is really given 0.0166667.
    for (int f = 0; f < 120; f += 10) s << R"({"frame": )" << f << R"(, "dt": )" << lengths[(f / 10) % 5] << "}\n";
    s << R"({"frame": 5, "pointer": "down", "at": [360, 400]})" << "\n";
    // Twenty-five moves, three frames apart, from frame 6 to 78. x saws between 333 and 387 while
    // y climbs by 4 each time: i = 8 is frame 30 at (342, 432). Lines are grouped by kind of input
    // and not sorted, so frame 5 comes after frame 110 in the text.
    for (int i = 0, f = 6; f < 80; ++i, f += 3)
        s << R"({"frame": )" << f << R"(, "pointer": "move", "at": [)" << 333 + (i % 7) * 9 << ", " << 400 + i * 4
          << "]}\n";
    s << R"({"frame": 80, "pointer": "up", "at": [380, 460]})" << "\n";
    // The list names the keys that are down from this frame on, so left stays held until the empty
    // list at frame 100 releases it.
    s << R"({"frame": 85, "held": ["left"]})" << "\n";
    s << R"({"frame": 100, "held": []})" << "\n";
    s << R"({"frame": 120, "quit": true})" << "\n";
    return s.str();
}

TEST_F(ReplayRun, AWindowStyleRunReplaysToTheSameWorld) {
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the program opens it.
    std::ofstream(P("run.jsonl")) << WindowStyleScript();
    ASSERT_EQ(RunStillcut("--headless --scene 1 --script " + P("run.jsonl") + " --record " + P("rec.jsonl") +
                          " --dump " + P("recorded.json") + " --data-dir " + P("data1")),
              0);
    // The replay gets neither the script nor --scene, and it has a data directory of its own, so
    // it can reach the same world only through the recording.
    ASSERT_EQ(RunStillcut("--headless --replay " + P("rec.jsonl") + " --dump " + P("replayed.json") +
                          " --data-dir " + P("data2")),
              0);
    const std::string recorded = ReadFile(P("recorded.json"));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded, ReadFile(P("replayed.json"))) << "the replay ends in the recorded world, byte for byte";
    const auto d = nlohmann::json::parse(recorded);
    EXPECT_EQ(d["frame"], 120);
    const nlohmann::json* player = FindEntity(d["scenes"][0]["entities"], "Player");
    ASSERT_NE(player, nullptr);
    // Two runs that ignored their input would give equal dumps as well. The comparison above means
    // something only if the drag and the held key really moved the player.
    EXPECT_GT(std::abs((*player)["position"][0].get<double>()), 0.5) << "the input moved the player";

    // The replay follows the recording, not the script it came from: one drag changed, and the
    // world ends elsewhere.
    std::vector<std::string> lines = Lines(ReadFile(P("rec.jsonl")));
    bool changed = false;
    for (std::string& l : lines) {
        auto j = nlohmann::json::parse(l);
        // Alters one move only, the first after frame 30; in the script that is frame 33 at (351,
        // 436), in the middle of the drag. j is a parsed copy, so the change counts only once it
        // is written back through l.
        if (!changed && j.contains("pointer") && j["pointer"] == "move" && j["frame"].get<int>() > 30) {
            j["at"] = {600.0, 900.0};
            l = j.dump();
            changed = true;
        }
    }
    // If no line matched, the file would be replayed unedited and the last comparison would fail
    // without saying why.
    ASSERT_TRUE(changed);
    std::ofstream(P("edited.jsonl")) << Join(lines);
    ASSERT_EQ(RunStillcut("--headless --replay " + P("edited.jsonl") + " --dump " + P("edited.json") +
                          " --data-dir " + P("data3")),
              0);
    EXPECT_NE(ReadFile(P("edited.json")), recorded);
}

TEST_F(ReplayRun, ReplayingAWinChangesNoSavedPreferenceAndOtherContentOnlyWarns) {
    // The bot wins the first level; its run is recorded, coins and progress saved as usual.
    ASSERT_EQ(RunStillcut("--headless --scene 1 --autoplay --seed 1 --frames 2700 --record " + P("win.jsonl") +
                          " --dump " + P("won.json") + " --data-dir " + P("player")),
              0);
    const auto won = nlohmann::json::parse(ReadFile(P("won.json")));
    ASSERT_EQ(won["prefs"]["lvlV20"], 1) << "the recorded run won level 1";

    // A player's store with progress of its own.
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 1 --pref money=77 --pref lvlV20=5 --data-dir " + P("store")), 0);
    const std::string storeFile = P("store") + "/preferences.sqlite";
    // The whole file is compared, which catches a change to any preference and not just to the two
    // set here.
    const std::string before = ReadFile(storeFile);
    ASSERT_FALSE(before.empty());

    // The header as written, and one that claims other content.
    std::vector<std::string> lines = Lines(ReadFile(P("win.jsonl")));
    auto header = nlohmann::json::parse(lines.at(0));
    // Checked before the overwrite, because assigning through operator[] would quietly add the
    // field if the header did not have it.
    ASSERT_TRUE(header["recording"]["content"].is_string());
    header["recording"]["content"] = "0123456789abcdef";
    lines[0] = header.dump();
    std::ofstream(P("other.jsonl")) << Join(lines);

    struct Case {
        const char* name;
        std::string recording;
        bool warns;
    };
    const Case cases[] = {{"this build's recording", P("win.jsonl"), false},
                          {"a recording of other content", P("other.jsonl"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own log and dump names. The log is appended to, so with a shared one
        // the text of one run would be searched again for the other.
        const std::string log = P(std::string("log-") + (c.warns ? "other" : "same") + ".txt");
        const std::string dump = P(std::string("replayed-") + (c.warns ? "other" : "same") + ".json");
        ASSERT_EQ(RunStillcut("--headless --replay " + c.recording + " --dump " + dump + " --log " + log +
                              " --data-dir " + P("store")),
                  0);
        // The dump includes the preferences. The store holds lvlV20 = 5 while the recorded run
        // ended with 1, so equal dumps also show that the player's own values do not leak into the
        // replay.
        EXPECT_EQ(ReadFile(dump), ReadFile(P("won.json"))) << "the replay plays the recorded win";
        EXPECT_EQ(ReadFile(storeFile), before) << "nothing the replay earned reaches the disk";
        const std::string text = ReadFile(log);
        const size_t warning = text.find("was made by another build");
        EXPECT_EQ(warning != std::string::npos, c.warns) << text;
        if (c.warns) {
            // The first and the last position agree only if the phrase occurs exactly once.
            EXPECT_EQ(warning, text.rfind("was made by another build")) << "said once: " << text;
            EXPECT_NE(text.find("0123456789abcdef"), std::string::npos) << text;
        }
    }
    // The store still reads as the player left it.
    std::ofstream(P("read.jsonl")) << R"({"frame": 0, "dump": ")" << P("after.json") << "\"}\n";
    // An ordinary run on the same data directory without --pref, so the values dumped at frame 0
    // come from what the store holds.
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 1 --script " + P("read.jsonl") + " --data-dir " + P("store")), 0);
    const auto after = nlohmann::json::parse(ReadFile(P("after.json")));
    EXPECT_EQ(after["prefs"]["money"], 77.0);
    EXPECT_EQ(after["prefs"]["lvlV20"], 5);
}

// Follows typed text through recording and replay. The field goes through ab3, ab3中, ab3 and ab3x.
// The third character takes three bytes in UTF-8, so a backspace that removed a single byte would
// leave two stray ones in front of the x.
TEST_F(ReplayRun, TypedTextIsRecordedAndTypedAgain) {
    // The exchange-code entry, reached as a player reaches it, typed into, one character taken back.
    std::ofstream(P("run.jsonl")) << R"({"frame": 5, "click": "Canvas/BeginPanel/BtnSet"})" << "\n"
                                  << R"({"frame": 20, "click": "Canvas/PanelSet/Box/BtnExchage"})" << "\n"
                                  << R"({"frame": 25, "click": "Canvas/ExchagePanel/Input"})" << "\n"
                                  << R"({"frame": 27, "text": "ab3"})" << "\n"
                                  << R"({"frame": 29, "text": "中"})" << "\n"
                                  << R"({"frame": 31, "key": "backspace"})" << "\n"
                                  << R"({"frame": 33, "text": "x"})" << "\n"
                                  << R"({"frame": 40, "quit": true})" << "\n";
    // A few levels in: the first levels' home panel keeps its settings button away.
    ASSERT_EQ(RunStillcut("--headless --scene 1 --pref lvlV20=3 --pref lvlGA=4 --script " + P("run.jsonl") +
                          " --record " + P("rec.jsonl") + " --dump " + P("recorded.json") + " --data-dir " +
                          P("data1")),
              0);
    const std::string recording = ReadFile(P("rec.jsonl"));
    EXPECT_NE(recording.find(R"("text":"ab3")"), std::string::npos) << recording;
    const std::string recorded = ReadFile(P("recorded.json"));
    const auto d = nlohmann::json::parse(recorded);
    const nlohmann::json* input = FindEntity(d["scenes"][0]["entities"], "Canvas/ExchagePanel/Input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(ComponentFields(*input, "InputField")["text"], "ab3x") << "typed, one character taken back, typed";

    // The recording run got lvlV20 and lvlGA through --pref and the replay does not. The recording
    // has to supply them, or the settings button would stay away and the clicks would find
    // nothing.
    ASSERT_EQ(RunStillcut("--headless --replay " + P("rec.jsonl") + " --dump " + P("replayed.json") +
                          " --data-dir " + P("data2")),
              0);
    EXPECT_EQ(ReadFile(P("replayed.json")), recorded);
}

TEST_F(ReplayRun, DamagedRecordingsAreBadInputNamingTheLine) {
    std::ofstream(P("run.jsonl")) << WindowStyleScript();
    // --frames 40 stops this run in the middle of the drag, well before the script's own quit at
    // frame 120.
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 40 --script " + P("run.jsonl") + " --record " +
                          P("rec.jsonl") + " --data-dir " + P("data")),
              0);
    const std::vector<std::string> good = Lines(ReadFile(P("rec.jsonl")));
    ASSERT_GT(good.size(), 4u);
    const std::string last = std::to_string(good.size());

    // Edits a copy, so good stays whole for the other cases. It removes one field inside the
    // header's recording object and keeps all later lines.
    auto headerWithout = [&](const char* field) {
        auto h = nlohmann::json::parse(good[0]);
        h["recording"].erase(field);
        std::vector<std::string> l = good;
        l[0] = h.dump();
        return Join(l);
    };
    std::vector<std::string> cut = good;
    // Half an object has no closing brace and cannot parse. The error must name the last line, so
    // the earlier lines have to be accepted first.
    cut.back() = cut.back().substr(0, cut.back().size() / 2);  // the file ends mid-line
    std::vector<std::string> secondHeader = good;
    secondHeader.insert(secondHeader.begin() + 2, good[0]);
    std::vector<std::string> zeroFrame = good;
    zeroFrame.insert(zeroFrame.begin() + 1, R"({"frame": 0, "dt": 0})");
    std::vector<std::string> badHeld = good;
    // left is a valid name, so the refusal must come from checking past the first entry of the
    // list.
    badHeld.insert(badHeld.begin() + 1, R"({"frame": 0, "held": ["left", "hyper"]})");
    std::vector<std::string> emptyText = good;
    emptyText.insert(emptyText.begin() + 1, R"({"frame": 0, "text": ""})");

    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"cut off mid-line", Join(cut), "line " + last + ": not JSON"},
        {"header without its seed", headerWithout("seed"), "line 1: the recording's \"seed\""},
        {"header without its content hash", headerWithout("content"), "line 1: the recording's \"content\""},
        {"a second header", Join(secondHeader), "line 3: \"recording\" is the header"},
        {"a frame of no length", Join(zeroFrame), "line 2: \"dt\" must be a frame length"},
        {"an unknown held key", Join(badHeld), "line 2: \"held\" holds an unknown key name"},
        {"nothing typed", Join(emptyText), "line 2: \"text\" must be typed text"},
        {"a plain script", ReadFile(P("run.jsonl")), "line 1: not a recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(P("bad.jsonl"), std::ios::trunc) << c.text;
        fs::remove(P("bad.log"));  // the log is appended to
        ASSERT_EQ(RunStillcut("--headless --replay " + P("bad.jsonl") + " --log " + P("bad.log") +
                              " --data-dir " + P("data")),
                  2);
        const std::string log = ReadFile(P("bad.log"));
        // The message must name the file as well as the line: path, one space, then the expected
        // words. Anything that follows them is not compared.
        EXPECT_NE(log.find(P("bad.jsonl") + " " + c.error), std::string::npos) << log;
    }

    // A recording is played with --replay, not as a script.
    ASSERT_EQ(RunStillcut("--headless --script " + P("rec.jsonl") + " --log " + P("script.log") + " --data-dir " + P("data")), 2);
    EXPECT_NE(ReadFile(P("script.log")).find("line 1: this is a recording; play it with --replay"), std::string::npos);

    // Whole lines but no end (the recording run was killed): it says so and plays what there is.
    std::vector<std::string> unfinished = good;
    // Drops the last line, the one that says quit. What remains is whole lines, and that separates
    // this case, played with a notice and exit code 0, from the cut file, which is refused with 2.
    // --frames 45 then ends the run a little past the 40 recorded frames.
    unfinished.pop_back();
    std::ofstream(P("unfinished.jsonl")) << Join(unfinished);
    ASSERT_EQ(RunStillcut("--headless --replay " + P("unfinished.jsonl") + " --frames 45 --log " + P("u.log") +
                          " --data-dir " + P("data")),
              0);
    EXPECT_NE(ReadFile(P("u.log")).find("without its quit line"), std::string::npos);
}

TEST_F(ReplayRun, TheWinScreensReplayPlaysTheLevelAgainAndPaysNothingTwice) {
    // The bot wins level 1 and lets go; the screen settles; then the plain claim, with or without
    // a replay watched before it.
    struct Case {
        const char* name;
        bool replay;
        bool recorded;
    };
    const Case cases[] = {{"claim only", false, true}, {"replay, then claim", true, true},
                          {"replay asked in a run that keeps no recording", true, false}};
    std::string claimedWithout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string(c.replay ? "r" : "n") + (c.recorded ? "k" : "x");
        std::ofstream script(P(tag + ".jsonl"));
        // Each dump holds what is read of it: the replay button, and the preferences every dump has.
        script << DumpLine(599, P(tag + "-before.json"), {"Canvas/WinPanel/Replay"});
        if (c.replay) script << R"({"frame": 600, "click": "Canvas/WinPanel/Replay"})" << "\n";
        script << DumpLine(601, P(tag + "-back.json"), {"GameManager"});
        script << R"({"frame": 650, "click": "Canvas/WinPanel/NoThanks"})" << "\n";
        script << DumpLine(652, P(tag + "-claimed.json"), {"GameManager"});
        script << R"({"frame": 653, "quit": true})" << "\n";
        script.close();
        const std::string log = P(tag + ".log");
        ASSERT_EQ(RunStillcut("--headless --scene 1 --autoplay-stay --seed 1 --pref money=50 --script " + P(tag + ".jsonl") +
                              (c.recorded ? " --record " + P(tag + "-rec.jsonl") : std::string()) + " --log " + log +
                              " --data-dir " + P(tag + "-data")),
                  0);
        const auto before = nlohmann::json::parse(ReadFile(P(tag + "-before.json")));
        const auto back = nlohmann::json::parse(ReadFile(P(tag + "-back.json")));
        const auto claimed = nlohmann::json::parse(ReadFile(P(tag + "-claimed.json")));
        const nlohmann::json* button = FindEntity(before["scenes"][0]["entities"], "Canvas/WinPanel/Replay");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ((*button)["scale"][0], c.recorded ? 1.0 : 0.0) << "offered only with a recording to play";
        EXPECT_EQ(back["prefs"], before["prefs"]) << "the replay changes no preference";
        EXPECT_EQ(before["prefs"]["money"], 50.0);
        const std::string text = ReadFile(log);
        if (c.replay && c.recorded) {
            EXPECT_NE(text.find("回放: playing frames"), std::string::npos) << text;
            EXPECT_NE(text.find("回放: done; back where the level stopped"), std::string::npos) << text;
            // The replayed level reported its own win on the way (the bot's line, in the child's log).
            EXPECT_NE(text.find("Channel SDK: level finished L_1"), text.rfind("Channel SDK: level finished L_1")) << text;
        } else {
            EXPECT_EQ(text.find("回放: playing frames"), std::string::npos) << text;
        }
        // The claim pays once, the same whether a replay was watched or not.
        EXPECT_GT(claimed["prefs"]["money"].get<double>(), 50.0);
        if (claimedWithout.empty())
            claimedWithout = claimed["prefs"].dump();
        else
            EXPECT_EQ(claimed["prefs"].dump(), claimedWithout);
    }
}

}  // namespace
}  // namespace game::testing
