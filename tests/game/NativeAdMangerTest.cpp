/*
 * Puts the ad gateway through its requests against a test SDK and checks what the player sees and
 * which calls get through. A test sets readiness, results or the channel, calls the gateway, lets
 * frames pass where answers or tips need them, and then reads the SDK's call log, its native views
 * and banner, and the tips on screen. GlobalDate holds the channel and the banner flag for the
 * whole process, so tests that depend on them set both first. The last tests cover how the gateway
 * and SingletonBehaviour keep to one instance.
 */
#include "tests/game/HudFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game::test {
namespace {

using namespace engine;

class GatewayTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        ads = SpawnGateway();
        ASSERT_TRUE(ads);
        // Gives the gateway one frame to start before a test calls it.
        Frames(1);
    }
    NativeAdManger* ads = nullptr;
};

// A placement that isn't ready is answered with a tip and never reaches the SDK. A view closed
// early does reach it but earns only a tip, and a full view runs the callback without one.
TEST_F(GatewayTest, RewardRunsOnlyInsideTheCompletionCallbackAfterAFullView) {
    struct Case {
        const char* name;
        bool ready;
        int result;
        bool withCallback;
        bool rewarded;
        const char* tip;  // nullptr: none
    };
    const Case cases[] = {
        {"not ready", false, AdResult::Completed, true, false, "视频广告未加载完成，请稍后再试！"},
        {"closed early", true, AdResult::ClosedEarly, true, false, "视频广告未观看完整！"},
        {"watched", true, AdResult::Completed, true, true, nullptr},
        {"watched, no callback", true, AdResult::Completed, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames(60);  // earlier tips gone and the same text allowed again
        ads->cur_tip.clear();
        sdk.SetReady("double_mfzs", c.ready);
        sdk.SetRewardResult(c.result);
        sdk.ClearCallLog();
        LogCapture cap;
        bool rewarded = false;
        // The last case passes an empty function, so a completed view must also be handled when
        // there is nothing to call.
        ads->OpenAd("double_mfzs", c.withCallback ? std::function<void()>([&] { rewarded = true; }) : nullptr);
        EXPECT_FALSE(rewarded) << "never inside the request";
        EXPECT_TRUE(cap.Contains(std::string("Check AD Ready:: </b></color>double_mfzs:") + (c.ready ? "True" : "False")));
        EXPECT_EQ(SdkCalls("OpenAd double_mfzs"), c.ready ? 1 : 0);
        // The result arrives on a later frame, so the reward and the tips can be read only after
        // some frames have run.
        Frames(2);
        EXPECT_EQ(rewarded, c.rewarded);
        Entity* tip = ads->p_tip.Get();
        EXPECT_EQ(LiveTips(tip), c.tip ? 1 : 0);
        if (c.tip) {
            EXPECT_EQ(ads->tip_txt->text, c.tip);
        }
    }
}

TEST_F(GatewayTest, InterstitialsFollowTheChannelsLevelRule) {
    // With this rule, levels 2 and 4 show the ad while 1 and 3 don't.
    sdk.SetInterstitialRule("level_win", {2, 2});
    struct Case {
        int level;
        bool shown;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}}) {
        DateManager::Instance().level = c.level;
        sdk.ClearCallLog();
        LogCapture cap;
        ads->OpenPlaqueAd("level_win", 1.5f);
        // This line is logged whether or not the ad is shown. A refusal shows only in the second
        // message and in the missing SDK call.
        EXPECT_TRUE(cap.Contains("OPEN PlaqueAD:: </b></color>level_win"));
        EXPECT_EQ(cap.Contains("当前插屏，不显示"), !c.shown) << c.level;
        EXPECT_EQ(SdkCalls("OpenAd level_win"), c.shown ? 1 : 0) << c.level;
    }
}

