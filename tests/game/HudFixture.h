#pragma once
// A world holding the real ad gateway and game canvas templates, a channel SDK of its own and a
// progress store in a temporary folder. The game manager is wired by hand and never started, so
// each test chooses the level it plays.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopChannelSdk.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Services.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/services/NativeAdManger.h"
#include "game/services/VivoCenterController.h"
#include "game/stage/GameDate.h"
#include "game/ui/UIManager.h"

namespace game::test {

class HudFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("stillcut-hud-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        DateManager::Instance().UseStore(&store);
        DateManager::Instance().Reset();
        GameDate::Reset();
        GlobalDate::Reset();
        engine::Input::Reset();
        ASSERT_TRUE(sdk.LoadSettingsFile(std::string(STILLCUT_ASSETS_DIR) + "/DesktopChannel.json"));
        sdk.SetVideoMode(engine::DesktopChannelSdk::VideoMode::AutoComplete);
        engine::Services::Set(&sdk, nullptr, nullptr, nullptr, nullptr);
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world.reset();
        engine::Services::Clear();
        engine::Input::Reset();
        DateManager::Instance().UseStore(nullptr);
        DateManager::Instance().Reset();
        GameDate::Reset();
        GlobalDate::Reset();
        std::filesystem::remove_all(dir);
    }

    // The level index and number the store holds before anything wakes.
    void Progress(int level, int nbrGa) {
        DateManager& dm = DateManager::Instance();
        dm.Level(level);
        dm.NbrGA(nbrGa);
    }

    NativeAdManger* SpawnGateway() {
        auto tpl = engine::Template::Load("UI/AdGateway");
        EXPECT_TRUE(tpl);
        engine::Entity* e = tpl ? world->Instantiate(tpl.get()) : nullptr;
        return e ? e->GetComponent<NativeAdManger>() : nullptr;
    }

    // The canvas, a never-started game manager, a player and a plain level; wakes the canvas.
    void BuildLevel(bool bossLvl = false, bool bonusLvl = false, bool missionLvl = false, bool waveLvl = false) {
        engine::Entity* gmEntity = world->CreateEntity("GameManager");
        gm = gmEntity->AddComponent<GameManager>();
        gm->SetEnabled(false);  // its start would load a level template
        gm->moneyWinForEachKill = 20;
        player = world->CreateEntity("Player")->AddComponent<PlayerController>();
        player->gm = gm;
        lvl = world->CreateEntity("Level")->AddComponent<LevelManager>();
        lvl->isBossLvl = bossLvl;
        lvl->isBonusLvl = bonusLvl;
        lvl->isMissionLvl = missionLvl;
        lvl->isWaveLevel = waveLvl;
        gm->currentPlayer = player;
        gm->currentLvl = lvl;
        auto tpl = engine::Template::Load("UI/GameCanvas");
        ASSERT_TRUE(tpl);
        engine::Entity* canvas = world->Instantiate(tpl.get());
        ui = canvas->GetComponent<UIManager>();
        ASSERT_TRUE(ui);
        ui->gm = gm;
        gm->uiManager = ui;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            queue.Drain();
            world->Frame(dt);
            engine::Input::EndFrame();
        }
    }

    // Active copies of a tip template beside it.
    static int LiveTips(const engine::Entity* tpl) {
        int n = 0;
        for (const auto& c : tpl->Parent()->Children())
            n += c.get() != tpl && c->ActiveSelf() && !c->PendingDestroy();
        return n;
    }

    int SdkCalls(const std::string& call) const {
        const auto& log = sdk.CallLog();
        return static_cast<int>(std::count(log.begin(), log.end(), call));
    }

    const float dt = 1 / 30.f;
    std::filesystem::path dir;
    engine::PreferenceStore store;
    engine::MainThreadQueue queue;
    engine::DesktopChannelSdk sdk{queue};
    std::unique_ptr<engine::World> world;
    GameManager* gm = nullptr;
    PlayerController* player = nullptr;
    LevelManager* lvl = nullptr;
    UIManager* ui = nullptr;
};

}  // namespace game::test
