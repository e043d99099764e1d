/*
 * Starts the whole desktop platform on a temporary assets folder and checks how its parts are
 * wired together. Options writes the settings files, Start reads them, Frame advances the clock
 * and then runs queued callbacks, and Quit saves the preferences. The queue and the preference
 * store belong to the fixture and are handed to each platform.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/DesktopPlatform.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

// An assets folder of the test's own, so each case chooses what the settings files say.
struct PlatformFixture : ::testing::Test {
    test::TempDir dir;
    MainThreadQueue queue;
    PreferenceStore store;

    // Each call overwrites both settings files, so a case never sees the text of the one before.
    // Build both the platform and its options from the same call.
    PlatformOptions Options(const std::string& channelFlag, const std::string& channelSettings) {
        std::filesystem::create_directories(dir.Sub("assets"));
        std::ofstream(dir.Sub("assets/BuildSettings.json"))
            << R"({"defaultChannel": "oppo", "crashReporterId": "id-1"})";
        std::ofstream(dir.Sub("assets/DesktopChannel.json")) << channelSettings;
        PlatformOptions options;
        options.dataDir = dir.Sub("data");
        options.channel = channelFlag;
        options.assetsDir = dir.Sub("assets");
        return options;
    }
};

TEST_F(PlatformFixture, ChannelComesFromTheFlagThenTheSettingsThenTheBuild) {
    struct Case {
        const char* flag;
        const char* settings;
        const char* expected;
    };
    // From the top, the flag beats the settings file, the settings file beats the build's "oppo",
    // and the build decides when the settings name no channel or can't be parsed. Start succeeds
    // even in that last case.
    const Case cases[] = {
        {"vivo", R"({"channel": "huawei"})", "vivo"},
        {"", R"({"channel": "huawei"})", "huawei"},
        {"", R"({"projectId": "p"})", "oppo"},
        {"", "not json", "oppo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        DesktopPlatform platform(Options(c.flag, c.settings), store, queue);
        EXPECT_TRUE(platform.Start());
        EXPECT_EQ(platform.Channel().ChannelName(), c.expected);
        EXPECT_EQ(platform.Build().crashReporterId, "id-1");
        platform.Frame(0.0);  // deliver the publisher's events of this run
    }
}

TEST_F(PlatformFixture, FramesRunQueuedCallbacksAndQuitSaves) {
    DesktopPlatform platform(Options("", R"({"videoMode": "overlay", "videoSeconds": 1,
                                             "placements": {"home_mfzs": "rewarded"}})"),
                             store, queue);
    ASSERT_TRUE(platform.Start());
    bool ready = false;
    platform.Publisher().SubscribeReady([&] { ready = true; });
    int result = -1;
    platform.Channel().OpenAd(
        "home_mfzs", [&](int code, const nlohmann::json&) { result = code; }, nullptr);
    // The video lasts 1 second, so this frame leaves 0.4 of it and the result keeps its initial
    // -1. The ready event was queued by Start and is delivered here.
    platform.Frame(0.6);
    EXPECT_TRUE(ready);
    EXPECT_EQ(result, -1);
    platform.Frame(0.6);  // the countdown ends in this frame's tick, the callback runs in its drain
    EXPECT_EQ(result, AdResult::Completed);

    platform.Preferences().SetInt("lvlGA", 9);
    EXPECT_TRUE(platform.Quit());
    // A second store opened on the same folder sees only what was saved there, so this proves that
    // Quit wrote the value out.
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Sub("data")));
    EXPECT_EQ(reopened.GetInt("lvlGA"), 9);
}

}  // namespace
}  // namespace engine
