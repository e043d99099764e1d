// The desktop channel SDK's advertisements on the canvas: what shows, what the player's taps and
// script clicks reach, what the game is told, and that the overlay outlives scene loads.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/AdOverlaySystem.h"
#include "engine/platform/Services.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

using Kind = DesktopChannelSdk::PlacementKind;
// One frame lasts a thirtieth of a second, so the two-second video set up in the fixture runs for
// about 60 frames.
constexpr float kDt = 1 / 30.f;

// The app's frame, in its order: the SDK's clock and the main-thread queue, then the world.
struct AdOverlayFixture : ::testing::Test {
    // Declared before the SDK, which is bound to it by reference. Members go in reverse order, so
    // the queue outlives the SDK.
    MainThreadQueue queue;
    DesktopChannelSdk sdk{queue};
    World world;
    // Result codes in the order the callbacks ran. Keeping them in a list rather than one value
    // lets a test notice a second report of the same advertisement.
    std::vector<int> results;
    std::thread::id calledOn;
    std::vector<std::string> gameTaps;

    // Input and Services are reached through static calls, so state left by another test would
    // leak in. The reset comes first, and publishing the SDK through Services is what lets the
    // overlay system in the world find it.
    AdOverlayFixture() {
        test::ResetInput();
        // In this mode an advertisement stays open until it is closed or runs out, which gives the
        // overlay something to draw.
        sdk.SetVideoMode(DesktopChannelSdk::VideoMode::Overlay);
        sdk.SetVideoSeconds(2);
        sdk.SetPlacementKind("home_mfzs", Kind::RewardedVideo);
        sdk.SetPlacementKind("level_win", Kind::Interstitial);
        sdk.SetPlacementKind("banner", Kind::Banner);
        sdk.SetPlacementKind("load_msg", Kind::Native);
        Services::Set(&sdk, nullptr, nullptr, nullptr, nullptr);
    }
    // The destructor body runs before the members are destroyed, so Services drops its pointer
    // while the SDK still exists.
    ~AdOverlayFixture() override {
        Services::Clear();
        test::ResetInput();
    }

    // The order matters. A click or key handled inside world.Frame closes the advertisement after
    // this frame's Drain has already run, so the result waits in the queue for the Drain of the
    // next call. Tests therefore need one more frame to see a result than to see the overlay go.
    void Frame() {
        sdk.Tick(kDt);
        queue.Drain();
        world.Frame(kDt);
        Input::EndFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Press and release are queued together and handled in the single frame that follows.
    void Tap(vec2 p) {
        Input::QueuePointer({PointerPhase::Down, p});
        Input::QueuePointer({PointerPhase::Up, p});
        Frame();
    }
    // The callback captures the fixture, so it may run only while the fixture lives. It also notes
    // the thread it runs on, to be compared with the test's own.
    AdCallback Recorder() {
        return [this](int code, const nlohmann::json&) {
            results.push_back(code);
            calledOn = std::this_thread::get_id();
        };
    }
    // Null while there is nothing to show, so tests use it both to find the canvas and to check
    // that it is gone.
    Entity* Overlay() { return world.GetSystem<AdOverlaySystem>()->Root(); }
    // A missing entity or component gives a marker holding the path instead of a crash, so a
    // failed comparison says which node was absent.
    std::string TextAt(const std::string& path) {
        Entity* e = world.Find(path);
        Text* t = e ? e->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    // A missing entity gives a default Rect, which makes the size checks in ExpectRect fail rather
    // than dereferencing null.
    Rect RectOf(const std::string& path) {
        Entity* e = world.Find(path);
        return e ? RectTransform::LayoutOf(*e).CanvasRect() : Rect{};
    }
    // A full-screen game button beneath everything, recording the taps that reach the game.
    void AddGameButton() {
        Entity* canvas = world.CreateEntity("GameCanvas");
        // A high sorting order, so that the overlay has to outrank a game canvas which itself
        // claims to be near the top.
        canvas->AddComponent<Canvas>()->sortingOrder = 1000;
        Entity* b = world.CreateEntity("Fire", canvas);
        auto* rt = b->AddComponent<RectTransform>();
        // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so a
        // tap anywhere would reach it if nothing lay above.
        rt->anchorMin = vec2(0);
        rt->anchorMax = vec2(1);
        rt->sizeDelta = vec2(0);
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([this] { gameTaps.push_back("Fire"); });
    }
};

// Compares position and size in canvas units, with a small tolerance for layout arithmetic in
// floats.
void ExpectRect(const Rect& r, vec2 min, vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3);
    EXPECT_NEAR(r.min.y, min.y, 1e-3);
    EXPECT_NEAR(r.size.x, size.x, 1e-3);
    EXPECT_NEAR(r.size.y, size.y, 1e-3);
}

TEST_F(AdOverlayFixture, RewardedVideoCoversTheScreenWithItsCountdownAboveEveryCanvas) {
    AddGameButton();
    Frame();
    EXPECT_EQ(Overlay(), nullptr) << "nothing shown, nothing built";

    sdk.OpenAd("home_mfzs", Recorder(), nullptr);
    Frame();
    Entity* root = Overlay();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Path(), "AdOverlay");
    EXPECT_EQ(root->GetScene(), &world.PersistentScene());
    // The game canvas sorts at 1000, so coming last in this list shows that the overlay sorts
    // above even that.
    EXPECT_EQ(Canvas::RootCanvases(world).back(), root->GetComponent<Canvas>()) << "drawn last, so on top";
    ExpectRect(RectOf("AdOverlay/Screen"), {0, 0}, {720, 1280});
    EXPECT_EQ(TextAt("AdOverlay/Screen/Title"), "home_mfzs");
    // One tick has already passed, leaving about 1.97 s. Cutting off the fraction would show 1, so
    // the label must round up.
    EXPECT_EQ(TextAt("AdOverlay/Screen/Countdown"), "2");
    EXPECT_EQ(TextAt("AdOverlay/Screen/Close/Label"), "关闭");
    // The quit button belongs to the exit dialog, which shares the Screen node with the
    // full-screen advertisements.
    EXPECT_EQ(world.Find("AdOverlay/Screen/Quit"), nullptr);

