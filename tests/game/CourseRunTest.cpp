// The real program on real levels: a course level won at its finish line, and a walk off the
// ground's edge that ends in a loss within a few seconds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing::FindEntity;

struct RunDir {
    fs::path dir;
    explicit RunDir(const std::string& name)
        : dir(fs::temp_directory_path() / ("stillcut-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RunDir() { fs::remove_all(dir); }
};

TEST(CourseRun, APatrolsGuideLineIsNeverShownInPlayEvenWhenScreenshotsAreTaken) {
    // Level 53 carries the first patrol; the screenshot line is what used to switch its guide on.
    RunDir run("guides");
    const fs::path dump = run.dir / "d.json";
    ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 3 --pref lvlV20=52 --pref lvlGA=53 --screenshot 2:" +
                                   (run.dir / "s.png").string() + " --dump " + dump.string() + " --data-dir " +
                                   (run.dir / "data").string()),
              0);
    const auto world = nlohmann::json::parse(testing::ReadFile(dump));
    const nlohmann::json* path = FindEntity(world["scenes"][0]["entities"], "Level53/Patrol/Path");
    ASSERT_TRUE(path) << "the level has its patrol";
    ASSERT_FALSE((*path)["children"].empty()) << "its waypoints";
    EXPECT_FALSE(FindEntity((*path)["children"], "Guide")) << "the editing aid stays out of the player's view";
}

TEST(CourseRun, TheBotWinsACourseLevelAtItsFinishLine) {
    // Level 17 is the first course level: neither waves nor a boss, only the finish line wins.
    RunDir run("course");
    const std::string level = "--pref lvlV20=16 --pref lvlGA=17";
    const std::string common = "--headless --scene 1 --autoplay --frames 2700 " + level;
    const std::string first = testing::RunStillcutOutput(common + " --data-dir " + (run.dir / "a").string());
    const auto line = nlohmann::json::parse(first, nullptr, false);
    ASSERT_FALSE(line.is_discarded()) << first;
    ASSERT_EQ(line["result"], "win") << first;
    // The same run again (the same options give the same run), dumped between the win and the
    // bot's quit five frames later.
    const fs::path script = run.dir / "s.jsonl", dump = run.dir / "d.json";
    std::ofstream(script) << testing::DumpLine(line["frames"].get<int>() - 3, dump,
                                               {"GameManager", "Player", "Level17/FinishLine"},
                                               {"GameManager", "PlayerController"});
    const std::string second =
        testing::RunStillcutOutput(common + " --data-dir " + (run.dir / "b").string() + " --script " + script.string());
    EXPECT_EQ(second, first);
    std::ifstream in(dump);
    ASSERT_TRUE(in) << "no dump";
    const auto d = nlohmann::json::parse(in);
    const auto& entities = d["scenes"][0]["entities"];
    const auto* gm = FindEntity(entities, "GameManager");
    const auto* player = FindEntity(entities, "Player");
    const auto* lineEntity = FindEntity(entities, "Level17/FinishLine");
    ASSERT_TRUE(gm && player && lineEntity);
    const auto& gmFields = testing::ComponentFields(*gm, "GameManager");
    EXPECT_EQ(gmFields["gameWin"], true);
    EXPECT_EQ(gmFields["gameLose"], false);
    const auto& p = testing::ComponentFields(*player, "PlayerController");
    EXPECT_EQ(p["isWin"], true);
    EXPECT_EQ(p["isDie"], false);
    // At the line: the blade or the body reached its trigger (1 deep, the blade reaches 1.7 ahead).
    const float lineZ = (*lineEntity)["position"][2].get<float>();
    EXPECT_GT((*player)["position"][2].get<float>(), lineZ - 2.5f);
    EXPECT_EQ(d["prefs"]["lvlV20"], 17) << "the win advanced the progress";
}

TEST(CourseRun, WalkingOffTheGroundsEdgeLosesWithinAFewSeconds) {
    // Level 2: 16 wide, the player starts in the middle. Straight right at full deflection the
    // edge is 1.3 s away; the kill zone lies 5.5 below the ground's top.
    RunDir run("edge");
    const fs::path script = run.dir / "s.jsonl", early = run.dir / "early.json", dump = run.dir / "d.json";
    std::ofstream(script) << "{\"frame\": 1, \"joystick\": [1, 0]}\n"
                          // The dumps hold the two entities read, with the components read.
                          << testing::DumpLine(30, early, {"GameManager"}, {"GameManager"})
                          << testing::DumpLine(100, dump, {"GameManager", "Player"}, {"GameManager", "PlayerController"});
    ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 101 --pref lvlV20=1 --pref lvlGA=2 --data-dir " +
                                   (run.dir / "data").string() + " --script " + script.string()),
              0);
    auto read = [](const fs::path& f) {
        std::ifstream in(f);
        return nlohmann::json::parse(in);
    };
    const auto before = read(early), after = read(dump);
    const auto* gm0 = FindEntity(before["scenes"][0]["entities"], "GameManager");
    ASSERT_TRUE(gm0);
    EXPECT_EQ(testing::ComponentFields(*gm0, "GameManager")["gameLose"], false) << "still on the ground after 1 s";
    const auto& entities = after["scenes"][0]["entities"];
    const auto* gm = FindEntity(entities, "GameManager");
    const auto* player = FindEntity(entities, "Player");
    ASSERT_TRUE(gm && player);
    EXPECT_EQ(testing::ComponentFields(*gm, "GameManager")["gameLose"], true);
    EXPECT_EQ(testing::ComponentFields(*gm, "GameManager")["gameWin"], false);
    EXPECT_EQ(testing::ComponentFields(*player, "PlayerController")["isDie"], true);
    EXPECT_LT((*player)["position"][1].get<float>(), -4.f) << "it fell";
}

}  // namespace
}  // namespace game