// Walks each channel through opening, hiding, showing again and clearing a native view, with a
// banner already on screen. On Huawei the banner stays throughout; on the others it makes way and
// comes back after the clearing.
TEST_F(GatewayTest, NativeViewAndBannerShareTheScreenOnlyOnHuawei) {
    for (const char* channel : {"vivo", "oppo", "huawei"}) {
        SCOPED_TRACE(channel);
        GlobalDate::channel = channel;
        // Reset for each channel, because on Huawei a flag left set would keep the banner from
        // opening at all.
        GlobalDate::isOpenBanner = false;
        ads->OpenBanner();
        ASSERT_EQ(sdk.BannerPlacement(), "banner");
        const bool huawei = std::string(channel) == "huawei";

        // Readiness has to be settled before the banner is taken down, or a failed request would
        // leave the screen with neither.
        sdk.SetReady("load_msg", false);
        ads->OpenNativeAd(0);
        EXPECT_FALSE(ads->isOpenYs) << "nothing ready: nothing opened";
        EXPECT_EQ(sdk.BannerPlacement(), "banner");

        sdk.SetReady("load_msg", true);
        ads->OpenNativeAd(0);
        EXPECT_TRUE(ads->isOpenYs);
        ASSERT_EQ(sdk.NativeViews().size(), 1u);
        EXPECT_EQ(sdk.NativeViews()[0].placement, "load_msg");
        EXPECT_EQ(sdk.NativeViews()[0].area, NativeAdManger::AreaOf(ads->ysPlane.Get()));
        // Rules out a match between two empty areas in the check above.
        EXPECT_GT(sdk.NativeViews()[0].area.width, 0);
        EXPECT_EQ(sdk.BannerPlacement().empty(), !huawei);

        // A popup hides the native view for a while; it stays "open".
        ads->OpenNoYsView();
        // Two states are kept apart here: the SDK no longer has the view, while isOpenYs remembers
        // that it should return. CloseNoYsView relies on that to bring it back.
        EXPECT_TRUE(sdk.NativeViews().empty());
        EXPECT_TRUE(ads->isOpenYs);
        ads->CloseNoYsView();
        EXPECT_EQ(sdk.NativeViews().size(), 1u);

        LogCapture cap;
        ads->ClearNativeAd();
        EXPECT_TRUE(cap.Contains("清理原生"));
        EXPECT_FALSE(ads->isOpenYs);
        EXPECT_TRUE(sdk.NativeViews().empty());
        EXPECT_EQ(sdk.BannerPlacement(), "banner");
        LogCapture again;
        ads->ClearNativeAd();
        EXPECT_FALSE(again.Contains("清理原生")) << "nothing left to clear";
        // Takes the banner down, so the next channel starts with an empty screen.
        ads->CloseBanner();
    }
}

// The flag ends up set on both channels, but it holds back the second request only on Huawei.
TEST_F(GatewayTest, BannerOpensOncePerRunOnHuaweiOnly) {
    for (const char* channel : {"huawei", "oppo"}) {
        GlobalDate::channel = channel;
        GlobalDate::isOpenBanner = false;
        sdk.ClearCallLog();
        ads->OpenBanner();
        ads->OpenBanner();
        EXPECT_EQ(SdkCalls("OpenAd banner"), std::string(channel) == "huawei" ? 1 : 2) << channel;
        EXPECT_TRUE(GlobalDate::isOpenBanner);
    }
}

// closePushPanel counts the hides still open: two hides take it to 2, the first show to 1 with the
// view still hidden, and the second to 0, which brings the view back.
TEST_F(GatewayTest, CrossPromotionHidesNest) {
    // Looks at the views the SDK has now and not at the call log, so it tells the present state
    // and not the history.
    auto shown = [&] {
        for (const NativeView& v : sdk.NativeViews())
            if (v.placement == "mini_video") return true;
        return false;
    };
    // The count must not go below 0 here, or the next hide would only bring it back to 0 and the
    // view would stay.
    ads->OpenPushView();  // nothing hidden: shown at once, the count stays at 0
    EXPECT_EQ(ads->closePushPanel, 0);
    EXPECT_TRUE(shown());
    ads->ClosePushView();
    ads->ClosePushView();
    EXPECT_EQ(ads->closePushPanel, 2);
    EXPECT_FALSE(shown());
    EXPECT_EQ(SdkCalls("CloseAd mini_video"), 1) << "only the first hide reaches the SDK";
    ads->OpenPushView();
    EXPECT_FALSE(shown()) << "two hides need two shows";
    ads->OpenPushView();
    EXPECT_TRUE(shown());
    EXPECT_EQ(ads->closePushPanel, 0);
}

