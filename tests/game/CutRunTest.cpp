// The real program on the first level: running straight ahead cuts the crates on the start line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Counts {
    int activeProps = 0, pieces = 0, piecesWithBodies = 0;
};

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
    // one component type read.
    std::ofstream(dir / "s.jsonl") << testing::DumpLine(2, dir / "before.json", {}, {"Rigidbody"})
                                   << "{\"frame\": 3, \"joystick\": [0.0, 1.0]}\n"
                                   << testing::DumpLine(200, dir / "after.json", {}, {"Rigidbody"});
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
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