    // Taps anywhere but the close button stop at the overlay.
    for (vec2 p : {vec2(360, 640), vec2(5, 5), vec2(715, 1275)}) Tap(p);
    EXPECT_TRUE(gameTaps.empty());
    EXPECT_EQ(world.GetSystem<UISystem>()->Raycast({360, 640}), world.Find("AdOverlay/Screen"));

    // With the frame after opening and the three taps, this makes 34 ticks, or 34/30 = 1.13 s.
    // About 0.87 s is left, shown as 1.
    Frames(30);  // about 1.07 s of 2
    EXPECT_EQ(TextAt("AdOverlay/Screen/Countdown"), "1");
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Overlay(), root) << "the same canvas, its countdown updated in place";
}

TEST_F(AdOverlayFixture, CloseButtonReportsOnTheMainThreadAtTheNextFrame) {
    enum class How { Tap, ScriptClick, BackKey };
    struct Case {
        const char* name;
        const char* placement;
        How how;
        // Closing a rewarded video before its countdown ends gives ClosedEarly. An interstitial
        // has no countdown to sit through, so closing it counts as Completed.
        int expected;
    };
    const Case cases[] = {
        {"video tapped closed early", "home_mfzs", How::Tap, AdResult::ClosedEarly},
        {"video closed by a script click", "home_mfzs", How::ScriptClick, AdResult::ClosedEarly},
        {"video closed by the back key", "home_mfzs", How::BackKey, AdResult::ClosedEarly},
        {"interstitial closed", "level_win", How::Tap, AdResult::Completed},
        {"interstitial closed by the back key", "level_win", How::BackKey, AdResult::Completed},
    };
    AddGameButton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what the previous case recorded, including its final
        // game tap, has to be cleared.
        results.clear();
        gameTaps.clear();
        sdk.OpenAd(c.placement, Recorder(), nullptr);
        Frame();
        ASSERT_NE(Overlay(), nullptr);
        EXPECT_EQ(TextAt("AdOverlay/Screen/Title"), c.placement);
        // The countdown node must exist for a rewarded video and be absent for an interstitial.
        // The kind is read from the SDK, so the table needs no column for it.
        EXPECT_EQ(world.Find("AdOverlay/Screen/Countdown") != nullptr,
                  sdk.Overlay().kind == AdOverlayKind::RewardedVideo);

        if (c.how == How::ScriptClick) {
            // Addresses the button by its path rather than by a screen position; the click is
            // handled in the next world frame.
            Input::QueueClick("AdOverlay/Screen/Close");
            Frame();
        } else if (c.how == How::BackKey) {
            // Frame is written out here because the key state has to be checked between
            // world.Frame, where the overlay consumes the press, and EndFrame, which closes the
            // frame's input.
            Input::PressKey("escape");
            sdk.Tick(kDt);
            queue.Drain();
            world.Frame(kDt);
            EXPECT_FALSE(Input::GetKeyDown("escape")) << "the game beneath never sees that press";
            Input::EndFrame();
        } else {
            // The position comes from the laid-out button, so it relies on the frame run just
            // after the advertisement was opened.
            Tap(RectOf("AdOverlay/Screen/Close").Center());
        }
        EXPECT_TRUE(results.empty()) << "never inside the frame that closed it";
        EXPECT_EQ(Overlay(), nullptr) << "gone once closed";
        Frame();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected);
        EXPECT_EQ(calledOn, std::this_thread::get_id());
        EXPECT_TRUE(gameTaps.empty()) << "the close tap is not the game's";

        // The same point was blocked while the overlay covered the screen; now the tap must reach
        // the button beneath.
        Tap({360, 640});
        EXPECT_EQ(gameTaps.size(), 1u) << "the game takes taps again";
    }
}

