#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "game/core/AutoplayBot.h"

namespace game {
namespace {

using engine::vec2;
using engine::vec3;

TEST(AutoplayBot, SteersAtTheTargetAndOffAProjectilesLine) {
    // No threat: straight at the target, full deflection.
    vec2 d = AutoplayBot::Steer(vec3(0), vec3(0, 0, 10), vec3(0), vec3(0));
    EXPECT_NEAR(d.x, 0, 1e-5);
    EXPECT_NEAR(d.y, 1, 1e-5);
    d = AutoplayBot::Steer(vec3(0), vec3(5, 3, 0), vec3(0), vec3(0));
    EXPECT_NEAR(d.x, 1, 1e-5) << "height is ignored";
    // A missile flying at us along -Z from the front-left: the bot steps to its own side.
    d = AutoplayBot::Steer(vec3(0.5f, 0, 0), vec3(0, 0, 10), vec3(0, 0, 4), vec3(0, 0, -8));
    EXPECT_GT(d.x, 0.5f);
    EXPECT_NEAR(glm::length(d), 1, 1e-4);
    // A missile flying away is no threat.
    d = AutoplayBot::Steer(vec3(0), vec3(0, 0, 10), vec3(0, 0, 2), vec3(0, 0, 8));
    EXPECT_NEAR(d.x, 0, 1e-5);
}

TEST(AutoplayBot, ReportsOneJsonLinePerLevelFromTheRealProgram) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stillcut-bot-" + std::to_string(::getpid()));
    for (int level : {1, 4}) {
        std::filesystem::remove_all(dir);
        const std::string cmd = std::string(STILLCUT_BINARY) + " --headless --scene 1 --autoplay --frames 90" +
                                " --data-dir " + dir.string() + " --pref lvlV20=" + std::to_string(level - 1) +
                                " 2>/dev/null";
        FILE* out = popen(cmd.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buf[512];
        while (fgets(buf, sizeof buf, out)) text += buf;
        const int status = pclose(out);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        const auto line = nlohmann::json::parse(text);
        EXPECT_EQ(line["level"], level);
        EXPECT_TRUE(line["result"] == "win" || line["result"] == "lose" || line["result"] == "timeout");
        EXPECT_GT(line["frames"].get<int>(), 0);
        EXPECT_TRUE(line.contains("kills") && line.contains("coins"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game
