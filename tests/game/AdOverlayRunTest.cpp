// The real program in the game scene with the desktop channel's advertisements on screen: the
// channel settings a script line or --channel-settings chooses decide what the game meets, and a
// script click closes the channel's overlay by its entity path.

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

// The label of a persistent entity, or nullptr when the entity is not there.
json TextOf(const json& dump, const std::string& path) {
    const json* e = FindEntity(dump["persistent"], path);
    if (!e) return nullptr;
    for (const auto& c : (*e)["components"])
        if (c["type"] == "Text") return c["fields"]["text"];
    return "<no Text>";
}

struct RunDir {
    fs::path path = fs::temp_directory_path() / ("stillcut-ad-run-" + std::to_string(::getpid()));
    RunDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~RunDir() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

int RunStillcut(const RunDir& dir, const std::string& extra) {
    // A later level opens on the home panel, where the clock runs before the first drag (the first
    // level starts at once and freezes with the thumb off the stick).
    const std::string cmd = std::string(STILLCUT_BINARY) + " --headless --scene 1 --pref lvlV20=4 --frames 121 --data-dir " +
                            (dir / "data") + " --log " + (dir / "log.txt") + " --script " +
                            (dir / "s.jsonl") + " " + extra + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AdOverlayRun, ScriptSettingsShowTheExitDialogAndAClickByPathClosesIt) {
    RunDir dir;
    std::ofstream(dir / "s.jsonl") << R"({"frame": 0, "channel": {"exitDialog": true}})" << '\n'
                                   << R"({"frame": 10, "key": "escape"})" << '\n'
                                   // The dumps hold the overlay, all that is read of them.
                                   << testing::DumpLine(12, dir / "dialog.json", {"AdOverlay"})
                                   << R"({"frame": 13, "click": "AdOverlay/Screen/Close"})" << '\n'
                                   << testing::DumpLine(15, dir / "closed.json", {"AdOverlay"})
                                   << testing::DumpLine(120, dir / "banner.json", {"AdOverlay"});
    ASSERT_EQ(RunStillcut(dir, ""), 0);
    const json dialog = json::parse(ReadFile(dir / "dialog.json"));
    const json closed = json::parse(ReadFile(dir / "closed.json"));
    const json banner = json::parse(ReadFile(dir / "banner.json"));

    EXPECT_EQ(TextOf(dialog, "AdOverlay/Screen/Title"), "退出游戏？");
    EXPECT_EQ(TextOf(dialog, "AdOverlay/Screen/Quit/Label"), "退出");
    EXPECT_EQ(TextOf(closed, "AdOverlay/Screen/Title"), nullptr) << "dismissed by the click";
    EXPECT_NE(ReadFile(dir / "log.txt").find("---IsSupportExit"), std::string::npos);
    // The game opens its banner three seconds in: a strip along the bottom, with the assets' line.
    EXPECT_EQ(TextOf(banner, "AdOverlay/Banner/Label"), "新剑上架 · 去商店看看");
}

TEST(AdOverlayRun, ChannelSettingsFileOverridesTheAssets) {
    RunDir dir;
    // The banner placement set up as a native one: the game's banner request is refused.
    std::ofstream(dir / "channel.json") << R"({"placements": {"banner": "native"}})";
    std::ofstream(dir / "s.jsonl") << testing::DumpLine(120, dir / "late.json", {"AdOverlay"});
    ASSERT_EQ(RunStillcut(dir, "--channel-settings " + (dir / "channel.json")), 0);
    const json late = json::parse(ReadFile(dir / "late.json"));
    EXPECT_EQ(TextOf(late, "AdOverlay/Banner/Label"), nullptr);
    EXPECT_NE(ReadFile(dir / "log.txt").find("native placement \"banner\" needs a screen area"),
              std::string::npos);
}

}  // namespace
}  // namespace game
