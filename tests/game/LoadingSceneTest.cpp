/*
 * Steps the start-up loader and the loading panel through a small fixture world by hand, checking
 * what they show, when the load of the game scene begins and when that scene opens. SetUp points
 * process-wide objects (the progress record, the services, the asset folder) at fixture members,
 * so TearDown has to undo it. Open then builds a new world for the chosen channel, and each test
 * advances it with frame lengths it picks. Once InGameScene turns true the start-up scene's
 * widgets must no longer be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/DesktopChannelSdk.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/LoadingPanel.h"
#include "game/core/LoadingScene.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace game {
namespace {

using namespace engine;
namespace fs = std::filesystem;

// Keeps one list for the three calls, so a single comparison checks their order and arguments
// together.
struct RecordingCrashReporter : CrashReporter {
    std::vector<std::string> calls;
    void SetDebug(bool debug) override { calls.push_back(debug ? "debug on" : "debug off"); }
    void Initialize(std::string_view appId) override { calls.push_back("init " + std::string(appId)); }
    void EnableExceptionHandler() override { calls.push_back("handler"); }
};

// The percentage a label shows ("37%" or "正在加载中......(37%)").
int Percent(const std::string& text) {
    // The text must hold a '%' with a digit right before it. For "正在加载中......(37%)" the walk back
    // from '%' passes 7 and 3, stops at the bracket, and "37" is converted.
    const size_t end = text.find('%');
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1]))) --begin;
    return std::stoi(text.substr(begin, end - begin));
}

// The start-up scene of the fixtures (Scenes/Loading), whose scene 1 is a one-entity scene.
class LoadingTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test programs running at the same time apart, and
    // the first remove_all clears what an earlier process with the same id may have left. The
    // store must be open before the progress record is pointed at it.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stillcut-loading-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        DateManager::Instance().UseStore(&store);
        DateManager::Instance().Reset();
        GameDate::Reset();
        GlobalDate::Reset();
        Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/game");
        sdk.SetProjectId("stillcut-42");
        build.crashReporterId = "crash-id-7";
        Services::Set(&sdk, nullptr, nullptr, &crash, &build);
    }
    // The world goes first, while the store and services its components can reach are still
    // installed. The global pointers are then cleared before the members they point to are
    // destroyed.
    void TearDown() override {
        world.reset();
        Services::Clear();
        Resources::SetAssetsDir(STILLCUT_ASSETS_DIR);
        DateManager::Instance().UseStore(nullptr);
        DateManager::Instance().Reset();
        GameDate::Reset();
        GlobalDate::Reset();
        fs::remove_all(dir);
    }
    // Loads the start-up scene; nothing has run yet.
    void Open(const std::string& channel) {
        sdk.SetChannel(channel);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        // The order gives the scene indices: 0 is loaded here, 1 is the target InGameScene looks
        // for.
        world->SetSceneList({"Scenes/Loading", "Scenes/LoadingTarget"});
        ASSERT_TRUE(world->LoadSceneNow(0));
        Entity* loader = world->Find("Loader");
        ASSERT_TRUE(loader);
        // A Ref turns false when the loader is destroyed with its scene. The bar, text and logo
        // are plain pointers that give no such sign, so tests check the scene before using them.
        scene = loader->GetComponent<LoadingScene>();
        bar = world->Find("Canvas/Bar")->GetComponent<Image>();
        text = world->Find("Canvas/Text")->GetComponent<Text>();
        logo = world->Find("Canvas/Logo");
    }
    bool InGameScene() { return world->ActiveScene().Index() == 1 && world->Find("Arrived"); }

    fs::path dir;
    PreferenceStore store;
    MainThreadQueue queue;
    // Built from the queue, which therefore has to be declared above it.
    DesktopChannelSdk sdk{queue};
    RecordingCrashReporter crash;
    BuildSettings build;
    std::unique_ptr<World> world;
    Ref<LoadingScene> scene;
    Image* bar = nullptr;
    Text* text = nullptr;
    Entity* logo = nullptr;
};

TEST_F(LoadingTest, StartUpLoadsProgressLearnsTheChannelAndSetsUpTheCrashReporter) {
    // Stored before the world opens, because the first frame is what reads the level into the
    // progress record.
    store.SetInt("lvlV20", 17);
    LogCapture cap;
    Open("vivo");
    world->Frame(1 / 30.f);
    EXPECT_EQ(DateManager::Instance().Level(), 17);
    EXPECT_EQ(GlobalDate::channel, "vivo");
    EXPECT_TRUE(cap.Contains("项目ID：stillcut-42"));
    EXPECT_TRUE(cap.Contains("渠道：vivo"));
    EXPECT_EQ(crash.calls, (std::vector<std::string>{"debug on", "init crash-id-7", "handler"}));
    EXPECT_EQ(text->text, "0%");
    EXPECT_EQ(bar->FillAmount(), 0);
}

// The match is exact and case-sensitive: "Huawei" with a capital keeps its logo.
TEST_F(LoadingTest, LogoIsHiddenOnlyOnTheHuaweiChannels) {
    const std::pair<const char*, bool> cases[] = {{"huawei", false}, {"huaweisd", false}, {"vivo", true},
                                                  {"oppo", true},    {"TapTap", true},    {"ad4399", true},
                                                  {"Huawei", true}};
    for (auto [channel, shown] : cases) {
        SCOPED_TRACE(channel);
        Open(channel);
        // Starting from the opposite of the expected state means a pass needs the loader to have
        // set the logo itself.
        logo->SetActive(!shown);  // whatever the scene had, the channel decides
        world->Frame(1 / 30.f);
        EXPECT_EQ(logo->ActiveSelf(), shown);
    }
}

TEST_F(LoadingTest, BarClimbsForFiveSecondsThenTheCounterClimbsToOneHundredBeforeTheSceneOpens) {
    Open("TapTap");
    const float dt = 1 / 30.f;
    int lastPercent = -1;
    float lastFill = -1;
    long loadStarted = -1;
    int lastPlus = 0;
    long opened = -1;
    // 600 frames are 20 s, well over the roughly 265 needed, so a load that never finishes ends
    // the loop and fails below.
    for (long frame = 0; frame < 600 && opened < 0; ++frame) {
        world->Frame(dt);
        // Tested before anything is read, since the frame that opens the game scene also takes the
        // label and bar away.
        if (InGameScene()) {
            opened = frame;
            break;
        }
        ASSERT_TRUE(scene);
        const int percent = Percent(text->text);
        EXPECT_LE(percent, 100);
        EXPECT_GE(percent, lastPercent) << frame;
        EXPECT_GE(bar->FillAmount(), lastFill) << frame;
        lastPercent = percent;
        lastFill = bar->FillAmount();
        // Latches the first frame on which the load handle exists; the later timing checks count
        // from it.
        if (loadStarted < 0 && scene->async_AsyncMessage) loadStarted = frame;
        EXPECT_LE(scene->realProgressPlus - lastPlus, 1) << "one step a frame at most";
        EXPECT_LE(scene->realProgressPlus, scene->realProgress);
        lastPlus = scene->realProgressPlus;
    }
    // With a tolerance of two frames, the load has to start around frame 163 to 167.
    ASSERT_GE(loadStarted, 0);
    // 0.5 s of real time, then 5 s of frames.
    EXPECT_NEAR(loadStarted * dt, 5.5, 2 * dt);
    EXPECT_GT(lastFill, 0.9f);
    ASSERT_GE(opened, 0) << "the game scene never opened";
    // The scene itself is ready a frame after the load starts; the counter still takes 100 frames.
    EXPECT_GE(opened - loadStarted, 100);
    EXPECT_LE(opened - loadStarted, 102);
    // The step to 100 falls in the frame that opens the scene, and the loop breaks there before
    // recording it, so 99 is the last value seen.
    EXPECT_EQ(lastPlus, 99) << "the frame before the switch";
    EXPECT_FALSE(scene) << "the start-up scene is gone";
}

TEST_F(LoadingTest, OpenSceneBeforeTheLoadIsCompleteIsRefused) {
    Open("TapTap");
    // 30 frames make 1 s: the 0.5 s wait and about 0.5 s of the bar, so no load exists yet.
    for (int i = 0; i < 30; ++i) world->Frame(1 / 30.f);  // still displaying the bar
    {
        // This capture ends with its block, so the second refusal below must log its own message.
        LogCapture cap;
        scene->OpenScene();
        EXPECT_TRUE(cap.ContainsError("没读取完成就打开了场景"));
    }
    // The load has started but the counter has not seen it complete yet.
    while (!scene->async_AsyncMessage) world->Frame(1 / 30.f);
    // A copy of the handle, compared later to show that the refusal neither replaced nor dropped
    // the load.
    auto op = scene->async_AsyncMessage;
    EXPECT_LT(scene->realProgress, 100);
    EXPECT_FALSE(op->allowSceneActivation);
    LogCapture cap;
    scene->OpenScene();
    EXPECT_TRUE(cap.ContainsError("没读取完成就打开了场景"));
    EXPECT_FALSE(op->allowSceneActivation);
    EXPECT_EQ(scene->async_AsyncMessage, op) << "the refused load is kept";
    world->Frame(1 / 30.f);
    EXPECT_FALSE(InGameScene());
    // The counter needs about 100 frames at one step each; 110 leaves a little room.
    for (int i = 0; i < 110 && !InGameScene(); ++i) world->Frame(1 / 30.f);
    EXPECT_TRUE(InGameScene()) << "the counter still opens it";
}

TEST_F(LoadingTest, TheGameSceneLoadsEvenWhenTheLastFrameOfTheDisplayIsLong) {
    struct Case {
        const char* name;
        float frame;      // frame length during the display
        float lastFrame;  // a single long frame once this much display time has passed...
        float longAfter;
    };
    const Case cases[] = {
        {"one second frames, bar last shown at 80%", 1.0f, 1.0f, 0},
        {"a stall of 1 s at 4.2 s", 1 / 30.f, 1.0f, 4.2f},
        {"a stall of 2.5 s at 3 s", 1 / 30.f, 2.5f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("TapTap");
        // Otherwise the world could cut a 2.5 s frame down to its usual maximum, and the display
        // would not be overrun in one step.
        world->time.maximumDeltaTime = 10;  // let the stall reach the routine whole
        // A longAfter of 0 means no single stall: every frame already has the case's length.
        bool stalled = c.longAfter == 0;
        double displayStart = -1;
        float fillAtLoad = -1;
        for (int frame = 0; frame < 400 && !InGameScene(); ++frame) {
            // Read before the next frame, while the start-up scene still exists, and latched once,
            // so it holds the fill as the display ended.
            if (fillAtLoad < 0 && scene && scene->async_AsyncMessage) fillAtLoad = bar->FillAmount();
            float dt = c.frame;
            if (displayStart < 0 && world->time.unscaledTime >= 0.5) displayStart = world->time.time;
            // Measured from the first frame at or past the 0.5 s wait. In the third case a 2.5 s
            // frame begins at about 3 s of display and lands at about 5.5 s, past the 5 s end,
            // with the bar last drawn near 60%.
            if (!stalled && displayStart >= 0 && world->time.time - displayStart >= c.longAfter) {
                dt = c.lastFrame;
                stalled = true;
            }
            world->Frame(dt);
        }
        EXPECT_LE(fillAtLoad, 0.9f) << "the display must end short of full";
        EXPECT_TRUE(InGameScene());
    }
}

TEST_F(LoadingTest, PanelStartsTheLoadAtOnceAndLetsItInWhenTheBarIsFull) {
    store.SetInt("lvlV20", 17);
    LogCapture cap;
    Open("oppo");
    // Switched off before the first frame, so only the panel drives the shared bar and label, and
    // the loader cannot read the stored level.
    world->Find("Loader")->SetActive(false);
    Entity* panelEntity = world->ActiveScene().Find("Panel");
    ASSERT_TRUE(panelEntity);
    panelEntity->SetActive(true);
    Ref<LoadingPanel> panel = panelEntity->GetComponent<LoadingPanel>();
    world->Frame(1 / 30.f);
    EXPECT_EQ(text->text, "正在加载中......(5%)");
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.05f);
    ASSERT_TRUE(panel->async_AsyncMessage);
    // The load is already running but held back from activating until the bar is full.
    EXPECT_FALSE(panel->async_AsyncMessage->allowSceneActivation);
    EXPECT_EQ(GlobalDate::channel, "oppo");
    EXPECT_TRUE(cap.Contains("渠道：oppo"));
    // The store holds 17, so a 0 here shows that the panel did not read it.
    EXPECT_EQ(DateManager::Instance().Level(), 0) << "the panel leaves the progress record alone";
    int frames = 0;
    float lastFill = 0.05f;
    while (!InGameScene() && frames < 400) {
        world->Frame(1 / 30.f);
        ++frames;
        // The panel goes with its scene, and the bar and text pointers with it, so the loop leaves
        // before using them.
        if (!panel) break;
        EXPECT_GE(bar->FillAmount(), 0.05f);
        EXPECT_GE(bar->FillAmount(), lastFill);
        lastFill = bar->FillAmount();
        EXPECT_LE(Percent(text->text), 100);
    }
    EXPECT_TRUE(InGameScene());
    // Allows about 159 to 171 frames, counted after the first one, which already showed 5%.
    EXPECT_NEAR(frames / 30.f, 5.5f, 0.2f);
}

}  // namespace
}  // namespace game