TEST_F(AdOverlayFixture, CountdownRunningOutReportsCompletedAndRemovesTheOverlay) {
    sdk.OpenAd("home_mfzs", Recorder(), nullptr);
    int frames = 0;
    // The limit of 200 frames turns a countdown that never ends into a failed check instead of a
    // hang.
    while (sdk.Overlay().kind != AdOverlayKind::None && frames < 200) {
        Frame();
        ++frames;
        if (sdk.Overlay().kind != AdOverlayKind::None) {
            EXPECT_NE(Overlay(), nullptr);
        }
    }
    // 2 s at 30 frames a second is 60 frames. The tolerance accepts 59 to 61, since adding up
    // rounded steps may end a frame to either side.
    EXPECT_NEAR(frames, 2 / kDt, 1.5);
    Frame();  // the callback runs at the drain that follows
    EXPECT_EQ(Overlay(), nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], AdResult::Completed);
    Frames(3);
    EXPECT_EQ(results.size(), 1u) << "reported once";
}

// A card's text is looked up by placement, then under "*", and falls back to the placement's own
// name when neither is set.
TEST_F(AdOverlayFixture, CardsShowTheSettingsLineForTheirPlacement) {
    sdk.OpenAd("banner", nullptr, nullptr);
    sdk.OpenNativeView({100, 300, 400, 200}, "load_msg");
    Frame();
    EXPECT_EQ(TextAt("AdOverlay/Banner/Label"), "banner") << "no texts: the placement's name";

    // Texts arriving while the cards show redraw them; "*" covers the placements not listed.
    EXPECT_TRUE(sdk.LoadSettings(nlohmann::json::parse(R"({"texts": {"banner": "新剑上架", "*": "广告"}})"),
                                 "test"));
    // Nothing is reopened between the two checks, so the cards already on screen must pick up the
    // new texts by themselves.
    Frame();
    EXPECT_EQ(TextAt("AdOverlay/Banner/Label"), "新剑上架");
    EXPECT_EQ(TextAt("AdOverlay/Native_load_msg/Label"), "广告");

    sdk.OpenAd("home_mfzs", Recorder(), nullptr);
    Frame();
    EXPECT_EQ(TextAt("AdOverlay/Screen/Title"), "广告");

    // A bad value is refused and keeps what was there.
    EXPECT_FALSE(sdk.LoadSettings(nlohmann::json::parse(R"({"texts": {"banner": 3}})"), "test"));
    Frame();
    EXPECT_EQ(TextAt("AdOverlay/Banner/Label"), "新剑上架");
}

