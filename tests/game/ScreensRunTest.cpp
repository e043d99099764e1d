// Several levels of one run in the real game scene, reloaded by the result screens as the
// program does: the thumb starts each level, the kills and the outcome are dealt by hand (as a
// script would), and the screens are left through clicks on their buttons.

#include "engine/core/ProjectSettings.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/services/AdsManager.h"
#include "tests/game/HudFixture.h"

namespace game::test {
namespace {

using namespace engine;

class ScreensFlow : public HudFixture {
protected:
    // Frames until the freshly loaded game scene has set up its level.
    void Settle() {
        Frames(2);
        gm = world->FindObjectOfType<GameManager>();
        ASSERT_TRUE(gm);
        ui = UIManager::Of(gm);
        player = gm->currentPlayer.Get();
        ASSERT_TRUE(ui && player && gm->currentLvl);
    }
    void StartLevel() {
        Input::SetJoystickOverride(vec2(0.6f, 0));
        Frames(3);
        Input::SetJoystickOverride(std::nullopt);
        Frames(1);
        ASSERT_TRUE(gm->lvlStart);
    }
    void Kill(int n) {
        for (int i = 0; i < n; ++i) ui->PlayBonus();
    }
    void Click(const std::string& path) {
        Input::QueueClick(path);
        Frames(1);
    }
    AdsManager* Pacing() const { return world->FindObjectOfType<AdsManager>(); }
    static float Money() { return DateManager::Instance().Money(); }
    static int Level() { return DateManager::Instance().Level(); }
};

TEST_F(ScreensFlow, ClaimsSkipsAndRestartsCarryTheRunFromLevelToLevel) {
    Progress(5, 6);
    DateManager::Instance().Money(100);
    world->SetSceneList(ProjectSettings::Get().scenes);
    ASSERT_TRUE(world->LoadSceneNow(1));
    Settle();
    EXPECT_EQ(gm->currentLvl->GetEntity()->Name(), "Level6");
    StartLevel();

    // Level index 5 won with 7 kills at 20 coins: the plain claim pays 10 + 140.
    Kill(7);
    player->Win();
    Frames(110);
    EXPECT_EQ(ui->moneyWin->text, "+150");
    Click("Canvas/WinPanel/NoThanks");
    Settle();
    EXPECT_FLOAT_EQ(Money(), 250);
    EXPECT_EQ(Level(), 6);
    EXPECT_EQ(gm->currentLvl->GetEntity()->Name(), "Level7");
    ASSERT_TRUE(gm->adsManager);
    EXPECT_EQ(gm->adsManager.Get(), Pacing());
    EXPECT_EQ(Pacing()->gm.Get(), gm);
    EXPECT_EQ(Pacing()->trackingNbrLvl, 1);

    // Index 6: the video claim triples 10 + 3 x 20.
    StartLevel();
    Kill(3);
    player->Win();
    Frames(110);
    ASSERT_TRUE(ui->chooseLookAdButton->IsOn());
    Click("Canvas/WinPanel/DoubleCoin");
    EXPECT_FLOAT_EQ(Money(), 250) << "paid when the video has been watched";
    Frames(1);  // the video reports at the next frame's start
    Settle();
    EXPECT_FLOAT_EQ(Money(), 460);
    EXPECT_EQ(Level(), 7);
    EXPECT_EQ(Pacing()->trackingNbrLvl, 2);

    // Two restarts from result screens: the home panel offers coins for a video, once a run.
    Entity* offer = ui->buttonRVCoin.Get();
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->ActiveSelf());
    Click("Canvas/BeginPanel/ButtonRVCoin");
    Frames(1);
    EXPECT_FLOAT_EQ(Money(), 610);
    EXPECT_TRUE(Pacing()->alreadyShowCoinRV);
    EXPECT_FALSE(offer->ActiveSelf());
    EXPECT_EQ(world->FindObjectOfType<GameManager>(), gm) << "the coins leave the player on the home panel";

    // Lost, then skipped for a video: the next level, and no restart counted.
    StartLevel();
    player->Die();
    Frames(80);
    Click("Canvas/LosePanel/Skip");
    Frames(1);
    Settle();
    EXPECT_EQ(Level(), 8);
    EXPECT_EQ(DateManager::Instance().NbrGA(), 9);
    EXPECT_EQ(gm->currentLvl->GetEntity()->Name(), "Level9");
    EXPECT_EQ(Pacing()->trackingNbrLvl, 2);
    EXPECT_FALSE(ui->buttonRVCoin->ActiveSelf()) << "the coin offer was taken in this run";

    // Lost and restarted: the same level again.
    StartLevel();
    player->Die();
    Frames(80);
    Click("Canvas/LosePanel/RestartLose/BtnRestart");
    Settle();
    EXPECT_EQ(Level(), 8);
    EXPECT_EQ(gm->currentLvl->GetEntity()->Name(), "Level9");
    EXPECT_EQ(Pacing()->trackingNbrLvl, 3);
    EXPECT_FLOAT_EQ(Money(), 610);

    // One pacing component and one gateway for the whole run, with the stored progress.
    EXPECT_EQ(world->FindObjectsOfType<AdsManager>(true).size(), 1u);
    EXPECT_EQ(world->FindObjectsOfType<NativeAdManger>(true).size(), 1u);
    EXPECT_EQ(store.GetInt("lvlV20", -1), 8);
    EXPECT_FLOAT_EQ(store.GetFloat("money", -1), 610);
}

}  // namespace
}  // namespace game::test
