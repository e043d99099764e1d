// The real program on the first level: running straight ahead, as the hint's hand shows, cuts the
// crates on the start line and then the first enemy, and nothing hurts the player on the way.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a scene dump is reduced to: props still active, halves left by cuts, and halves that have a
// Rigidbody.
struct Counts {
    int activeProps = 0, pieces = 0, piecesWithBodies = 0;
};

// Looks for pieces among the scene's top-level entities and for props among the children of
// Level1. Adding a bool counts 1 for each match.
Counts CountOf(const json& dump) {
    Counts c;
    for (const auto& e : dump["scenes"][0]["entities"]) {
        const std::string name = e["name"];
        if (name == "Level1") {
            const json* props = testing::FindEntity(e["children"], "Props");
            if (props)
                for (const auto& p : (*props)["children"]) c.activeProps += p["active"].get<bool>();
        }
        if (name.ends_with("_lower") || name.ends_with("_upper")) {
            ++c.pieces;
            for (const auto& comp : e["components"]) c.piecesWithBodies += comp["type"] == "Rigidbody";
        }
    }
    return c;
}

TEST(CutRun, RunningIntoTheFirstLevelsPropsCutsThemIntoPieces) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-cut-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The pieces are found by their names among the roots: the dumps keep every entity, with the
    // component types read.
    std::ofstream(dir / "s.jsonl") << testing::DumpLine(2, dir / "before.json", {}, {"Rigidbody"})
                                   << "{\"frame\": 3, \"joystick\": [0.0, 1.0]}\n"
                                   << testing::DumpLine(200, dir / "after.json", {},
                                                        {"Rigidbody", "PlayerController", "LevelManager",
                                                         "EnnemyController"});
    ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 201 --data-dir " + (dir / "data").string() +
                                   " --script " + (dir / "s.jsonl").string()),
              0);
    const Counts before = CountOf(json::parse(testing::ReadFile(dir / "before.json")));
    const Counts after = CountOf(json::parse(testing::ReadFile(dir / "after.json")));
    EXPECT_GT(before.activeProps, 0);
    EXPECT_EQ(before.pieces, 0);
    EXPECT_LT(after.activeProps, before.activeProps);
    EXPECT_GE(after.pieces, 2);
    EXPECT_GE(after.piecesWithBodies, 1);

    // The lesson before the test: the first wave falls to the blade of a player who only ever
    // pushed straight up, and that player is still alive with the next wave in.
    const json end = json::parse(testing::ReadFile(dir / "after.json"));
    const json& entities = end["scenes"][0]["entities"];
    const json* player = testing::FindEntity(entities, "Player");
    ASSERT_TRUE(player);
    EXPECT_FALSE(testing::ComponentFields(*player, "PlayerController")["isDie"].get<bool>());
    const json* level = testing::FindEntity(entities, "Level1");
    ASSERT_TRUE(level);
    EXPECT_GE(testing::ComponentFields(*level, "LevelManager")["currentWave"].get<int>(), 1);
    for (const auto& e : (*testing::FindEntity((*level)["children"], "Wave1"))["children"]) {
        const json& enemy = testing::ComponentFields(e, "EnnemyController");
        EXPECT_TRUE(!enemy.is_null() && enemy["isDie"].get<bool>()) << e["name"] << " still stands";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