TEST_F(AdOverlayFixture, BannerStripAndNativePanelsSitUnderTheFullScreenOverlay) {
    sdk.OpenAd("banner", nullptr, nullptr);
    Frame();
    ASSERT_NE(Overlay(), nullptr);
    ExpectRect(RectOf("AdOverlay/Banner"), {0, 0}, {720, 110});
    EXPECT_EQ(TextAt("AdOverlay/Banner/Label"), "banner");
    EXPECT_EQ(world.Find("AdOverlay/Screen"), nullptr) << "a banner covers only its strip";

    sdk.OpenNativeView({100, 300, 400, 200}, "load_msg");
    Frame();
    // The requested area reaches the canvas unchanged here, position and size alike.
    ExpectRect(RectOf("AdOverlay/Native_load_msg"), {100, 300}, {400, 200});
    EXPECT_EQ(TextAt("AdOverlay/Native_load_msg/Label"), "load_msg");
    // The point (300, 400) lies inside the panel, which spans 100 to 500 across and 300 to 500 up.
    // The same point is tried again below once the full-screen overlay is open.
    EXPECT_EQ(world.GetSystem<UISystem>()->Raycast({300, 400}), world.Find("AdOverlay/Native_load_msg"));

    sdk.OpenAd("home_mfzs", Recorder(), nullptr);
    Frame();
    Entity* root = Overlay();
    ASSERT_NE(root, nullptr);
    // Children are drawn in order, so the last one lies on top and also takes the taps.
    EXPECT_EQ(root->Child(root->ChildCount() - 1), world.Find("AdOverlay/Screen")) << "drawn over the others";
    EXPECT_EQ(world.GetSystem<UISystem>()->Raycast({300, 400}), world.Find("AdOverlay/Screen"));
    EXPECT_NE(world.Find("AdOverlay/Banner"), nullptr);

    // Closing the full-screen part must leave the banner and native panel alone; they go by their
    // own placement names.
    Input::QueueClick("AdOverlay/Screen/Close");
    Frame();
    EXPECT_EQ(world.Find("AdOverlay/Screen"), nullptr);
    EXPECT_NE(world.Find("AdOverlay/Native_load_msg"), nullptr);
    sdk.CloseAd("load_msg");
    sdk.CloseAd("banner");
    Frame();
    EXPECT_EQ(Overlay(), nullptr) << "nothing left to show";
}

