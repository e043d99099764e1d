// The tutorial guide in the real program: a fresh install's second level shows the first hint and
// stores "Guide" = 0; the hints' own buttons, tapped in turn, end the guide with "Guide" = 2, and
// a later level shows nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing::FindEntity;
using testing::RunStillcut;

struct Hints {
    bool first, second;
    nlohmann::json guide;  // the stored "Guide", null when absent
};

Hints Read(const fs::path& dump) {
    const auto d = nlohmann::json::parse(testing::ReadFile(dump));
    const auto& es = d["scenes"][0]["entities"];
    const auto* g0 = FindEntity(es, "Canvas/BeginPanel/GuidePanel/Guid0");
    const auto* g1 = FindEntity(es, "Canvas/BeginPanel/GuidePanel/Guid1");
    EXPECT_TRUE(g0 && g1) << "the guide's hints are not in the game canvas";
    return {g0 && (*g0)["active"].get<bool>(), g1 && (*g1)["active"].get<bool>(),
            d["prefs"].contains("Guide") ? d["prefs"]["Guide"] : nlohmann::json()};
}

TEST(GuideRun, SecondLevelShowsTheFirstHintAndBothButtonsEndTheGuideForGood) {
    const fs::path dir = fs::temp_directory_path() / ("stillcut-guide-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The dumps hold the guide's panel, all that is read of them besides the preferences.
    auto dump = [&](long frame, const char* name) {
        return testing::DumpLine(frame, dir / name, {"Canvas/BeginPanel/GuidePanel"});
    };
    std::ofstream(dir / "s.jsonl") << dump(5, "a.json")
                                   << "{\"frame\": 6, \"click\": \"Canvas/BeginPanel/GuidePanel/Guid0/BtnOk\"}\n"
                                   << dump(8, "b.json")
                                   << "{\"frame\": 9, \"click\": \"Canvas/BeginPanel/GuidePanel/Guid1/BtnOk\"}\n"
                                   << dump(11, "c.json");
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 12 --data-dir " + (dir / "data").string() +
                          " --pref lvlV20=1 --pref lvlGA=2 --script " + (dir / "s.jsonl").string()),
              0);
    const Hints a = Read(dir / "a.json"), b = Read(dir / "b.json"), c = Read(dir / "c.json");
    EXPECT_TRUE(a.first);
    EXPECT_FALSE(a.second);
    EXPECT_EQ(a.guide, 0);
    EXPECT_FALSE(b.first);
    EXPECT_TRUE(b.second);
    EXPECT_EQ(b.guide, 1);
    EXPECT_FALSE(c.first);
    EXPECT_FALSE(c.second);
    EXPECT_EQ(c.guide, 2);

    // The same store on a later level: the finished guide stays away.
    std::ofstream(dir / "t.jsonl") << dump(5, "d.json");
    ASSERT_EQ(RunStillcut("--headless --scene 1 --frames 6 --data-dir " + (dir / "data").string() +
                          " --pref lvlV20=2 --pref lvlGA=3 --script " + (dir / "t.jsonl").string()),
              0);
    const Hints d = Read(dir / "d.json");
    EXPECT_FALSE(d.first || d.second);
    EXPECT_EQ(d.guide, 2);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
