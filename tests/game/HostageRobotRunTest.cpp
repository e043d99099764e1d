// The real program on the first hostage level and on a robot-boss level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FindEntity;
using testing::ReadFile;
using testing::RunStillcut;

// A scratch folder per test: data, scripts, dumps and the log.
class RunFolder {
public:
    // The process id keeps test programs running at the same time out of each other's folders.
    // Clearing first matters when an id is reused: a leftover dump with a high frame number would
    // otherwise pass for the last one.
    explicit RunFolder(const std::string& name)
        : dir(fs::temp_directory_path() / ("stillcut-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RunFolder() { fs::remove_all(dir); }
    // A script of `lines` plus a dump every `every` frames up to `last`; returns its path.
    std::string Script(const std::string& lines, int every, int last) const {
        // The lines are written as given, so text that is not empty has to end in a newline, or
        // the first dump entry would join its last line. The stream closes when the function
        // returns, so the file is complete once the caller has the path.
        std::ofstream out(dir / "script.jsonl");
        out << lines;
        // Starts at `every`, not 0: Script("", 30, 2700) asks for dump30.json, dump60.json and so
        // on to dump2700.json. `every` must be positive or the loop would not advance.
        for (int f = every; f <= last; f += every)
            out << R"({"frame": )" << f << R"(, "dump": ")" << (dir / ("dump" + std::to_string(f) + ".json")).string()
                << "\"}\n";
        return (dir / "script.jsonl").string();
    }
    // The dump of frame `f`, or the last one written.
    json Dump(int f = -1) const {
        if (f < 0) {
            // Directory order is unspecified, so the highest frame is searched for. Frames compare
            // as numbers, since as text "900" would sort after "2700".
            for (const auto& e : fs::directory_iterator(dir)) {
                const std::string n = e.path().filename().string();
                // For "dump2700.json" substr(4) leaves "2700.json", and stoi stops at the dot and
                // yields 2700.
                if (n.rfind("dump", 0) == 0) f = std::max(f, std::stoi(n.substr(4)));
            }
        }
        // The last argument turns exceptions off: malformed text gives a discarded value, for
        // which is_object() is false.
        return json::parse(ReadFile(dir / ("dump" + std::to_string(f) + ".json")), nullptr, false);
    }
    std::string Log() const { return ReadFile(dir / "log.txt"); }
    // `level` is the zero-based index. 12 passes lvlV20=12 and lvlGA=13 and plays the level whose
    // entities sit under Level13.
    std::string Args(int level, const std::string& script, int frames, bool bot) const {
        return std::string("--headless --scene 1 --frames ") + std::to_string(frames) + (bot ? " --autoplay" : "") +
               " --data-dir " + (dir / "data").string() + " --log " + (dir / "log.txt").string() +
               " --pref lvlV20=" + std::to_string(level) + " --pref lvlGA=" + std::to_string(level + 1) +
               " --script " + script;
    }
    fs::path dir;
};

// Returns a reference into the dump, so the dump must be a named value that outlives it; the
// pointers from FindEntity and Component are used the same way.
const json& Entities(const json& dump) { return dump["scenes"][0]["entities"]; }

// Gives the fields of the first component of that type. A null entity passes straight through as
// null, so a failed FindEntity can be nested in the call and one null check covers both.
const json* Component(const json* entity, const std::string& type) {
    if (!entity) return nullptr;
    for (const auto& c : (*entity)["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

TEST(HostageRun, CuttingTheCaptorSavesTheHostage) {
    RunFolder run("hostage-saved");
    // No scripted moves: the bot plays and the script only asks for dumps. Frame 90 is a multiple
    // of 30, so the early dump read below exists.
    const std::string script = run.Script("", 30, 2700);
    ASSERT_EQ(RunStillcut(run.Args(12, script, 2700, true)), 0);
    // Early on: the hostage waits in its cage, and the hint warns of it.
    const json early = run.Dump(90);
    ASSERT_TRUE(early.is_object());
    const json* hostage = Component(FindEntity(Entities(early), "Level13/Hostages/Hostage0"), "Hostage");
    ASSERT_NE(hostage, nullptr);
    EXPECT_FALSE((*hostage)["isSave"].get<bool>());
    EXPECT_EQ((*Component(FindEntity(Entities(early), "Canvas/Hint"), "Text"))["text"], "注意躲开人质");
    // At the end: the captor is gone or dead, the hostage saved and alive, the level won.
    const json last = run.Dump();
    hostage = Component(FindEntity(Entities(last), "Level13/Hostages/Hostage0"), "Hostage");
    ASSERT_NE(hostage, nullptr);
    EXPECT_TRUE((*hostage)["isSave"].get<bool>());
    EXPECT_FALSE((*hostage)["isDie"].get<bool>());
    const json* captor = Component(FindEntity(Entities(last), "Level13/Hostages/Captor0"), "EnnemyController");
    // A null captor means its entity or component is no longer in the dump, which counts as
    // beaten; if it is still there, it must be marked dead.
    EXPECT_TRUE(!captor || (*captor)["isDie"].get<bool>());
    EXPECT_NE(run.Log().find("完成关卡: L_13"), std::string::npos);
}

TEST(HostageRun, TheBladeTouchingTheHostageLosesOnTheHostagePanel) {
    RunFolder run("hostage-killed");
    const std::string moves =
        ReadFile(fs::path(STILLCUT_FIXTURES_DIR) / "game" / "scripts" / "Level13-blade-touches-hostage.jsonl");
    ASSERT_FALSE(moves.empty());
    // An interval equal to the last frame yields exactly one dump, at frame 300.
    const std::string script = run.Script(moves, 300, 300);
    ASSERT_EQ(RunStillcut(run.Args(12, script, 300, false)), 0);
    const json dump = run.Dump(300);
    ASSERT_TRUE(dump.is_object());
    const json* hostage = Component(FindEntity(Entities(dump), "Level13/Hostages/Hostage0"), "Hostage");
    ASSERT_NE(hostage, nullptr);
    EXPECT_TRUE((*hostage)["isDie"].get<bool>());
    EXPECT_FALSE((*hostage)["isSave"].get<bool>()) << "killed before its captor";
    const json* panel = FindEntity(Entities(dump), "Canvas/LosePanel/HostageKilled");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["active"].get<bool>());
    const std::string log = run.Log();
    EXPECT_EQ(log.find("失败关卡"), std::string::npos) << "no level statistic for a hostage loss";
    const std::string analytics = ReadFile(run.dir / "data" / "analytics.jsonl");
    size_t fails = 0;
    // Counts occurrences by resuming one character after each hit. The quotes are part of the
    // search, so a longer word that merely contains fail is not counted.
    for (size_t at = analytics.find("\"fail\""); at != std::string::npos; at = analytics.find("\"fail\"", at + 1)) ++fails;
    EXPECT_EQ(fails, 1u);
}

TEST(RobotRun, TheBotBeatsTheFirstRobotAndLeavesItsWreck) {
    RunFolder run("robot");
    // Index 23 is Level24. The run has to be won within 2700 frames, and the last dump, at frame
    // 2700, is the one inspected.
    const std::string script = run.Script("", 15, 2700);
    ASSERT_EQ(RunStillcut(run.Args(23, script, 2700, true)), 0);
    EXPECT_NE(run.Log().find("完成关卡: L_24"), std::string::npos) << "won";
    const json last = run.Dump();
    ASSERT_TRUE(last.is_object());
    EXPECT_EQ(FindEntity(Entities(last), "Level24/RobotBoss"), nullptr) << "the robot is gone";
    EXPECT_NE(FindEntity(Entities(last), "RobotWreck"), nullptr) << "its wreck lies about";
    EXPECT_NE(FindEntity(Entities(last), "Cannon"), nullptr) << "and its dropped weapon";
}

}  // namespace
}  // namespace game