TEST_F(AdOverlayFixture, UnusableNativeAreaIsReportedOnceAndNotDrawn) {
    LogCapture cap;
    sdk.OpenNativeView({NAN, 0, 100, 100}, "load_msg");
    sdk.OpenNativeView({0, 0, 0, 100}, "mini_video");
    // Three frames with the bad views still requested: reporting them in each frame would log six
    // errors instead of the two expected below.
    Frames(3);
    EXPECT_EQ(world.Find("AdOverlay/Native_load_msg"), nullptr);
    EXPECT_EQ(world.Find("AdOverlay/Native_mini_video"), nullptr);
    EXPECT_TRUE(cap.ContainsError("native view \"load_msg\" has an unusable screen area"));
    EXPECT_TRUE(cap.ContainsError("native view \"mini_video\" has an unusable screen area"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

// The dialog uses the same Screen and Close nodes as an advertisement, with other labels and an
// added Quit button.
TEST_F(AdOverlayFixture, ExitDialogCancelsOrQuits) {
    sdk.SetExitDialog(true);
    int quits = 0;
    sdk.SetQuitHandler([&] { ++quits; });
    // The back key cancels, as on any desktop dialog.
    for (const char* button : {"Close", "Quit", "back key"}) {
        SCOPED_TRACE(button);
        sdk.ShowExitDialog();
        Frame();
        EXPECT_EQ(TextAt("AdOverlay/Screen/Title"), "退出游戏？");
        EXPECT_EQ(TextAt("AdOverlay/Screen/Close/Label"), "取消");
        EXPECT_EQ(TextAt("AdOverlay/Screen/Quit/Label"), "退出");
        if (std::string(button) == "back key")
            Input::PressKey("escape");
        else
            Input::QueueClick(std::string("AdOverlay/Screen/") + button);
        // The first frame handles the click or key and removes the dialog; the second drains the
        // queue, which is where a confirmed quit reaches the handler.
        Frames(2);
        EXPECT_EQ(Overlay(), nullptr);
    }
    // Three rounds were played, and only the one that pressed Quit may reach the handler.
    EXPECT_EQ(quits, 1);
}

TEST_F(AdOverlayFixture, OverlaySurvivesASceneLoad) {
    Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/ui-run");
    world.SetSceneList({"Scenes/Menu"});
    ASSERT_TRUE(world.LoadSceneNow(0));
    // A Ref turns false once its entity is destroyed, where a raw pointer would be left dangling.
    // This is how the test tells a replaced scene from a kept one.
    Ref<Entity> menuCanvas(world.Find("Canvas"));
    ASSERT_TRUE(menuCanvas);

    sdk.OpenAd("home_mfzs", Recorder(), nullptr);
    Frame();
    Ref<Entity> root(Overlay());
    ASSERT_TRUE(root);
    // Unlike LoadSceneNow above, this asks for a load that is carried out during the following
    // frame, while the overlay is open.
    world.LoadScene(0);
    Frame();
    // The assets directory and cache are shared by the whole process, so they are put back before
    // later tests load anything.
    Resources::SetAssetsDir(STILLCUT_ASSETS_DIR);
    Resources::ClearCache();
    EXPECT_FALSE(menuCanvas) << "the scene was replaced";
    EXPECT_NE(world.Find("Canvas"), nullptr);
    EXPECT_EQ(Overlay(), root.Get()) << "the same overlay, kept across the load";
    EXPECT_NE(world.Find("AdOverlay/Screen/Close"), nullptr);

    // The button must still be wired to the SDK after the load: one frame takes the click and the
    // next delivers the result.
    Input::QueueClick("AdOverlay/Screen/Close");
    Frames(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], AdResult::ClosedEarly);
}

// A store build's SDK, as far as this system can tell: not the desktop one.
class OtherChannelSdk final : public ChannelSdk {
public:
    std::string ProjectId() const override { return "other"; }
    std::string ChannelName() const override { return "other"; }
    bool IsAdReady(std::string_view) override { return true; }
    // Drops the callback and shows nothing. The test opens its advertisements through the desktop
    // SDK, so nobody waits for this one.
    void OpenAd(std::string_view, AdCallback, const nlohmann::json&) override {}
    void CloseAd(std::string_view) override {}
    void OpenNativeView(const ScreenRect&, std::string_view) override {}
    void OpenNativeViewWhenReady(const ScreenRect&, std::string_view) override {}
    bool IsInterstitialAllowed(std::string_view, int) override { return true; }
    void LevelStarted(std::string_view) override {}
    void LevelFinished(std::string_view, std::string_view) override {}
    void LevelFailed(std::string_view, std::string_view) override {}
    bool HasExitDialog() const override { return false; }
    void ShowExitDialog() override {}
    void OpenMoreGames() override {}
    void OpenPrivacyPolicy() override {}
    void OpenUserAgreement() override {}
    std::string CallActivity(std::string_view) override { return {}; }
    void SetActivityMessageHandler(ActivityMessageHandler) override {}
};

TEST_F(AdOverlayFixture, NothingIsDrawnUnlessTheChannelIsTheDesktopOne) {
    OtherChannelSdk other;
    // The casts give both elements the type ChannelSdk*, which the braced list needs to deduce a
    // single element type.
    for (ChannelSdk* channel : {static_cast<ChannelSdk*>(&other), static_cast<ChannelSdk*>(nullptr)}) {
        SCOPED_TRACE(channel ? "another SDK" : "no SDK");
        // The previous round left another channel, or none, in place, so the desktop one is put
        // back to bring the overlay up again.
        Services::Set(&sdk, nullptr, nullptr, nullptr, nullptr);
        // Swapping the channel removes the drawing but does not close the advertisement in the
        // SDK. It is still open in the second round, where opening another would be refused.
        if (sdk.Overlay().kind == AdOverlayKind::None) sdk.OpenAd("home_mfzs", Recorder(), nullptr);
        Frame();
        ASSERT_NE(Overlay(), nullptr);
        Services::Set(channel, nullptr, nullptr, nullptr, nullptr);
        Frame();
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_EQ(world.Find("AdOverlay"), nullptr);
    }
}

}  // namespace
}  // namespace engine
