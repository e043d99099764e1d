/*
 * Drives the desktop channel SDK directly, with no world and no drawing, and checks the state it
 * exposes and the results it reports. Opening, ticking and closing change the visible state at
 * once, while completion callbacks, activity messages and the quit handler go through a
 * MainThreadQueue and run only when a test drains it. Tests therefore configure placements, open,
 * tick or close, drain, and then look at the result. The settings tests load JSON into a fresh SDK
 * and use a log capture to see which fields were refused, then check that the earlier values still
 * hold.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/DesktopChannelSdk.h"

namespace engine {
namespace {

using Kind = DesktopChannelSdk::PlacementKind;

// One SDK with its own queue, and a recorder for completion callbacks.
struct ChannelFixture : ::testing::Test {
    // Must come before the SDK, which holds on to it by reference and is destroyed first.
    MainThreadQueue queue;
    DesktopChannelSdk sdk{queue};
    // Empty means that no callback has run, which no result code could express, since any integer
    // may be reported.
    std::optional<int> result;
    nlohmann::json details;
    std::thread::id calledOn;

    // Each call overwrites the last result, so a test that opens several advertisements resets it
    // in between. The callback captures the fixture and must not outlive it.
    AdCallback Recorder() {
        return [this](int code, const nlohmann::json& d) {
            result = code;
            details = d;
            calledOn = std::this_thread::get_id();
        };
    }
};

// The fixture does not set a video mode, so this runs in the default AutoComplete mode, where a
// rewarded video finishes by itself with the configured code.
TEST_F(ChannelFixture, AutoModeReportsTheConfiguredResultAtTheNextDrain) {
    sdk.SetPlacementKind("double_mfzs", Kind::RewardedVideo);
    // The value -3 shows that the code is passed on as it is, not limited to the named results.
    for (int configured : {AdResult::Completed, AdResult::ClosedEarly, -3}) {
        SCOPED_TRACE(configured);
        // Without this, the result of the previous round would make the check before the drain
        // fail.
        result.reset();
        sdk.SetRewardResult(configured);
        sdk.OpenAd("double_mfzs", Recorder(), nlohmann::json{{"tag", 5}});
        EXPECT_FALSE(result.has_value()) << "callbacks never run inside the call";
        queue.Drain();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, configured);
        EXPECT_EQ(calledOn, std::this_thread::get_id());
        // The details name the placement and carry the JSON given to OpenAd under "extra".
        EXPECT_EQ(details["placement"], "double_mfzs");
        EXPECT_EQ(details["extra"]["tag"], 5);
    }
}

TEST_F(ChannelFixture, OverlayVideoCompletesWhenTheCountdownEndsAndNotWhenClosedEarly) {
    struct Case {
        const char* name;
        // Seconds passed to Tick, one call for each entry, against a video of 5 s.
        std::vector<double> ticks;
        bool closeAfter;
        // Empty when the video should still be open after the drain, with nothing reported.
        std::optional<int> expected;
    };
    // The first case adds up to 1 + 2 + 2.5 = 5.5 s, past the 5 s. The second is closed with 2 s
    // left, and the fourth stops 0.1 s short.
    const Case cases[] = {
        {"watched to the end", {1.0, 2.0, 2.5}, false, AdResult::Completed},
        {"closed early", {1.0, 2.0}, true, AdResult::ClosedEarly},
        {"closed at once", {}, true, AdResult::ClosedEarly},
        {"still playing", {4.9}, false, std::nullopt},
        {"paused clock does not count", {0.0, -1.0, 0.0}, false, std::nullopt},
    };
    sdk.SetVideoMode(DesktopChannelSdk::VideoMode::Overlay);
    sdk.SetVideoSeconds(5.0);
    sdk.SetRewardResult(AdResult::ClosedEarly);  // the person decides in overlay mode, not this
    sdk.SetPlacementKind("shop_mfzs", Kind::RewardedVideo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        result.reset();
        sdk.Close();  // whatever the previous case left open
        queue.Drain();
        // Closing a video left open by the previous case posts a result of its own, which the
        // drain has just delivered. It has to be forgotten before this case begins.
        result.reset();

        sdk.OpenAd("shop_mfzs", Recorder(), nullptr);
        EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::RewardedVideo);
        EXPECT_EQ(sdk.Overlay().placement, "shop_mfzs");
        EXPECT_DOUBLE_EQ(sdk.Overlay().secondsLeft, 5.0);
        double total = 0;
        for (double dt : c.ticks) {
            sdk.Tick(dt);
            // Mirrors the rule under test: a zero or negative step leaves the countdown where it
            // is.
            total += dt > 0 ? dt : 0;
        }
        // Checked only for videos that are still open; the others have been closed or have ended,
        // or are about to be.
        if (!c.expected) {
            EXPECT_DOUBLE_EQ(sdk.Overlay().secondsLeft, 5.0 - total);
        }
        if (c.closeAfter) sdk.Close();
        queue.Drain();
        // Compares two optionals, so an unexpected report fails just as a missing or wrong one
        // does.
        EXPECT_EQ(result, c.expected);
        if (c.expected) {
            EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::None);
        }
    }
}

TEST_F(ChannelFixture, UnavailableAdvertisementsReportNotAvailable) {
    sdk.SetVideoMode(DesktopChannelSdk::VideoMode::Overlay);
    sdk.SetPlacementKind("home_mfzs", Kind::RewardedVideo);
    sdk.SetPlacementKind("level_fail_mfzs", Kind::RewardedVideo);

    sdk.SetReady("home_mfzs", false);
    EXPECT_FALSE(sdk.IsAdReady("home_mfzs"));
    EXPECT_TRUE(sdk.IsAdReady("level_fail_mfzs"));
    // An advertisement that is not ready still answers its callback, so the caller is not left
    // waiting for a reward.
    sdk.OpenAd("home_mfzs", Recorder(), nullptr);
    queue.Drain();
    EXPECT_EQ(result, AdResult::NotAvailable);
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::None);

    // A second video while one covers the screen is refused; the first goes on.
    sdk.OpenAd("level_fail_mfzs", nullptr, nullptr);
    // The NotAvailable from the placement above must not pass for the refusal tested here. The
    // first video was opened without a callback, so any new result comes from the second.
    result.reset();
    sdk.OpenAd("level_fail_mfzs", Recorder(), nullptr);
    queue.Drain();
    EXPECT_EQ(result, AdResult::NotAvailable);
    EXPECT_EQ(sdk.Overlay().placement, "level_fail_mfzs");

    sdk.SetReady("level_fail_mfzs", true);
    // The default applies to placements without a setting of their own, such as "anything" below.
    sdk.SetDefaultReady(false);
    EXPECT_FALSE(sdk.IsAdReady("anything"));
    EXPECT_TRUE(sdk.IsAdReady("level_fail_mfzs")) << "a placement's own setting wins";
}

TEST_F(ChannelFixture, ARuleFarFromTheLevelIsWorkedOutExactly) {
    // An accepted firstLevel may lie a whole int range away from the level index.
    struct Case {
        // A level is allowed when it is not below first and its distance from first is a multiple
        // of every.
        int first, every, level;
        bool allowed;
    };
    // In the first row the distance is 1 - (-2147483647) = 2147483648, one more than an int can
    // hold, so it has to be worked out in a wider type. The lowest int is written as -2147483647 -
    // 1 because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {-2147483647, 1, 1, true},           // 2^31 levels on: every one
        {-2147483647, 2, 1, true},           // 2^31 is even
        {-2147483647, 3, 1, false},          // 2^31 = 3 x 715827882 + 2
        {-2147483647, 3, 2147483645, true},  // 4294967292 = 3 x 1431655764
        {2147483647, 1, -2147483647 - 1, false},
        {2147483647, 1, 2147483647, true},
    };
    for (const Case& c : cases) {
        // Without a placement name this sets the rule for placements that have none of their own,
        // "level_win" among them here.
        sdk.SetInterstitialRule({c.first, c.every});
        EXPECT_EQ(sdk.IsInterstitialAllowed("level_win", c.level), c.allowed)
            << c.first << " " << c.every << " " << c.level;
    }
}

TEST_F(ChannelFixture, InterstitialsShowAsPanelsWithinTheLevelRule) {
    // Starting at 2 in steps of 3 allows levels 2, 5, 8 and so on. Level 3 is refused because 3 -
    // 2 = 1 is not a multiple of 3.
    sdk.SetInterstitialRule({2, 3});
    sdk.SetInterstitialRule("exit_game", {0, 1});
    // A step of 0 refuses the placement at any level, and must not be used as a divisor.
    sdk.SetInterstitialRule("never", {0, 0});
    struct Case {
        const char* placement;
        int level;
        bool allowed;
    };
    // "level_fail" has no rule of its own and takes the general one: 8 - 2 = 6 is two steps of 3.
    // "exit_game" starts at 0 with a step of 1, so both of its levels pass.
    const Case cases[] = {
        {"level_win", 0, false}, {"level_win", 1, false}, {"level_win", 2, true}, {"level_win", 3, false},
        {"level_win", 5, true},  {"level_fail", 8, true}, {"exit_game", 0, true}, {"exit_game", 7, true},
        {"never", 0, false},     {"never", 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdk.IsInterstitialAllowed(c.placement, c.level), c.allowed)
            << c.placement << " " << c.level;

    sdk.SetVideoMode(DesktopChannelSdk::VideoMode::Overlay);
    sdk.SetPlacementKind("level_win", Kind::Interstitial);
    sdk.OpenAd("level_win", Recorder(), nullptr);
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::Interstitial);
    sdk.Tick(100.0);  // stays until closed
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::Interstitial);
    // Closing by placement name works on the panel that covers the screen, and reports Completed
    // because an interstitial has nothing to be watched to its end.
    sdk.CloseAd("level_win");
    queue.Drain();
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::None);
    EXPECT_EQ(result, AdResult::Completed);
}

TEST_F(ChannelFixture, BannerAndNativeViewsFollowOpenAndClose) {
    sdk.SetPlacementKind("banner", Kind::Banner);
    // Banners and native views are shown whatever the video mode; this test leaves the default one
    // in place.
    sdk.OpenAd("banner", nullptr, nullptr);
    EXPECT_EQ(sdk.BannerPlacement(), "banner");

    const ScreenRect area{10, 20, 300, 150};
    // The placement is ready by default, so there is nothing to wait for and the view appears at
    // once.
    sdk.OpenNativeViewWhenReady(area, "load_msg");
    ASSERT_EQ(sdk.NativeViews().size(), 1u);
    EXPECT_EQ(sdk.NativeViews()[0].placement, "load_msg");
    EXPECT_EQ(sdk.NativeViews()[0].area, area);

    // Not ready: "now" shows nothing, "when ready" waits for the placement to become ready.
    sdk.SetReady("mini_video", false);
    // This request is dropped for good, not kept for later: once the placement becomes ready, the
    // view that appears has the area of the waiting request below.
    sdk.OpenNativeView(area, "mini_video");
    EXPECT_EQ(sdk.NativeViews().size(), 1u);
    const ScreenRect pushArea{0, 0, 100, 100};
    sdk.OpenNativeViewWhenReady(pushArea, "mini_video");
    EXPECT_EQ(sdk.NativeViews().size(), 1u);
    // Becoming ready shows the waiting view within this call, with no tick or drain in between.
    sdk.SetReady("mini_video", true);
    ASSERT_EQ(sdk.NativeViews().size(), 2u);
    EXPECT_EQ(sdk.NativeViews()[1].area, pushArea);

    // Opening a shown placement again moves it rather than adding a second view.
    sdk.OpenNativeView(pushArea, "load_msg");
    EXPECT_EQ(sdk.NativeViews().size(), 2u);
    // The moved view keeps its place in the list, so index 0 is still "load_msg".
    EXPECT_EQ(sdk.NativeViews()[0].area, pushArea);

    sdk.CloseAd("load_msg");
    sdk.CloseAd("banner");
    ASSERT_EQ(sdk.NativeViews().size(), 1u);
    EXPECT_EQ(sdk.NativeViews()[0].placement, "mini_video");
    EXPECT_TRUE(sdk.BannerPlacement().empty());

    // A pending view that is closed before it is ready never appears.
    sdk.SetReady("late", false);
    sdk.OpenNativeViewWhenReady(area, "late");
    // Closing cancels the waiting request too, so the change to ready below has nothing left to
    // show.
    sdk.CloseAd("late");
    sdk.SetReady("late", true);
    EXPECT_EQ(sdk.NativeViews().size(), 1u);
}

TEST_F(ChannelFixture, ActivityBridgeAnswersFromTheSettingsAndDeliversMessagesOnTheQueue) {
    LogCapture cap;
    sdk.SetActivityAnswer("IsOpenFromVivoCenter", "1");
    EXPECT_EQ(sdk.CallActivity("IsOpenFromVivoCenter"), "1");
    // A call without a configured answer gives an empty string and logs the method's name, so a
    // missing setting can be spotted.
    EXPECT_EQ(sdk.CallActivity("OpenVivoGameCenter"), "");
    EXPECT_TRUE(cap.Contains("OpenVivoGameCenter"));

    std::vector<std::string> received;
    sdk.SetActivityMessageHandler(
        [&](const std::string& name, const std::string& arg) { received.push_back(name + ":" + arg); });
    // Messages travel through the same queue as advertisement results, so the handler does not run
    // inside this call.
    sdk.SendActivityMessage("FromPackageCallBack", "gift");
    EXPECT_TRUE(received.empty());
    queue.Drain();
    EXPECT_EQ(received, std::vector<std::string>{"FromPackageCallBack:gift"});
}

TEST_F(ChannelFixture, ExitDialogPagesAndStatisticsAreRecorded) {
    int quits = 0;
    sdk.SetQuitHandler([&] { ++quits; });
    // With the exit dialog switched off, the request leaves the overlay state untouched.
    sdk.ShowExitDialog();  // this channel has none
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::None);
    sdk.SetExitDialog(true);
    sdk.ShowExitDialog();
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::ExitDialog);
    // Closing means staying in the game. The count of 0 checked before the drain below covers this
    // step as well as the queued confirmation.
    sdk.Close();  // stay
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::None);
    sdk.ShowExitDialog();
    // Confirming only queues the quit; the handler runs at the drain, as advertisement callbacks
    // do.
    sdk.ConfirmExit();
    EXPECT_EQ(quits, 0);
    queue.Drain();
    EXPECT_EQ(quits, 1);

    std::vector<std::string> opened;
    // Takes the place of opening a real page, so the addresses can be compared instead.
    sdk.SetPageOpener([&](const std::string& url) { opened.push_back(url); });
    sdk.SetPage("privacyPolicy", "https://example.test/privacy");
    sdk.OpenPrivacyPolicy();
    LogCapture cap;
    // A page without an address does not reach the opener; the log names the missing setting.
    sdk.OpenMoreGames();  // no address set
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/privacy"});
    EXPECT_TRUE(cap.Contains("moreGames"));

    // The calls made earlier in this test may have been recorded too, so the log is emptied before
    // the exact comparison.
    sdk.ClearCallLog();
    sdk.LevelStarted("L_3");
    // An empty second argument leaves no trailing space in the recorded line.
    sdk.LevelFinished("L_3", "");
    sdk.LevelFailed("L_4", "hit");
    // The log is copied into a vector so that it can be compared, order included, with the
    // expected lines.
    EXPECT_EQ(std::vector<std::string>(sdk.CallLog().begin(), sdk.CallLog().end()),
              (std::vector<std::string>{"LevelStarted L_3", "LevelFinished L_3", "LevelFailed L_4 hit"}));
}

TEST_F(ChannelFixture, CallbacksQueuedBeforeTheSdkIsGoneStillRun) {
    // A second SDK on the fixture's queue, so that it can be destroyed while the queue lives on.
    auto temporary = std::make_unique<DesktopChannelSdk>(queue);
    temporary->SetPlacementKind("home_mfzs", Kind::RewardedVideo);
    temporary->OpenAd("home_mfzs", Recorder(), nullptr);
    // The result is already queued at this point. Whatever the queue holds must not refer back to
    // the SDK, which is gone by the time of the drain.
    temporary.reset();
    queue.Drain();
    EXPECT_EQ(result, AdResult::Completed);
}

TEST_F(ChannelFixture, UnlistedPlacementsAreGuessedFromTheCallback) {
    LogCapture cap;
    sdk.SetVideoMode(DesktopChannelSdk::VideoMode::Overlay);
    // A caller that passes a callback expects a reward, so an unlisted placement opened with one
    // is taken for a rewarded video; one opened without is taken for an interstitial.
    sdk.OpenAd("mystery_reward", Recorder(), nullptr);
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::RewardedVideo);
    // The screen has to be free again, since a second advertisement is refused while one covers
    // it.
    sdk.Close();
    sdk.OpenAd("mystery_plaque", nullptr, nullptr);
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::Interstitial);
    // One warning for each guessed placement.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(cap.Contains("mystery_reward"));
}

TEST(DesktopChannelSdkSettings, TheShippedSettingsFileLoads) {
    MainThreadQueue queue;
    DesktopChannelSdk sdk(queue);
    LogCapture cap;
    ASSERT_TRUE(sdk.LoadSettingsFile(std::string(STILLCUT_ASSETS_DIR) + "/DesktopChannel.json"));
    // Unknown or badly typed fields would be logged, so silence shows that the shipped file
    // matches what the loader understands.
    EXPECT_EQ(cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning), 0);
    EXPECT_FALSE(sdk.ProjectId().empty());
    EXPECT_EQ(sdk.CallActivity("IsOpenFromVivoCenter"), "0");
    EXPECT_TRUE(sdk.IsInterstitialAllowed("exit_game", 0));
}

TEST(DesktopChannelSdkSettings, BadFieldsAreNamedAndKeepTheirValues) {
    MainThreadQueue queue;
    DesktopChannelSdk sdk(queue);
    // Set by hand so that keeping the value can be told apart from falling back to a default when
    // the bad "channel" is refused.
    sdk.SetChannel("TapTap");
    const auto settings = nlohmann::json::parse(R"({
        "projectId": "p-42",
        "channel": 7,
        "videoMode": "sideways",
        "videoSeconds": -1,
        "rewardResult": 3,
        "exitDialog": "yes",
        "ready": {"*": false, "home_mfzs": true, "shop_mfzs": "maybe"},
        "placements": {"home_mfzs": "rewarded", "x": "hologram"},
        "interstitial": {"*": {"firstLevel": 1, "every": 2}, "bad": {"every": "often"}},
        "activity": {"IsOpenFromVivoCenter": "1", "Broken": 1},
        "pages": "nowhere",
        "colour": "blue"
    })");
    LogCapture cap;
    // One bad field is enough for false, though the good fields beside it are still applied.
    // Callers must not read false as "nothing changed".
    EXPECT_FALSE(sdk.LoadSettings(settings, "test.json"));
    for (const char* field :
         {"\"channel\"", "\"videoMode\"", "\"videoSeconds\"", "\"exitDialog\"", "\"ready.shop_mfzs\"",
          "\"placements.x\"", "\"interstitial.bad\"", "\"activity.Broken\"", "\"pages\""})
        EXPECT_TRUE(cap.ContainsError(std::string("test.json: ") + field)) << field;
    // An unknown key is mentioned in the log but is not among the errors expected above.
    EXPECT_TRUE(cap.Contains("colour"));
    // Good fields next to bad ones still apply; bad ones keep what was there.
    EXPECT_EQ(sdk.ProjectId(), "p-42");
    // The refused number leaves the name set before loading; the mode, length and dialog setting
    // below keep their defaults.
    EXPECT_EQ(sdk.ChannelName(), "TapTap");
    EXPECT_EQ(sdk.GetVideoMode(), DesktopChannelSdk::VideoMode::AutoComplete);
    EXPECT_DOUBLE_EQ(sdk.VideoSeconds(), 5.0);
    EXPECT_FALSE(sdk.HasExitDialog());
    // "level_win" is not listed, so "*" makes it not ready, while "home_mfzs" has its own true.
    EXPECT_FALSE(sdk.IsAdReady("level_win"));
    EXPECT_TRUE(sdk.IsAdReady("home_mfzs"));
    // From level 1 in steps of 2 the allowed levels are 1, 3, 5 and so on, so 2 is refused and 3
    // passes.
    EXPECT_FALSE(sdk.IsInterstitialAllowed("level_win", 2));
    EXPECT_TRUE(sdk.IsInterstitialAllowed("level_win", 3));
    EXPECT_EQ(sdk.CallActivity("IsOpenFromVivoCenter"), "1");

    std::optional<int> result;
    sdk.OpenAd(
        "home_mfzs", [&](int code, const nlohmann::json&) { result = code; }, nullptr);
    queue.Drain();
    // The refused "videoMode" left AutoComplete in force, so the video finishes by itself with the
    // "rewardResult" of 3 from the same settings.
    EXPECT_EQ(result, 3);
}

TEST(DesktopChannelSdkSettings, NumbersOutOfTheirRangeAreNamedAndKeepTheirValues) {
    struct Case {
        const char* name;
        const char* settings;
        // Some rows give only the quoted field name, others the wording as well, so that the
        // stated range is checked too.
        const char* error;  // after "range.json: "
    };
    // The integers are chosen just outside what an int holds: -2147483649 is one below the lowest.
    // 4294967296 is 2^32, which would become 0 if it were simply narrowed, and so pass for a good
    // first level.
    const Case cases[] = {
        {"video of no length", R"({"videoSeconds": 0})", "\"videoSeconds\" should be a number of seconds above 0"},
        {"video that never ends", R"({"videoSeconds": 1e300})", "\"videoSeconds\" should be a number of seconds above 0, at most 3600"},
        {"video length as text", R"({"videoSeconds": "5"})", "\"videoSeconds\""},
        {"result as a fraction", R"({"rewardResult": 0.5})", "\"rewardResult\" should be an integer"},
        {"result beyond an int", R"({"rewardResult": -2147483649})", "\"rewardResult\" should be an integer"},
        {"first level below 0", R"({"interstitial": {"*": {"firstLevel": -2147483647}}})",
         "\"interstitial.*\" should be an object whose \"firstLevel\" is a whole number, 0 or more"},
        {"negative step", R"({"interstitial": {"level_win": {"every": -1}}})",
         "\"interstitial.level_win\" should be an object whose \"every\" is a whole number, 0 or more"},
        {"step as a fraction", R"({"interstitial": {"*": {"every": 1.5}}})", "\"interstitial.*\""},
        {"first level beyond an int", R"({"interstitial": {"*": {"firstLevel": 4294967296}}})", "\"interstitial.*\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainThreadQueue queue;
        // A new SDK for each row, so a value wrongly accepted in one cannot hide in the next.
        DesktopChannelSdk sdk(queue);
        // A known result to compare with at the end of the row, where a refused "rewardResult"
        // must have left it alone.
        sdk.SetRewardResult(1);
        LogCapture cap;
        EXPECT_FALSE(sdk.LoadSettings(nlohmann::json::parse(c.settings), "range.json"));
        EXPECT_TRUE(cap.ContainsError(std::string("range.json: ") + c.error))
            << (cap.lines.empty() ? "no line" : cap.lines.front().text);
        // What was there before stays.
        EXPECT_DOUBLE_EQ(sdk.VideoSeconds(), 5.0);
        // Had the first level of -2147483647 been taken over with a step of 1, level -1 would be
        // allowed.
        EXPECT_FALSE(sdk.IsInterstitialAllowed("level_win", -1));
        EXPECT_TRUE(sdk.IsInterstitialAllowed("level_win", 3));
        std::optional<int> result;
        sdk.SetPlacementKind("r", Kind::RewardedVideo);
        sdk.OpenAd("r", [&](int code, const nlohmann::json&) { result = code; }, nullptr);
        queue.Drain();
        EXPECT_EQ(result, 1);
    }
    // The edges of each range are good values.
    MainThreadQueue queue;
    DesktopChannelSdk sdk(queue);
    EXPECT_TRUE(sdk.LoadSettings(nlohmann::json::parse(
                                     R"({"videoSeconds": 3600, "interstitial": {"*": {"firstLevel": 0, "every": 0},
                                         "a": {"firstLevel": 2147483647, "every": 2147483647}}})"),
                                 "edges.json"));
    EXPECT_DOUBLE_EQ(sdk.VideoSeconds(), 3600.0);
    EXPECT_FALSE(sdk.IsInterstitialAllowed("b", 0)) << "every 0 refuses every level";
    // The level equals the first one, so the distance is 0, a multiple of any step.
    EXPECT_TRUE(sdk.IsInterstitialAllowed("a", 2147483647));
    EXPECT_FALSE(sdk.IsInterstitialAllowed("a", -2147483647 - 1));
}

TEST(DesktopChannelSdkSettings, ARuleSetFromCodeAtTheEdgesOfTheIntRangeDoesNotOverflow) {
    MainThreadQueue queue;
    DesktopChannelSdk sdk(queue);
    struct Case {
        int firstLevel, every, level;
        bool allowed;
    };
    // These rows stretch the distance to its limits. In the second it is 2147483646 + 2147483648 =
    // 4294967294, which is even. In the last it is 4294967295 = 2 x 2147483647 + 1, so the level
    // is refused.
    const Case cases[] = {
        {-2147483647, 1, 2147483647, true},
        {-2147483647 - 1, 2, 2147483646, true},
        {2147483647, 1, -2147483647 - 1, false},
        {-2147483647 - 1, 2147483647, 2147483647, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstLevel) + " " + std::to_string(c.every) + " " + std::to_string(c.level));
        // The setter takes negative first levels, which the settings loader refuses, so the
        // arithmetic has to cope with the full int range.
        sdk.SetInterstitialRule({c.firstLevel, c.every});
        EXPECT_EQ(sdk.IsInterstitialAllowed("x", c.level), c.allowed);
    }
}

TEST(DesktopChannelSdkSettings, UnreadableFilesLeaveTheSettingsAlone) {
    MainThreadQueue queue;
    DesktopChannelSdk sdk(queue);
    sdk.SetProjectId("kept");
    LogCapture cap;
    EXPECT_FALSE(sdk.LoadSettingsFile("/nonexistent/DesktopChannel.json"));
    EXPECT_TRUE(cap.ContainsError("/nonexistent/DesktopChannel.json"));
    // Valid JSON, but a list rather than an object, so there are no fields to read. The error
    // names the source passed in.
    EXPECT_FALSE(sdk.LoadSettings(nlohmann::json::array({1, 2}), "array.json"));
    EXPECT_TRUE(cap.ContainsError("array.json"));
    EXPECT_EQ(sdk.ProjectId(), "kept");
}

}  // namespace
}  // namespace engine
