// The real program on the first hostage level and on a robot-boss level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
    // The process id in the name keeps test programs running side by side out of each other's
    // folders. Clearing first matters because ids are reused and a killed run never reaches the
    // destructor.
    explicit RunFolder(const std::string& name)
        : dir(fs::temp_directory_path() / ("stillcut-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs on a failed ASSERT too, since that only returns from the test body, so no dumps outlive
    // the test.
    ~RunFolder() { fs::remove_all(dir); }
    // A script of `lines` plus a dump of `entities` at each frame of `frames`; returns its path.
    std::string Script(const std::string& lines, const std::vector<int>& frames, const json& entities) const {
        // Opening truncates, so a folder holds one script at a time. `lines` is written as it
        // stands and must end with a newline when `frames` is not empty, or the first dump command
        // would join its last line.
        std::ofstream out(dir / "script.jsonl");
        out << lines;
        for (int f : frames)
            out << json{{"frame", f}, {"dump", (dir / ("dump" + std::to_string(f) + ".json")).string()},
                        {"entities", entities}}.dump()
                << "\n";
        return (dir / "script.jsonl").string();
    }
    // The dump of frame `f`, or (f < 0) the one written when the run ended.
    json Dump(int f = -1) const {
        const fs::path p = f < 0 ? dir / "end.json" : dir / ("dump" + std::to_string(f) + ".json");
        // With exceptions off, malformed text gives a discarded value instead of a throw;
        // is_object() is then false, which is what the tests assert before reading on.
        return json::parse(ReadFile(p), nullptr, false);
    }
    std::string Log() const { return ReadFile(dir / "log.txt"); }
    // The run also dumps `endEntities` when it ends (after the bot's win or the last frame).
    std::string Args(int level, const std::string& script, int frames, bool bot,
                     const std::vector<std::string>& endEntities = {}) const {
        // With {"Level24", "Cannon"} this becomes " --dump <dir>/end.json --dump-entity Level24
        // --dump-entity Cannon". With no entities it stays empty and no end dump is asked for, so
        // Dump() without a frame needs a run that named some.
        std::string end;
        for (const std::string& e : endEntities) end += " --dump-entity " + e;
        if (!end.empty()) end = " --dump " + (dir / "end.json").string() + end;
        // `level` is the zero-based index, while lvlGA holds the number counted from one: 12 gives
        // lvlV20=12 and lvlGA=13, the level whose entities sit under "Level13" and whose log name
        // is L_13.
        return std::string("--headless --scene 1 --frames ") + std::to_string(frames) + (bot ? " --autoplay" : "") + end +
               " --data-dir " + (dir / "data").string() + " --log " + (dir / "log.txt").string() +
               " --pref lvlV20=" + std::to_string(level) + " --pref lvlGA=" + std::to_string(level + 1) +
               " --script " + script;
    }
    fs::path dir;
};

// The result refers into `dump`, as do the pointers found through it, so the tests keep each dump
// in a local variable.
const json& Entities(const json& dump) { return dump["scenes"][0]["entities"]; }

// Accepts null so that a FindEntity result can be passed straight in; null back means either the
// entity or the component is absent.
const json* Component(const json* entity, const std::string& type) {
    if (!entity) return nullptr;
    for (const auto& c : (*entity)["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

TEST(HostageRun, CuttingTheCaptorSavesTheHostage) {
    RunFolder run("hostage-saved");
    const std::string script = run.Script("", {90}, {"Level13/Hostages/Hostage0", "Canvas/Hint"});
    ASSERT_EQ(RunStillcut(run.Args(12, script, 2700, true, {"Level13/Hostages"})), 0);
    // Early on: the hostage waits in its cage, and the hint warns of it.
    const json early = run.Dump(90);
    ASSERT_TRUE(early.is_object());
    const json* hostage = Component(FindEntity(Entities(early), "Level13/Hostages/Hostage0"), "Hostage");
    ASSERT_NE(hostage, nullptr);
    EXPECT_FALSE((*hostage)["isSave"].get<bool>());
    EXPECT_EQ((*Component(FindEntity(Entities(early), "Canvas/Hint"), "Text"))["text"], "注意躲开人质");
    // At the end: the captor is gone or dead, the hostage saved and alive, the level won.
    const json last = run.Dump();
    // From here the pointer looks into the end dump, no longer the early one.
    hostage = Component(FindEntity(Entities(last), "Level13/Hostages/Hostage0"), "Hostage");
    ASSERT_NE(hostage, nullptr);
    EXPECT_TRUE((*hostage)["isSave"].get<bool>());
    EXPECT_FALSE((*hostage)["isDie"].get<bool>());
    const json* captor = Component(FindEntity(Entities(last), "Level13/Hostages/Captor0"), "EnnemyController");
    // A captor missing from the dump counts as beaten; the null test comes first so that its
    // fields are read only when it is there.
    EXPECT_TRUE(!captor || (*captor)["isDie"].get<bool>());
    EXPECT_NE(run.Log().find("完成关卡: L_13"), std::string::npos);
}

TEST(HostageRun, TheBladeTouchingTheHostageLosesOnTheHostagePanel) {
    RunFolder run("hostage-killed");
    const std::string moves =
        ReadFile(fs::path(STILLCUT_FIXTURES_DIR) / "game" / "scripts" / "Level13-blade-touches-hostage.jsonl");
    // An empty script would leave the blade without moves, and the later checks would fail for a
    // misleading reason.
    ASSERT_FALSE(moves.empty());
    const std::string script = run.Script(moves, {300}, {"Level13/Hostages", "Canvas/LosePanel"});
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
    // The search includes the quotes, so only the whole JSON string "fail" counts, not a longer
    // word containing it.
    for (size_t at = analytics.find("\"fail\""); at != std::string::npos; at = analytics.find("\"fail\"", at + 1)) ++fails;
    EXPECT_EQ(fails, 1u);
}

TEST(RobotRun, TheBotBeatsTheFirstRobotAndLeavesItsWreck) {
    RunFolder run("robot");
    // No moves and no timed dumps: the bot plays alone and only the end dump is read.
    const std::string script = run.Script("", {}, {});
    ASSERT_EQ(RunStillcut(run.Args(23, script, 2700, true, {"Level24", "RobotWreck", "Cannon"})), 0);
    EXPECT_NE(run.Log().find("完成关卡: L_24"), std::string::npos) << "won";
    const json last = run.Dump();
    ASSERT_TRUE(last.is_object());
    EXPECT_EQ(FindEntity(Entities(last), "Level24/RobotBoss"), nullptr) << "the robot is gone";
    EXPECT_NE(FindEntity(Entities(last), "RobotWreck"), nullptr) << "its wreck lies about";
    EXPECT_NE(FindEntity(Entities(last), "Cannon"), nullptr) << "and its dropped weapon";
}

}  // namespace
}  // namespace game