TEST_F(GatewayTest, TipsStackInScaledTimeAndTheSameTextIsNotRepeatedWithin300ms) {
    Entity* tpl = ads->p_tip.Get();
    ads->PopTip("A");
    Frames(3);  // 0.1 s
    ads->PopTip("A");
    EXPECT_EQ(LiveTips(tpl), 1) << "same text within 0.3 s";
    ads->PopTip("B");
    EXPECT_EQ(LiveTips(tpl), 2) << "another text stacks";
    // Ten frames are a third of a second, just over the 0.3 s limit. Even the oldest tip is then
    // under half a second old, so all of them are still on screen when time is frozen below.
    Frames(10);
    ads->PopTip("B");
    EXPECT_EQ(LiveTips(tpl), 3) << "same text after 0.3 s";

    // Frozen game: the tips stand still and stay.
    world->time.timeScale = 0;
    // Three seconds of frames, longer than a tip's life of 1.6 s, so tips that ran on real time
    // would be gone by now.
    Frames(90);
    EXPECT_EQ(LiveTips(tpl), 3);
    world->time.timeScale = 1;
    Frames(60);  // 0.8 s delay + 0.8 s rise
    EXPECT_EQ(LiveTips(tpl), 0);
}

TEST_F(GatewayTest, ExitPanelButtons) {
    Entity* panel = ads->exitPanel.Get();
    panel->SetActive(true);
    // A paused game, so the continue button has to restart time as well as close the panel.
    world->time.timeScale = 0;
    panel->Find("BtnContinue")->GetComponent<Button>()->Press();
    EXPECT_EQ(world->time.timeScale, 1);
    EXPECT_FALSE(panel->ActiveSelf());
    LogCapture cap;
    ads->OnCloseGame();
    // Quitting is only a request noted by the world, so the test itself carries on.
    EXPECT_TRUE(world->QuitRequested());
    EXPECT_TRUE(cap.Contains("java.lang.System.exit(0)"));
}

TEST_F(GatewayTest, OneGatewaySurvivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    world->SetSceneList({"Scenes/Startup"});
    ASSERT_EQ(NativeAdManger::Instance(), ads);
    ASSERT_TRUE(world->LoadSceneNow(0));
    Frames(1);
    ASSERT_EQ(NativeAdManger::Instance(), ads) << "kept across the load";
    // The move to the persistent scene is what saves the gateway, since a load replaces the
    // ordinary scene and its entities.
    EXPECT_EQ(ads->GetEntity()->GetScene(), &world->PersistentScene());

    // The copy a reloaded scene brings along.
    NativeAdManger* copy = SpawnGateway();
    ASSERT_TRUE(copy);
    // Taken before the frame, because copy itself dangles once its entity has been destroyed.
    Ref<Entity> copyEntity(copy->GetEntity());
    Frames(1);
    EXPECT_FALSE(copyEntity) << "the copy's whole entity is gone";
    EXPECT_EQ(NativeAdManger::Instance(), ads);
    EXPECT_EQ(world->FindObjectsOfType<NativeAdManger>().size(), 1u);
}

TEST_F(GatewayTest, SingletonBaseFindsCreatesAndRefusesCopies) {
    LogCapture cap;
    // No such object exists yet, so asking for the instance creates an entity named after the type
    // and puts the component on it.
    VivoCenterController* vivo = SingletonBehaviour<VivoCenterController>::Instance();
    ASSERT_TRUE(vivo);
    EXPECT_TRUE(cap.Contains("Create singleton object: VivoCenterController"));
    EXPECT_EQ(vivo->GetEntity()->Name(), "VivoCenterController");
    EXPECT_TRUE(SingletonBehaviour<VivoCenterController>::IsInstantiated());

    // A second one removes its component, not its entity.
    Entity* other = world->CreateEntity("Other");
    // Unlike a second gateway, which takes its whole entity with it, a second component of this
    // kind leaves its entity alive, so it can share one with other components.
    Ref<VivoCenterController> second(other->AddComponent<VivoCenterController>());
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_TRUE(other->IsLive());
    EXPECT_EQ(SingletonBehaviour<VivoCenterController>::Instance(), vivo);

    // Only "1" means the game was started from the game centre.
    for (auto [answer, expected] : {std::pair{"1", true}, {"0", false}, {"", false}, {"true", false}}) {
        sdk.SetActivityAnswer("IsOpenFromVivoCenter", answer);
        EXPECT_EQ(vivo->IsOpenFromVivoCenter(), expected) << answer;
    }

    // Without a world nothing can be made.
    world.reset();
    // The lookup comes first and logs that nothing was found; only then does the attempt to create
    // one fail with an error. The caller gets null.
    LogCapture none;
    EXPECT_EQ(SingletonBehaviour<VivoCenterController>::Instance(), nullptr);
    EXPECT_TRUE(none.Contains("Can't find singleton object: VivoCenterController"));
    EXPECT_TRUE(none.ContainsError("Can't create singleton object: VivoCenterController"));
}

}  // namespace
}  // namespace game::test
