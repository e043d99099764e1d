// The bot on a level of our own where a jump pad and a portal lie straight between its start and
// the one enemy: it goes round both. The pad would throw it up (and say so in the log), the portal
// would set it down off the ground, to fall into the kill zone and lose.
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

TEST(AutoplayPadRun, TheBotGoesRoundJumpPadsAndPortalsOnItsWay) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-pads-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path assets = dir / "assets";
    // The game's own assets, but for a first level of our own.
    testing::LinkGameAssetsBut(assets);
    json portal = Include("Hazards/Portal", "Portal", {0.2f, 0, 9});
    portal["overrides"] = {{"ButtonActivate", {{"posToTp", "Away"}}}};
    const json level = {
        {"name", "Level1"},
        {"components",
         {{{"type", "LevelManager"},
           {"fields", {{"isWaveLevel", true}, {"wave1", {"Wave1/Watcher"}}, {"wave2", json::array()},
                       {"finalWave", json::array()}, {"colorMatCutInThisLvl", "Materials/CutOrange"}}}}}},
        {"children",
         {{{"name", "Ground"}, {"tag", "Ground"}, {"layer", "Default"}, {"position", {0, -0.5, 16}},
           {"scale", {16, 1, 40}},
           {"components", {{{"type", "MeshFilter"}, {"fields", {{"mesh", "cube"}}}},
                           {{"type", "MeshRenderer"}, {"fields", {{"materials", {"Materials/Ground"}}}}},
                           {{"type", "BoxCollider"}}}}},
          {{"name", "Wave1"}, {"children", {Include("Enemies/Watcher", "Watcher", {0.3f, 0, 16})}}},
          Include("Hazards/JumpPad", "JumpPad", {0, 0, 4.5f}),
          portal,
          // Far off the ground's side: whoever arrives here falls.
          {{"name", "Away"}, {"position", {40, 0, 9}}},
          {{"include", "Hazards/KillZone"}, {"name", "KillZone"}, {"position", {0, -6, 16}}, {"scale", {120, 2, 120}}}}}};
    std::ofstream(assets / "Levels" / "Level1.json") << level.dump();

    const fs::path log = dir / "run.log";
    const std::string out = testing::RunStillcutOutput(
        "--headless --scene 1 --autoplay --frames 1500 --assets " + assets.string() + " --data-dir " +
        (dir / "data").string() + " --pref lvlV20=0 --log " + log.string());
    const json line = json::parse(out, nullptr, false);
    ASSERT_FALSE(line.is_discarded()) << out;
    EXPECT_EQ(line["result"], "win") << out;
    EXPECT_EQ(testing::ReadFile(log).find("la lal"), std::string::npos) << "the bot stepped on the jump pad";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
