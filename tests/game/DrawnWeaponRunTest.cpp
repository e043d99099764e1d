// The real program on the second level: a weapon drawn on the weapon panel's page with the
// pointer goes into the character's hand, cuts the crates on the way and is still in hand after
// the game scene is loaded again for the next level.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kHolder = "Player/Skin0/Body/ArmR/HandR/HomeMadeWeapon";
constexpr const char* kSword0 = "Player/Skin0/Body/ArmR/HandR/Sword0";

int PiecesOf(const json& dump) {
    int n = 0;
    for (const auto& e : dump["scenes"][0]["entities"]) {
        const std::string name = e["name"];
        n += name.ends_with("_lower") || name.ends_with("_upper");
    }
    return n;
}

// The copy of the drawn weapon in the holder: its pieces, or -1 without a copy.
int HeldPieces(const json& dump) {
    const json* holder = testing::FindEntity(dump["scenes"][0]["entities"], kHolder);
    if (!holder || !(*holder)["active"].get<bool>() || (*holder)["children"].size() != 1) return -1;
    const json& copy = (*holder)["children"][0];
    return copy["name"] == "homeMadeWeapon" ? static_cast<int>(copy["children"].size()) : -1;
}

TEST(DrawnWeaponRun, DrawnOnThePageHeldCuttingAndKeptAfterTheSceneReloads) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-drawn-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each dump holds what is read of it (the cut pieces and the builders are found by their
    // names among the roots, so those dumps keep every entity, with one component type).
    auto dump = [&](int frame, const char* name, const std::vector<std::string>& entities,
                    const std::vector<std::string>& components = {}) {
        return testing::DumpLine(frame, dir / name, entities, components);
    };
    std::ofstream script(dir / "s.jsonl");
    script << "{\"frame\": 10, \"click\": \"Canvas/BeginPanel/BtnWeapon\"}\n";
    // A curved blade from the grip to the right, then a short guard across it.
    script << "{\"frame\": 14, \"pointer\": \"down\", \"at\": [115, 690]}\n";
    for (int i = 1; i <= 25; ++i)
        script << "{\"frame\": " << 14 + i << ", \"pointer\": \"move\", \"at\": [" << 115 + 18 * i << ", "
               << 690 + 60 * std::sin(i / 25.0 * 3.14159) << "]}\n";
    script << "{\"frame\": 41, \"pointer\": \"up\", \"at\": [565, 690]}\n"
           << "{\"frame\": 42, \"pointer\": \"down\", \"at\": [130, 620]}\n"
           << "{\"frame\": 43, \"pointer\": \"move\", \"at\": [135, 760]}\n"
           << "{\"frame\": 44, \"pointer\": \"up\", \"at\": [135, 760]}\n"
           << "{\"frame\": 47, \"click\": \"Canvas/DrawingPanel/PanelDraw/BtnOk\"}\n"
           << dump(50, "drawn.json", {"HomeMadeWeaponManager", "Player/Skin0/Body/ArmR/HandR"}) << "{\"frame\": 52, \"click\": \"Canvas/DrawingPanel/BtnClose\"}\n"
           << "{\"frame\": 55, \"joystick\": [0.0, 1.0]}\n"
           << dump(140, "cut.json", {}, {"GameManager"})
           // Then stand in the open: the gunners end the level, and the lose screen's skip (a
           // rewarded video) loads the game scene again for the next level.
           << "{\"frame\": 140, \"joystick\": [0.02, 0.0]}\n"
           << dump(500, "lost.json", {"GameManager"}) << "{\"frame\": 505, \"joystick\": null}\n"
           << "{\"frame\": 520, \"click\": \"Canvas/LosePanel/Skip\"}\n"
           << dump(760, "reloaded.json", {}, {"GameManager"});
    script.close();
    ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 761 --pref lvlV20=1 --pref lvlGA=2 --data-dir " +
                                   (dir / "data").string() + " --script " + (dir / "s.jsonl").string()),
              0);

    const json drawn = json::parse(testing::ReadFile(dir / "drawn.json"));
    EXPECT_EQ(drawn["GameDate"]["homeMadeWeapon"], "HomeMadeWeaponManager/homeMadeWeapon");
    EXPECT_EQ(drawn["GameDate"]["homeMadeWeaponChange"], true);
    const json* weapon = testing::FindEntity(drawn["persistent"], "HomeMadeWeaponManager/homeMadeWeapon");
    ASSERT_TRUE(weapon);
    EXPECT_EQ((*weapon)["children"].size(), 2u) << "one piece per stroke";
    EXPECT_EQ(HeldPieces(drawn), 2) << "the holder shows a copy";
    EXPECT_EQ((*testing::FindEntity(drawn["scenes"][0]["entities"], kSword0))["active"], false);

    const json cut = json::parse(testing::ReadFile(dir / "cut.json"));
    EXPECT_EQ(HeldPieces(cut), 2);
    EXPECT_GE(PiecesOf(cut), 2) << "the start crate is cut by the drawn weapon, the only edge in hand";

    const json lost = json::parse(testing::ReadFile(dir / "lost.json"));
    const json* lostGm = testing::FindEntity(lost["scenes"][0]["entities"], "GameManager");
    ASSERT_TRUE(lostGm);
    bool lose = false;
    for (const auto& c : (*lostGm)["components"])
        if (c["type"] == "GameManager") lose = c["fields"]["gameLose"];
    ASSERT_TRUE(lose) << "the run must reach the lose screen for the reload";

    const json reloaded = json::parse(testing::ReadFile(dir / "reloaded.json"));
    EXPECT_EQ(PiecesOf(reloaded), 0) << "a fresh scene";
    EXPECT_TRUE(testing::FindEntity(reloaded["scenes"][0]["entities"], "Level3")) << "the next level";
    EXPECT_EQ(reloaded["GameDate"]["homeMadeWeaponChange"], true);
    EXPECT_EQ(HeldPieces(reloaded), 2) << "the drawn weapon is still in hand";
    int builders = 0;
    for (const auto& e : reloaded["persistent"]) builders += e["name"] == "HomeMadeWeaponManager";
    for (const auto& e : reloaded["scenes"][0]["entities"]) builders += e["name"] == "HomeMadeWeaponManager";
    EXPECT_EQ(builders, 1) << "the scene's second builder removed itself";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
