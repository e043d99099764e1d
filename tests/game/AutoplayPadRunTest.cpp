// The bot on levels of our own and the pads on its way. Where a jump pad and a portal lie straight
// between its start and the one enemy it goes round both: the pad would throw it up (and say so in
// the log), the portal would set it down off the ground, to fall into the kill zone and lose. A
// fever pad a step aside it takes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json Include(const std::string& tpl, const std::string& name, std::vector<float> at) {
    return {{"include", tpl}, {"name", name}, {"position", at}, {"rotation", {0, 180, 0}}};
}

// A first level of our own: one watcher ahead on a 16-wide ground, and `pieces` beside it; the bot
// plays it to the end. Returns the bot's line; the run's log and the level's dump at the end are
// left in `dir`.
json PlayWith(const fs::path& dir, const std::vector<json>& pieces) {
    fs::remove_all(dir);
    const fs::path assets = dir / "assets";
    // The game's own assets, but for a first level of our own.
    testing::LinkGameAssetsBut(assets);
    json children = {
        {{"name", "Ground"}, {"tag", "Ground"}, {"layer", "Default"}, {"position", {0, -0.5, 16}},
         {"scale", {16, 1, 40}},
         {"components", {{{"type", "MeshFilter"}, {"fields", {{"mesh", "cube"}}}},
                         {{"type", "MeshRenderer"}, {"fields", {{"materials", {"Materials/Ground"}}}}},
                         {{"type", "BoxCollider"}}}}},
        {{"name", "Wave1"}, {"children", {Include("Enemies/Watcher", "Watcher", {0.3f, 0, 16})}}},
        {{"include", "Hazards/KillZone"}, {"name", "KillZone"}, {"position", {0, -6, 16}}, {"scale", {120, 2, 120}}}};
    for (const json& p : pieces) children.push_back(p);
    const json level = {
        {"name", "Level1"},
        {"components",
         {{{"type", "LevelManager"},
           {"fields", {{"isWaveLevel", true}, {"wave1", {"Wave1/Watcher"}}, {"wave2", json::array()},
                       {"finalWave", json::array()}, {"colorMatCutInThisLvl", "Materials/CutOrange"}}}}}},
        {"children", children}};
    std::ofstream(assets / "Levels" / "Level1.json") << level.dump();
    const std::string out = testing::RunStillcutOutput(
        "--headless --scene 1 --autoplay --frames 1500 --assets " + assets.string() + " --data-dir " +
        (dir / "data").string() + " --pref lvlV20=0 --log " + (dir / "run.log").string() + " --dump " +
        (dir / "end.json").string() + " --dump-entity Level1");
    return json::parse(out, nullptr, false);
}

TEST(AutoplayPadRun, TheBotGoesRoundJumpPadsAndPortalsOnItsWay) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-pads-" + std::to_string(::getpid()));
    json portal = Include("Hazards/Portal", "Portal", {0.2f, 0, 9});
    portal["overrides"] = {{"ButtonActivate", {{"posToTp", "Away"}}}};
    const json line = PlayWith(dir, {Include("Hazards/JumpPad", "JumpPad", {0, 0, 4.5f}), portal,
                                     // Far off the ground's side: whoever arrives here falls.
                                     {{"name", "Away"}, {"position", {40, 0, 9}}}});
    ASSERT_FALSE(line.is_discarded());
    EXPECT_EQ(line["result"], "win") << line.dump();
    EXPECT_EQ(testing::ReadFile(dir / "run.log").find("la lal"), std::string::npos) << "the bot stepped on the jump pad";
    fs::remove_all(dir);
}

// A fever pad a few steps off the straight way to the enemy: the bot takes it on its way (a used
// fever pad is gone), then wins. Straight at the watcher it would pass the pad 2.9 off.
TEST(AutoplayPadRun, TheBotTakesAFeverPadBesideItsWay) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-fever-" + std::to_string(::getpid()));
    const json line = PlayWith(dir, {Include("Hazards/FeverButton", "FeverButton", {3, 0, 5})});
    ASSERT_FALSE(line.is_discarded());
    EXPECT_EQ(line["result"], "win") << line.dump();
    const json dump = json::parse(testing::ReadFile(dir / "end.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(testing::FindEntity(dump["scenes"][0]["entities"], "Level1/FeverButton"), nullptr)
        << "the fever pad is still there: the bot went by it";
    EXPECT_NE(testing::FindEntity(dump["scenes"][0]["entities"], "Level1/Wave1"), nullptr) << "the dump holds the level";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
