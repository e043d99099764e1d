// The real program started in the game scene on a wave level: the home panel waits, a drag
// starts the level, and the dumps, the log and the analytics file show the HUD and statistics.

#include <gtest/gtest.h>

#include "tests/game/RunSupport.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FindEntity;
using testing::ReadFile;

json Component(const json& dump, const std::string& path, const std::string& type) {
    const json* e = FindEntity(dump["scenes"][0]["entities"], path);
    if (!e) e = FindEntity(dump["persistent"], path);
    if (!e) return nullptr;
    if (type.empty()) return *e;
    for (const auto& c : (*e)["components"])
        if (c["type"] == type) return c["fields"];
    return nullptr;
}

TEST(HudRun, ALevelStartsFromTheHomePanelAndShowsItsHud) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-hud-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path home = dir / "home.json", play = dir / "play.json", late = dir / "late.json";
    // The dumps hold what is read of them: the canvas, the game manager and the ad gateway.
    const std::vector<std::string> read = {"Canvas", "GameManager", "NativeAdManger"};
    std::ofstream(dir / "s.jsonl") << testing::DumpLine(5, home, read)
                                   << "{\"frame\": 10, \"joystick\": [0.6, 0.0]}\n"
                                   // The thumb stays on the stick, still: the level runs at 0.4.
                                   << "{\"frame\": 20, \"joystick\": [0.0, 0.0]}\n"
                                   << testing::DumpLine(25, play, read) << testing::DumpLine(230, late, read);
    // Level index 4 (template 5) is a wave level; the group of four has two levels won.
    const std::string cmd = std::string(STILLCUT_BINARY) + " --headless --scene 1 --frames 231 --data-dir " +
                            (dir / "data").string() +
                            " --pref lvlV20=4 --pref lvlGA=5 --pref nbrGame=2 --pref pallier=5"
                            " --pref money=123456.5 --log " +
                            (dir / "log.txt").string() + " --script " + (dir / "s.jsonl").string() +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const json h = json::parse(ReadFile(home)), p = json::parse(ReadFile(play)), l = json::parse(ReadFile(late));

    // Home panel: the group's labels and marks, the coin total, the level not started.
    EXPECT_EQ(Component(h, "Canvas", "Animator")["state"], "Home");
    EXPECT_EQ(Component(h, "Canvas/BeginPanel", "")["scale"][0], 1);
    for (int i = 0; i < 3; ++i) {
        const std::string slot = "Canvas/BeginPanel/LevelBar/Slot" + std::to_string(i);
        EXPECT_EQ(Component(h, slot + "/Lvl", "Text")["text"], std::to_string(5 + i));
        EXPECT_EQ(Component(h, slot + "/Done", "")["active"], i < 2) << i;
    }
    EXPECT_EQ(Component(h, "Canvas/BeginPanel/Coins/Text", "Text")["text"], "123.5k");
    EXPECT_EQ(Component(h, "Canvas/BeginPanel/BtnWeapon", "")["active"], true);
    EXPECT_EQ(Component(h, "GameManager", "GameManager")["lvlStart"], false);
    EXPECT_FALSE(h["prefs"].contains("levelEnter"));

    // After the drag: home panel gone, wave banner up, the level running, statistics written.
    EXPECT_EQ(Component(p, "Canvas", "Animator")["state"], "Bonus");
    EXPECT_EQ(Component(p, "Canvas/BeginPanel", "")["scale"][0], 0);
    EXPECT_EQ(Component(p, "Canvas/HUD/Banner/WavePanel", "")["active"], true);
    EXPECT_EQ(Component(p, "Canvas/HUD/Banner/WavePanel/Text", "Text")["text"], "关卡 1/3");
    EXPECT_EQ(Component(p, "Canvas/HUD/Banner/FeverModeText", "")["active"], false);
    EXPECT_EQ(Component(p, "Canvas", "UIManager")["setisOn"], true);
    EXPECT_EQ(Component(p, "GameManager", "GameManager")["gameStart"], true);
    EXPECT_EQ(p["prefs"]["levelEnter"], 5);
    // The gateway lives outside the scene; the start hid the cross-promotion view once.
    EXPECT_EQ(Component(p, "NativeAdManger", "NativeAdManger")["closePushPanel"], 1);

    // Later: the banner has played out and the banner ad opened once, 3 s of level time into the run.
    EXPECT_EQ(Component(l, "Canvas", "Animator")["state"], "Playing");
    EXPECT_EQ(Component(l, "Canvas/HUD/Banner", "")["scale"][0], 0);
    EXPECT_EQ(l["GameDate"]["isOpenBanner"], true);
    EXPECT_EQ(l["GlobalDate"]["isOpenBanner"], true);

    const std::string log = ReadFile(dir / "log.txt");
    EXPECT_NE(log.find("进入关卡: L_5"), std::string::npos);
    EXPECT_NE(log.find("Channel SDK: level started L_5"), std::string::npos);
    EXPECT_NE(log.find("隐藏互推"), std::string::npos);
    const std::string analytics = ReadFile(dir / "data" / "analytics.jsonl");
    EXPECT_NE(analytics.find("\"name\":\"lvl5\""), std::string::npos);
    EXPECT_NE(analytics.find("\"status\":\"start\""), std::string::npos);
    fs::remove_all(dir);
}

// The first level starts at once, without a home panel; its start still reaches the analytics.
TEST(HudRun, FirstLevelStartsAtOnceAndReportsItsStart) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-hud-first-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path dump = dir / "d.json";
    std::ofstream(dir / "s.jsonl") << testing::DumpLine(40, dump, {"Canvas", "GameManager"});
    const std::string cmd = std::string(STILLCUT_BINARY) + " --headless --scene 1 --frames 41 --data-dir " +
                            (dir / "data").string() + " --script " + (dir / "s.jsonl").string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const json d = json::parse(ReadFile(dump));
    EXPECT_EQ(Component(d, "GameManager", "GameManager")["gameStart"], true);
    // The first level is fought in waves: its start shows the first wave's banner.
    EXPECT_EQ(Component(d, "Canvas", "Animator")["state"], "Bonus");
    EXPECT_EQ(Component(d, "Canvas/HUD/Banner/WavePanel/Text", "Text")["text"], "关卡 1/3");
    EXPECT_EQ(Component(d, "Canvas/Hint", "Text")["text"], "注意躲避子弹");
    EXPECT_EQ(d["prefs"]["levelEnter"], 1);
    EXPECT_NE(ReadFile(dir / "data" / "analytics.jsonl").find("\"name\":\"lvl1\""), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
