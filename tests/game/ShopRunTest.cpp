// The real program: the shop's random unlock, and a boss level's waiting character whose code is
// redeemed on the next level's home panel, all in one run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing::DumpLine;
using testing::FindEntity;
using testing::RunStillcut;

// Gives each test a directory of its own, named after the process and the test so that parallel
// runs do not collide. It is cleared before use as well as after, so a dump left by an earlier run
// cannot be mistaken for a new one.
class ShopRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stillcut-shoprun-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Parsing throws when the dump is absent or incomplete, which fails the test at this point.
    nlohmann::json Dump(const std::string& name) {
        std::ifstream in(dir / name);
        return nlohmann::json::parse(in);
    }
    std::string DumpPath(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(ShopRun, ThousandCoinsUnlockAndSelectOneCatalogueSkin) {
    std::ofstream(dir / "s.jsonl") << "{\"frame\": 5, \"click\": \"Canvas/BeginPanel/BtnSkin\"}\n"
                                   << "{\"frame\": 10, \"click\": \"Canvas/ShopPanel/Sheet/BtnUnlock\"}\n"
                                   // The skins' entities with their colliders only: which one shows, and
                                   // whether anything of the preview could touch the level.
                                   << DumpLine(30, DumpPath("d.json"), {"Main Camera/ShopPreview/Stage/Model"},
                                               {"UIPlayer", "BoxCollider"});
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 31 --data-dir " + (dir / "data").string() +
                          " --pref lvlV20=1 --pref money=1000 --pref weaponIndice6=1 --pref weaponSelect=6 --script " +
                          (dir / "s.jsonl").string()),
              0);
    const auto d = Dump("d.json");
    const auto& prefs = d["prefs"];
    EXPECT_EQ(prefs["money"], 0);
    int unlocked = 0, k = -1;
    for (int i = 0; i < 40; ++i)
        if (prefs.value("skinIndice" + std::to_string(i), 0) == 1) {
            ++unlocked;
            k = i;
        }
    EXPECT_EQ(unlocked, 1);
    EXPECT_GE(k, 1);
    EXPECT_LE(k, 23);
    EXPECT_EQ(prefs["skinSelect"], k);
    // The preview wears it.
    const auto* preview = FindEntity(d["scenes"][0]["entities"], "Main Camera/ShopPreview/Stage/Model/Skin" + std::to_string(k));
    ASSERT_TRUE(preview);
    EXPECT_EQ((*preview)["active"], true);
    // Built while the shop was open: it holds the chosen sword alone, and no collider of the
    // preview is on, the new skin's included.
    std::vector<std::string> swords;
    int colliders = 0;
    std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& e, bool shown) {
        shown = shown && e["active"].get<bool>();
        const std::string name = e["name"];
        if (shown && name.starts_with("Sword") && name.find_first_not_of("0123456789", 5) == std::string::npos)
            swords.push_back(name);
        for (const auto& c : e.value("components", nlohmann::json::array()))
            if (c["type"] == "BoxCollider") {
                ++colliders;
                EXPECT_EQ(c["enabled"], false) << name;
            }
        for (const auto& child : e.value("children", nlohmann::json::array())) walk(child, shown);
    };
    walk(*preview, true);
    EXPECT_EQ(swords, std::vector<std::string>{"Sword6"});
    EXPECT_GT(colliders, 0) << "the bought skin was built, colliders and all";
}

TEST_F(ShopRun, BossLevelCodeIsHandedOutThankedAndRedeemedOnTheNextHomePanel) {
    // Straight up the arena: the boss falls to the sword, the bridge comes out, the player walks
    // into the waiting character; then copy, thank, claim, and on the next home panel the
    // settings' exchange entry: paste, redeem.
    std::ofstream(dir / "s.jsonl")
        << "{\"frame\": 2, \"joystick\": [0.0, 1.0]}\n"
        << "{\"frame\": 640, \"joystick\": null}\n"
        << DumpLine(641, DumpPath("panel.json"), {"Canvas/ExchageCodePanel"})
        << "{\"frame\": 642, \"click\": \"Canvas/ExchageCodePanel/BtnCopy\"}\n"
        << "{\"frame\": 645, \"click\": \"Canvas/ExchageCodePanel/BtnThakes\"}\n"
        << DumpLine(760, DumpPath("win.json"), {"Canvas/WinPanel/NoThanks"})
        << "{\"frame\": 761, \"click\": \"Canvas/WinPanel/NoThanks\"}\n"
        // The next level opens with an interstitial over everything: closed as a player would.
        << "{\"frame\": 775, \"click\": \"AdOverlay/Screen/Close\"}\n"
        << "{\"frame\": 778, \"click\": \"Canvas/BeginPanel/BtnSet\"}\n"
        << "{\"frame\": 793, \"click\": \"Canvas/PanelSet/Box/BtnExchage\"}\n"
        << "{\"frame\": 798, \"click\": \"Canvas/ExchagePanel/BtnPaste\"}\n"
        << "{\"frame\": 803, \"click\": \"Canvas/ExchagePanel/BtnOk\"}\n"
        << DumpLine(808, DumpPath("end.json"), {"GameManager"});
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 809 --data-dir " + (dir / "data").string() +
                          " --pref lvlV20=3 --pref lvlGA=4 --script " + (dir / "s.jsonl").string() + " --log " +
                          (dir / "log.txt").string()),
              0);
    const auto panel = Dump("panel.json");
    const auto* shown = FindEntity(panel["scenes"][0]["entities"], "Canvas/ExchageCodePanel");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["active"], true);
    EXPECT_EQ(panel["prefs"]["lvlV20"], 3) << "not won while the panel shows";
    const auto* code = FindEntity(panel["scenes"][0]["entities"], "Canvas/ExchageCodePanel/Code");
    ASSERT_TRUE(code);
    const std::string text = (*code)["components"][1]["fields"]["text"];
    EXPECT_EQ(text.size(), 5u);

    const auto win = Dump("win.json");
    EXPECT_EQ(win["prefs"]["lvlV20"], 4);
    EXPECT_EQ(win["GameDate"]["exchageCode"], text);
    const auto* noThanks = FindEntity(win["scenes"][0]["entities"], "Canvas/WinPanel/NoThanks");
    ASSERT_TRUE(noThanks);
    EXPECT_EQ((*noThanks)["scale"][0], 1) << "the win screen's claim button is up";

    const auto end = Dump("end.json");
    const auto& prefs = end["prefs"];
    EXPECT_EQ(prefs["lvlV20"], 4) << "won exactly once";
    // The code handed out is for a skin or a sword still to be had, whichever it was.
    const bool skin = prefs.contains("skinSelect");
    const std::string kind = skin ? "skin" : "weapon";
    ASSERT_TRUE(prefs.contains(kind + "Select")) << "nothing was redeemed";
    const int k = prefs[kind + "Select"];
    EXPECT_GE(k, 24);
    EXPECT_LE(k, 38);
    EXPECT_EQ(prefs.value(kind + "Indice" + std::to_string(k), 0), 1);
    const std::string log = testing::ReadFile(dir / "log.txt");
    EXPECT_NE(log.find("完成关卡: L_4"), std::string::npos);
    EXPECT_EQ(log.find(text), std::string::npos) << "codes stay out of the log";
}

}  // namespace
}  // namespace game
