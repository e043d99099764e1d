// The real program on the second level: a weapon drawn on the weapon panel's page with the
// pointer goes into the character's hand, cuts the crates on the way and is still in hand after
// the game scene is loaded again for the next level.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The script lines that open the weapon panel at frame 10, draw a blade and a guard and press OK
// at frame 47.
std::string DrawAndOk() {
    std::ostringstream s;
    s << "{\"frame\": 10, \"click\": \"Canvas/BeginPanel/BtnWeapon\"}\n"
      << "{\"frame\": 14, \"pointer\": \"down\", \"at\": [115, 690]}\n";
    for (int i = 1; i <= 25; ++i)
        s << "{\"frame\": " << 14 + i << ", \"pointer\": \"move\", \"at\": [" << 115 + 18 * i << ", "
          << 690 + 60 * std::sin(i / 25.0 * 3.14159) << "]}\n";
    s << "{\"frame\": 41, \"pointer\": \"up\", \"at\": [565, 690]}\n"
      << "{\"frame\": 42, \"pointer\": \"down\", \"at\": [130, 620]}\n"
      << "{\"frame\": 43, \"pointer\": \"move\", \"at\": [135, 760]}\n"
      << "{\"frame\": 44, \"pointer\": \"up\", \"at\": [135, 760]}\n"
      << "{\"frame\": 47, \"click\": \"Canvas/DrawingPanel/PanelDraw/BtnOk\"}\n";
    return s.str();
}

// Calls `f` on `e` and on every entity below it that is active with all its ancestors.
template <class F>
void ForActive(const json& e, const F& f) {
    if (!e["active"].get<bool>()) return;
    f(e);
    for (const auto& c : e["children"]) ForActive(c, f);
}

