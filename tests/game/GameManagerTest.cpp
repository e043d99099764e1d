/*
 * Runs a GameManager in a scene assembled in code and checks how a level starts, passes through
 * its waves or boss, ends in a win or a loss, and reaches the preference store. Build writes the
 * progress into the store, loads it into the DateManager singleton and only then creates the
 * world, so the manager wakes on the wanted level. The tests then steer through the joystick
 * override, step time with Frames, and set flags or call methods on the manager, player and
 * enemies. The store, DateManager, GameDate, Input and the assets directory are not part of the
 * world, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Joystick.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

using namespace engine;
namespace fs = std::filesystem;

TEST(GameManagerRules, UpdateDatabaseMovesOldInstallsToADerivedLevel) {
    struct Case {
        int stored, nbrGa, expected;
    };
    // The rows sit on both sides of each step. With a stored level of 0, a count up to 50 stays at
    // 0, 51 to 99 gives 55, 100 to 147 gives the count less 48 (147 - 48 = 99), and 148 gives 104.
    // A stored level that is not 0 is kept: 7 stays 7 although the count of 120 would give 72.
    const Case cases[] = {{0, 120, 72}, {0, 200, 104}, {0, 148, 104}, {0, 147, 99}, {0, 60, 55}, {0, 51, 55},
                          {0, 99, 55},  {0, 100, 52},  {0, 50, 0},    {0, 30, 0},   {7, 120, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::MigratedLevelIndex(c.stored, c.nbrGa), c.expected) << c.nbrGa;
}

// A game scene built in code around fixture level templates.
class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's store; the
        // removal that follows clears what an earlier run with the same id left.
        dir = fs::temp_directory_path() / ("stillcut-gm-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        // DateManager outlives the test but the store is a member of the fixture, so TearDown has
        // to detach it again before the store is destroyed.
        DateManager::Instance().UseStore(&store);
        DateManager::Instance().Reset();
        GameDate::Reset();
        // Level templates come from the fixtures from here on. TearDown sets the real assets
        // directory back for the tests that run later in the same process.
        Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/game");
        Input::Reset();
    }
    void TearDown() override {
        Input::Reset();
        Resources::SetAssetsDir(STILLCUT_ASSETS_DIR);
        DateManager::Instance().UseStore(nullptr);
        DateManager::Instance().Reset();
        GameDate::Reset();
        fs::remove_all(dir);
    }
    // Level index `level`; builds and wakes the scene.
    void Build(int level, int nbrGa = 1) {
        // Both keys have to be in the store before LoadDate reads them, and LoadDate has to run
        // before the manager wakes. A test that needs other stored values, such as nbrGame, sets
        // them before it calls Build.
        store.SetInt("lvlV20", level);
        store.SetInt("lvlGA", nbrGa);
        DateManager::Instance().LoadDate();
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        Entity* canvas = world->CreateEntity("Canvas");
        ui = canvas->AddComponent<UIManager>();
        joystick = world->CreateEntity("Joystick", canvas)->AddComponent<Joystick>();
        player = world->CreateEntity("Player")->AddComponent<PlayerController>();
        player->joystick = joystick;
        Entity* cam = world->CreateEntity("Main Camera");
        cam->AddComponent<Camera>();
        rig = cam->AddComponent<CameraRig>();
        vcamIG = world->CreateEntity("vcamIG")->AddComponent<VirtualCamera>();
        vcamWin = world->CreateEntity("vcamWin")->AddComponent<VirtualCamera>();
        Entity* gmEntity = world->CreateEntity("GameManager");
        gmEntity->SetActive(false);  // wired before it wakes, as a scene file would be
        gm = gmEntity->AddComponent<GameManager>();
        gm->uiManager = ui;
        gm->currentPlayer = player;
        gm->vcamIG = vcamIG;
        gm->vcamWin = vcamWin;
        ui->gm = gm;
        player->gm = gm;
        player->uIManager = ui;
        gmEntity->SetActive(true);
        // One frame is run here, so a test finds the level already loaded when Build returns.
        world->Frame(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Frame(dt);
            Input::EndFrame();
        }
    }
    // Thirty frames make one second. The frame counts in the tests follow from this: 70 frames are
    // 2.33 s, enough to pass a 2 s wait.
    const float dt = 1 / 30.f;
    fs::path dir;
    PreferenceStore store;
    // Declared after the store, so it is destroyed before it when the fixture goes.
    std::unique_ptr<World> world;
    UIManager* ui = nullptr;
    Joystick* joystick = nullptr;
    PlayerController* player = nullptr;
    CameraRig* rig = nullptr;
    VirtualCamera* vcamIG = nullptr;
    VirtualCamera* vcamWin = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(GameSceneTest, RegistersAndLoadsTheTemplateOfTheCurrentLevel) {
    Build(72);
    EXPECT_EQ(GameDate::gm.Get(), gm);
    ASSERT_TRUE(gm->currentLvl);
    // Level indices count from 0 and template names from 1, so index 72 loads Level73.
    EXPECT_EQ(gm->currentLvl->GetEntity()->Name(), "Level73");
    EXPECT_EQ(world->time.targetFrameRate, 30);
    EXPECT_EQ(vcamIG->Priority(), 20);
    EXPECT_EQ(vcamWin->Priority(), 0);
}

TEST_F(GameSceneTest, MissingTemplateFallsBackToTheFirstLevel) {
    // The capture must exist before Build, since the missing template is reported while the level
    // loads.
    LogCapture cap;
    Build(40);
    ASSERT_TRUE(gm->currentLvl);
    EXPECT_EQ(gm->currentLvl->GetEntity()->Name(), "Level1");
    EXPECT_TRUE(cap.ContainsError("Levels/Level41"));
}

TEST_F(GameSceneTest, FirstLevelStartsAtOnceOthersWaitForTheFirstDrag) {
    Build(0);
    EXPECT_TRUE(gm->lvlStart);
    // Building again inside one test replaces the world and all the pointers, so nothing taken
    // from the first scene may be used after this.
    Build(1);
    EXPECT_FALSE(gm->lvlStart);
    LogCapture cap;
    Input::SetJoystickOverride(vec2(0.5f, 0));
    Frames(10);  // held for many frames: the level starts once
    EXPECT_TRUE(gm->lvlStart);
    EXPECT_TRUE(gm->gameStart);
    // Matching lines are counted because a plain Contains would also pass if the held stick
    // started the level on every frame.
    int starts = 0;
    for (const auto& l : cap.lines) starts += l.text.find("进入关卡: L_2") != std::string::npos;
    EXPECT_EQ(starts, 1);
}

TEST_F(GameSceneTest, WavesAdvanceAfterTransitionsAndTheLastOneWins) {
    Build(1);  // Level2: empty first wave, then one enemy (plus a prop), then one enemy
    Input::SetJoystickOverride(vec2(1, 0));
    Frames(2);
    LevelManager* lvl = gm->currentLvl.Get();
    ASSERT_TRUE(lvl);
    EXPECT_EQ(lvl->currentWave, 1) << "an empty first wave clears on the first running frame";
    EXPECT_TRUE(lvl->isTransitionWave);
    Entity* w2 = lvl->GetEntity()->Find("W2/Enemy");
    EXPECT_FALSE(w2->ActiveSelf());
    Frames(70);  // past the 2 s real-time pause
    EXPECT_FALSE(lvl->isTransitionWave);
    EXPECT_TRUE(w2->ActiveSelf());
    EXPECT_EQ(lvl->currentWave, 1) << "a living enemy blocks its wave; the prop never does";
    world->Destroy(w2);  // destroyed, not merely dead, still clears
    Frames(2);
    EXPECT_EQ(lvl->currentWave, 2);
    // 100 frames are 3.33 s, just over the 3 s that the pause and the scale-in take together.
    Frames(100);  // 2 s pause, then 1 s of scale-in
    Entity* w3 = lvl->GetEntity()->Find("W3/Enemy");
    EXPECT_TRUE(w3->ActiveSelf());
    EXPECT_NEAR(w3->transform.LocalScale().x, 1, 1e-4) << "scaled back in within 1 s of real time";
    // The flag alone clears this wave while the entity still exists; the wave before it was
    // cleared by destroying the entity. Both ways have to count.
    w3->GetComponent<EnnemyController>()->isDie = true;
    ui->waveText = nullptr;
    Frames(1);
    EXPECT_EQ(lvl->currentWave, 3);
    EXPECT_TRUE(player->isWin);
    EXPECT_FALSE(lvl->isTransitionWave) << "no third transition";
}

TEST_F(GameSceneTest, BossDeathAfterThePlayerDiedStartsNoBossWin) {
    Build(2);  // Level3: a boss level
    Input::SetJoystickOverride(vec2(1, 0));
    // The level holds gameStart back during the boss intro of about 4.5 s; 200 frames are 6.7 s.
    Frames(200);
    ASSERT_TRUE(gm->gameStart);
    player->isDie = true;
    gm->currentLvl->bossOfLvl->isDie = true;
    Frames(5);
    EXPECT_FALSE(gm->gameWin);
    // The boss is still flagged dead, so reviving the player is all that was lacking. The win
    // condition is therefore looked at again on later frames, not just at the moment the boss
    // dies.
    player->isDie = false;
    Frames(1);
    EXPECT_TRUE(gm->gameWin);
}

TEST_F(GameSceneTest, ABossCutApartWinsTheLevel) {
    Build(2);
    Input::SetJoystickOverride(vec2(1, 0));
    Frames(150);
    ASSERT_TRUE(gm->gameStart);
    // The limb slicer destroys the boss it cuts: the level must still see a dead boss.
    world->Destroy(gm->currentLvl->bossOfLvl->GetEntity());
    Frames(2);
    // gameWin comes at once, while the player's isWin follows only after the wait below.
    EXPECT_TRUE(gm->gameWin);
    Frames(70);  // the boss win's 2 s real-time wait
    EXPECT_TRUE(player->isWin);
}

TEST_F(GameSceneTest, BossIntroCameraKeepsItsPriorityAndTheInGameCameraStillWins) {
    Build(2);
    Input::SetJoystickOverride(vec2(1, 0));
    Frames(2);
    VirtualCamera* bossCam = gm->currentLvl->vcamBossBegin.Get();
    ASSERT_TRUE(bossCam);
    EXPECT_EQ(bossCam->Priority(), 20);
    EXPECT_FALSE(gm->gameStart) << "the intro holds the level";
    Frames(140);  // 4.5 s of real time
    EXPECT_TRUE(gm->gameStart);
    EXPECT_EQ(bossCam->Priority(), 20);
    EXPECT_EQ(vcamIG->Priority(), 20);
    // Both cameras hold priority 20, so priority alone does not decide between them. The in-game
    // camera has to come out of the tie as the live one.
    EXPECT_EQ(rig->LiveCamera(), vcamIG);
}

TEST_F(GameSceneTest, WinAdvancesProgressWithTheWrapAndTheGroupOfFour) {
    struct Case {
        int level, nbrGa, inPallier, pallier;
        int expLevel, expNbrGa, expInPallier, expPallier;
    };
    // The first row is a plain step: each counter goes up by one and the group is not full. In the
    // second the level wraps from 187 to 56 while the running count goes on to 189, and the fourth
    // win of the group sets it back to 0 and raises pallier by 4, from 9 to 13.
    const Case cases[] = {
        {186, 187, 2, 9, 187, 188, 3, 9},
        {187, 188, 3, 9, 56, 189, 0, 13},
    };
    for (const Case& c : cases) {
        store.SetInt("nbrGame", c.inPallier);
        store.SetInt("pallier", c.pallier);
        Build(c.level, c.nbrGa);
        Input::SetJoystickOverride(vec2(1, 0));
        Frames(3);
        player->Win();
        Frames(2);
        DateManager& dm = DateManager::Instance();
        EXPECT_EQ(dm.Level(), c.expLevel);
        EXPECT_EQ(dm.NbrGA(), c.expNbrGa);
        EXPECT_EQ(dm.NbrGameInPallier(), c.expInPallier);
        EXPECT_EQ(dm.NbrPallier(), c.expPallier);
        // The default of -1 matches no expected level, so a key that was never written fails the
        // check.
        EXPECT_EQ(store.GetInt("lvlV20", -1), c.expLevel);
        EXPECT_TRUE(gm->gameWin);
        EXPECT_EQ(vcamWin->Priority(), 20);
    }
}

TEST_F(GameSceneTest, TheWinCloseUpFramesTheCharacterFromTheFront) {
    // Whichever way the character faces when the level ends, the win camera looks at it from in
    // front, at the pitch the scene gave it.
    for (float yaw : {0.f, 90.f, 180.f, 250.f, -45.f}) {
        SCOPED_TRACE(testing::Message() << "facing yaw " << yaw);
        Build(4);
        vcamWin->follow = player->GetEntity();
        vcamWin->GetEntity()->transform.SetRotation(math::Euler(20, 180, 0));
        Input::SetJoystickOverride(vec2(1, 0));
        Frames(2);
        Input::SetJoystickOverride(std::nullopt);
        player->GetTransform().SetRotation(math::Euler(0, yaw, 0));
        player->Win();
        Frames(1);
        const vec3 facing = player->GetTransform().Forward();
        const vec3 look = vcamWin->GetEntity()->transform.Forward();
        // The look direction is flattened to the ground and normalized first, so the camera's
        // pitch does not lower the dot product. A result of 1 means it points exactly against the
        // facing.
        EXPECT_NEAR(glm::dot(glm::normalize(vec3(look.x, 0, look.z)), -facing), 1, 1e-3)
            << "looking back at it";
        EXPECT_NEAR(math::ToEuler(vcamWin->GetEntity()->transform.Rotation()).x, 20, 0.1f)
            << "the pitch kept";
        // The camera's place is worked out by going back from the player along the look direction
        // by cameraDistance. A positive dot product with the facing puts it on the front side.
        const vec3 from = player->GetTransform().Position() - look * vcamWin->cameraDistance;
        EXPECT_GT(glm::dot(from - player->GetTransform().Position(), facing), 0)
            << "the camera stands in front";
    }
}

TEST_F(GameSceneTest, LevelStatisticsAreReportedOncePerLevelNumber) {
    Build(4);
    Input::SetJoystickOverride(vec2(1, 0));
    Frames(2);
    LogCapture cap;
    gm->LevelFailStat();
    gm->LevelFailStat();
    EXPECT_TRUE(cap.Contains("失败关卡: L_5"));
    EXPECT_TRUE(cap.Contains("重复关卡失败 不统计：5"));
    gm->LevelSueccessStat();
    EXPECT_TRUE(cap.Contains("完成关卡: L_5"));
    EXPECT_EQ(DateManager::Instance().LevelFail(), 5) << "finishing also marks the failure as reported";
    // A fresh capture is needed, because the first one already holds the same duplicate message
    // from the second call above.
    LogCapture after;
    gm->LevelFailStat();
    EXPECT_TRUE(after.Contains("重复关卡失败 不统计：5"));
}

TEST_F(GameSceneTest, OneLossPerLevelWhateverKillsFirst) {
    Build(4);
    Input::SetJoystickOverride(vec2(1, 0));
    Frames(2);
    LogCapture cap;
    gm->StartCoroutine(gm->HostageKilled());
    gm->StartCoroutine(gm->HostageKilled());
    player->Die();  // a hit after the loss changes nothing
    Frames(2);
    EXPECT_TRUE(gm->gameLose);
    EXPECT_TRUE(player->isDie);
    EXPECT_FALSE(cap.Contains("失败关卡")) << "a hostage loss sends no level statistic";
    EXPECT_EQ(world->time.timeScale, 1);
}

TEST_F(GameSceneTest, ADeathAfterTheBossWinStillWins) {
    Build(2);
    Input::SetJoystickOverride(vec2(1, 0));
    Frames(150);
    gm->currentLvl->bossOfLvl->isDie = true;
    Frames(1);
    ASSERT_TRUE(gm->gameWin);
    player->Die();
    // Checked straight after Die with no frame between, so the 2 s wait of the boss win cannot be
    // what set it.
    EXPECT_TRUE(player->isWin);
    EXPECT_FALSE(gm->gameLose);
}

TEST_F(GameSceneTest, ZoomCamMovesTheDistanceInRealTime) {
    Build(4);
    vcamIG->SetCameraDistance(10);
    world->time.timeScale = 0;
    gm->StartCoroutine(gm->ZoomCam(20));
    Frames(15);  // half a second of real time with the level frozen
    // Half a second covers half the way from 10 to 20. By 35 frames, or 1.17 s, the distance rests
    // on 20.
    EXPECT_NEAR(vcamIG->CameraDistance(), 15, 0.5);
    Frames(20);
    EXPECT_FLOAT_EQ(vcamIG->CameraDistance(), 20);
}

// What a new process would read: the progress record as it is on disk.
PreferenceStore* ReopenInto(PreferenceStore& s, const fs::path& dir) {
    // A second store opened on the same directory sees just what was flushed to disk, not what the
    // first one still holds in memory.
    EXPECT_TRUE(s.Open(dir.string()));
    return &s;
}

TEST_F(GameSceneTest, AWonLevelsAdvanceIsOnDiskTheFrameItHappens) {
    store.SetInt("nbrGame", 3);
    store.SetInt("pallier", 5);
    Build(9, 10);
    Input::SetJoystickOverride(vec2(1, 0));
    Frames(3);
    // Flushing now empties the pending changes, so whatever newer values are found on disk later
    // were saved by the win itself.
    ASSERT_TRUE(store.Save());
    player->Win();
    Frames(2);
    PreferenceStore disk;
    ReopenInto(disk, dir);
    EXPECT_EQ(disk.GetInt("lvlV20"), 10);
    EXPECT_EQ(disk.GetInt("lvlGA"), 11);
    // The win was the fourth of its group, so nbrGame goes from 3 back to 0 and pallier from 5 to
    // 9.
    EXPECT_EQ(disk.GetInt("nbrGame"), 0);
    EXPECT_EQ(disk.GetInt("pallier"), 9);
    EXPECT_EQ(disk.GetInt("levelFinish"), 10) << "the statistics go with the advance";
    EXPECT_EQ(disk.GetInt("levelEnter"), 10);
}

TEST_F(GameSceneTest, ThePauseEventSavesWhatIsPending) {
    Build(4, 5);
    ASSERT_TRUE(store.Save());
    DateManager::Instance().LevelEnter(77);  // a statistic: written to the store, not flushed
    // No frame is run after this, so the save has to happen within the pause call.
    world->SetPaused(true);
    PreferenceStore disk;
    ReopenInto(disk, dir);
    EXPECT_EQ(disk.GetInt("levelEnter"), 77);
    EXPECT_FALSE(store.HasUnsavedChanges());
}

}  // namespace
}  // namespace game