// What a hand at `path` of a dump holds: the names of its active catalogue models, and the
// number of cutting edges (SliceDetection) active anywhere under `skin`.
struct Held {
    std::vector<std::string> swords;
    int edges = 0;
};
Held HeldAt(const json& dump, const std::string& skin) {
    Held h;
    const json* s = testing::FindEntity(dump["scenes"][0]["entities"], skin);
    if (!s) return h;
    ForActive(*s, [&](const json& e) {
        const std::string name = e["name"];
        if (name.starts_with("Sword") && name.find_first_not_of("0123456789", 5) == std::string::npos)
            h.swords.push_back(name);
        if (e.contains("components"))
            for (const auto& c : e["components"]) h.edges += c["type"] == "SliceDetection";
    });
    return h;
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

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct RunDir {
    fs::path dir;
    explicit RunDir(const std::string& what)
        : dir(fs::temp_directory_path() / ("stillcut-" + what + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RunDir() { fs::remove_all(dir); }
    std::string Dump(int frame, const std::string& name) const {
        return "{\"frame\": " + std::to_string(frame) + ", \"dump\": \"" + (dir / name).string() + "\"}\n";
    }
    // Runs the game scene on this folder's store with `script`.
    int Run(const std::string& script, int frames, const std::string& prefs = "") const {
        std::ofstream(dir / "s.jsonl") << script;
        return testing::RunStillcut("--headless --scene 1 --frames " + std::to_string(frames) + " " + prefs +
                                    " --data-dir " + (dir / "data").string() + " --script " +
                                    (dir / "s.jsonl").string());
    }
    json Read(const std::string& name) const { return json::parse(testing::ReadFile(dir / name)); }
};

TEST(DrawnWeaponRun, AfterAClearOnlyTheSelectedSwordIsInHandAndInThePreviewOnTheNextLevelToo) {
    RunDir d("drawn-clear");
    const std::string script = DrawAndOk() + d.Dump(50, "drawn.json") +
                               "{\"frame\": 52, \"click\": \"Canvas/DrawingPanel/PanelDraw/BtnClear\"}\n" +
                               d.Dump(54, "cleared.json") +
                               "{\"frame\": 55, \"click\": \"Canvas/DrawingPanel/BtnClose\"}\n"
                               // Walk up, then stand in the open: the gunners end the level, and
                               // the lose screen's skip loads the game scene again for the next level.
                               "{\"frame\": 57, \"joystick\": [0.0, 1.0]}\n" +
                               "{\"frame\": 140, \"joystick\": [0.02, 0.0]}\n" +
                               "{\"frame\": 505, \"joystick\": null}\n" +
                               "{\"frame\": 520, \"click\": \"Canvas/LosePanel/Skip\"}\n" +
                               // The next level's shop shows the preview.
                               "{\"frame\": 750, \"click\": \"Canvas/BeginPanel/BtnSkin\"}\n" +
                               d.Dump(760, "next.json");
    ASSERT_EQ(d.Run(script, 761, "--pref lvlV20=1 --pref lvlGA=2 --pref weaponSelect=3 --pref weaponIndice3=1"), 0);
    const std::string player = "Player/Skin0", preview = "Main Camera/ShopPreview/Stage/Model/Skin0";
    const json drawn = d.Read("drawn.json");
    ASSERT_EQ(HeldPieces(drawn), 2) << "the drawn weapon was in hand before the clear";
    EXPECT_TRUE(HeldAt(drawn, player).swords.empty());
    for (const char* name : {"cleared.json", "next.json"}) {
        const json dump = d.Read(name);
        EXPECT_EQ(dump["GameDate"]["homeMadeWeaponChange"], false) << name;
        EXPECT_EQ(HeldPieces(dump), -1) << name;
        const Held hand = HeldAt(dump, player);
        EXPECT_EQ(hand.swords, std::vector<std::string>{"Sword3"}) << name;
        EXPECT_EQ(hand.edges, 1) << name << ": one blade, one cutting edge";
        EXPECT_EQ(HeldAt(dump, preview).swords, std::vector<std::string>{"Sword3"}) << name;
    }
    EXPECT_TRUE(testing::FindEntity(d.Read("next.json")["scenes"][0]["entities"], "Level3")) << "the next level";
}

TEST(DrawnWeaponRun, TheDrawnWeaponIsInHandAgainAfterARestartUntilItIsCleared) {
    RunDir d("drawn-restart");
    ASSERT_EQ(d.Run(DrawAndOk() + d.Dump(50, "drawn.json"), 55, "--pref lvlV20=1 --pref lvlGA=2"), 0);
    ASSERT_EQ(HeldPieces(d.Read("drawn.json")), 2);
    EXPECT_TRUE(d.Read("drawn.json")["prefs"].contains("drawnWeapon"));

    // The next run: in hand from the start; the page shows the drawing locked; clear ends it.
    const std::string again = d.Dump(5, "start.json") +
                              "{\"frame\": 10, \"click\": \"Canvas/BeginPanel/BtnWeapon\"}\n" +
                              d.Dump(14, "page.json") +
                              "{\"frame\": 15, \"click\": \"Canvas/DrawingPanel/PanelDraw/BtnClear\"}\n" +
                              d.Dump(18, "cleared.json");
    ASSERT_EQ(d.Run(again, 20), 0);
    const json start = d.Read("start.json");
    EXPECT_EQ(start["GameDate"]["homeMadeWeaponChange"], true);
    EXPECT_EQ(HeldPieces(start), 2);
    EXPECT_EQ(HeldAt(start, "Player/Skin0").edges, 1);
    const json page = d.Read("page.json");
    const json* area = testing::FindEntity(page["scenes"][0]["entities"], "Canvas/DrawingPanel/PanelDraw/Area");
    ASSERT_TRUE(area);
    EXPECT_EQ(testing::ComponentFields(*area, "DrawingArea")["canDraw"], false);
    const json cleared = d.Read("cleared.json");
    EXPECT_EQ(HeldPieces(cleared), -1);
    EXPECT_EQ(HeldAt(cleared, "Player/Skin0").swords, std::vector<std::string>{"Sword0"});
    EXPECT_FALSE(cleared["prefs"].contains("drawnWeapon"));

    // And the run after that starts with the sword.
    ASSERT_EQ(d.Run(d.Dump(5, "third.json"), 8), 0);
    const json third = d.Read("third.json");
    EXPECT_EQ(third["GameDate"]["homeMadeWeaponChange"], false);
    EXPECT_EQ(HeldPieces(third), -1);
    EXPECT_EQ(HeldAt(third, "Player/Skin0").swords, std::vector<std::string>{"Sword0"});
}

TEST(DrawnWeaponRun, ADamagedKeptDrawingStartsTheRunWithTheSword) {
    RunDir d("drawn-damaged");
    ASSERT_EQ(d.Run(d.Dump(5, "start.json"), 8, "--pref 'drawnWeapon={\"strokes\": [{\"points\": 3}]}'"), 0);
    const json start = d.Read("start.json");
    EXPECT_EQ(HeldPieces(start), -1);
    EXPECT_EQ(HeldAt(start, "Player/Skin0").swords, std::vector<std::string>{"Sword0"});
}

}  // namespace
}  // namespace game
