// The win and lose screens, the rewards granted after a video and the ad pacing, on the real
// canvas and ad gateway templates with the desktop channel SDK completing videos at the next drain.

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/services/AdsManager.h"
#include "game/ui/SkinUnlockable.h"
#include "tests/game/HudFixture.h"

namespace game::test {
namespace {

using namespace engine;

// Log text the gateway leaves when an interstitial is asked for on the win or lose screen. The
// tests find requests by searching a LogCapture for it, so it has to match the logged line
// exactly.
constexpr const char* kLevelWinAd = "OPEN PlaqueAD:: </b></color>level_win";
constexpr const char* kLevelFailAd = "OPEN PlaqueAD:: </b></color>level_fail";

// Sets up a level at a chosen point of progress. A test ends it with player->Win() or Die(), steps
// frames until the buttons are in, presses one, and then reads the money, the level index, the
// pacing count and whether the scene was reloaded.
class ScreensTest : public HudFixture {
protected:
    // Plays level index `level` with `kills` kills at `rate` coins each and 100 coins in store.
    // The scene list reloads a small scene in place of the game scene.
    void Play(int level, int kills = 7, float rate = 20) {
        // The second number runs one ahead of the level index: Play(187) stores 188, which a skip
        // later raises to 189.
        Progress(level, level + 1);
        DateManager::Instance().Money(100);
        ads = SpawnGateway();
        ASSERT_TRUE(ads);
        BuildLevel();
        pacing = world->CreateEntity("AdsManager")->AddComponent<AdsManager>();
        // The link is needed both ways: restarts and claims are counted through the manager's
        // adsManager, while a finished video reaches the pending request flags through the
        // component's gm. With gm null, the rewarded event does nothing.
        gm->adsManager = pacing;
        pacing->gm = gm;
        // Reloaded() looks for scene index 1, so the list needs a second entry; the level under
        // test is not loaded from the list at all.
        world->SetSceneList({"Scenes/Startup", "Scenes/Startup"});
        gm->moneyWinForEachKill = rate;
        Frames(1);  // the player's start clears its kills and picks its skin's animator
        // Set after the frame, or the player's start would wipe it and the screens would pay for
        // no kills. With the defaults, the base reward is 10 + 7 x 20 = 150.
        player->nbrKill = kills;
        // No controller: only whether it runs matters here.
        player->playerAnimator = player->GetEntity()->AddComponent<Animator>();
    }
    Entity* At(const char* path) const { return ui->GetEntity()->Find(path); }
    static float ScaleX(const Entity* e) { return e->transform.LocalScale().x; }
    static float Money() { return DateManager::Instance().Money(); }
    static int Level() { return DateManager::Instance().Level(); }
    // A claim or restart only asks for the load, which happens in the next frame. Tests therefore
    // check the old screen first, step one frame, and then call this.
    bool Reloaded() const { return world->ActiveScene().Index() == 1; }
    // True while a video reward is still waiting to be granted. A flag left set would be paid out
    // by a later, unrelated video, so the tests check that all six are down once a reward is
    // settled.
    bool AnyRequest() const {
        return gm->rvForDoubleCoin || gm->rvForGetCoin || gm->rvForSkipLvl || gm->rvForGetSkin ||
               gm->rvBuySkin || gm->rvFor10Percent;
    }
    // Fires the button component itself instead of queueing a click on the canvas, so a test can
    // also press a button that is still scaled to zero.
    void Press(const Ref<Entity>& e) { e->GetComponent<Button>()->Press(); }

    // Both pointers belong to the world and dangle after world.reset() until the next Play fills
    // them again.
    NativeAdManger* ads = nullptr;
    AdsManager* pacing = nullptr;
};

// Each case wins one level and follows the screen through time: the first frame, just before the
// buttons, the video button, the plain claim, then the press on it. On indices 0 to 2 the plain
// claim already pays the triple; from index 3 it pays the base, and the triple needs a ready
// video.
TEST_F(ScreensTest, RewardIsTripledOnTheFirstThreeLevelsAndTheVideoComesFromTheFourth) {
    // 7 kills at 20 coins: B = 150, T = 450.
    struct Case {
        // Zero-based index stored before the win, so 2 is the third level.
        int won;
        const char* channel;
        bool videoReady;
        const char* label;
        bool videoOffered;
        float plainPays;
        // Which moment asks for the interstitial: the screen's opening or the press on the plain
        // claim. On vivo, winning index 0 asks at neither, while index 2 asks at the claim.
        bool interstitialOnOpening, interstitialOnClaim;
    };
    const Case cases[] = {
        {0, "vivo", true, "+450", false, 450, false, false},
        {2, "vivo", true, "+450", false, 450, false, true},  // the third level: no video yet
        {3, "vivo", true, "+150", true, 150, false, true},   // the fourth: the video offers the triple
        {3, "vivo", false, "+150", false, 150, false, true},
        {5, "oppo", true, "+150", true, 150, true, false},  // oppo asks on opening, not on the claim
        {1, "oppo", true, "+450", false, 450, true, false},
        {187, "huawei", true, "+150", true, 150, false, true},  // continues at index 56
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "won index " << c.won << " on " << c.channel);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        // The channel is a static and outlives the world, so each case sets its own, and does so
        // before Play builds anything.
        GlobalDate::channel = c.channel;
        sdk.SetReady("double_mfzs", c.videoReady);
        Play(c.won);
        // Started after Play, so nothing logged during the setup counts. It is read before the
        // claim is pressed, which keeps requests made on opening apart from those made by the
        // claim.
        LogCapture opening;
        player->Win();
        Frames(1);
        EXPECT_EQ(ui->moneyWin->text, c.label);
        EXPECT_EQ(ui->ennemiesKill->text, "X7");
        EXPECT_EQ(ui->totalMoneyWinPanel->text, "100") << "the total before the reward";
        EXPECT_EQ(ui->uiAnim->CurrentState(), "Win");
        // The picture may be any sprite of the pool, so its path is compared with every entry
        // instead of one expected name.
        bool fromPool = false;
        for (const auto& s : ui->winSprite) fromPool |= s.path == ui->winImage->sprite.path;
        EXPECT_TRUE(fromPool);
        // The index moves with the win itself, before any claim. Index 187 goes to 56 instead of
        // 188.
        EXPECT_EQ(Level(), c.won == 187 ? 56 : c.won + 1);

        // Frames run at about 30 a second: with the one above, 59 frames make 1.97 s.
        Frames(58);  // just under 2 s of real time: nothing offered yet
        EXPECT_EQ(ScaleX(ui->doubleCoinButton.Get()), 0);
        EXPECT_EQ(ScaleX(ui->noThanksButton.Get()), 0);
        EXPECT_FALSE(ads->isOpenYs);
        Frames(12);  // 2.3 s: the video button is in; the plain claim waits one more second
        EXPECT_NEAR(ScaleX(ui->doubleCoinButton.Get()), c.videoOffered ? 1 : 0, 1e-4);
        EXPECT_NEAR(ScaleX(ui->noThanksButton.Get()), c.videoOffered ? 0 : 1, 1e-4);
        EXPECT_TRUE(ads->isOpenYs) << "the native advertisement comes with the buttons";
        // The character keeps moving while only the video button is shown and stops when the plain
        // claim appears. Without a video, the plain claim comes at once, so the animator is
        // already off here.
        EXPECT_TRUE(player->playerAnimator->Enabled() == c.videoOffered);
        Frames(40);
        EXPECT_NEAR(ScaleX(ui->noThanksButton.Get()), 1, 1e-4);
        EXPECT_FALSE(player->playerAnimator->Enabled()) << "the character freezes once the claim is offered";
        EXPECT_EQ(opening.Contains(kLevelWinAd), c.interstitialOnOpening);

        LogCapture claim;
        // Copied before the press, so the comparison uses what the player saw whatever the claim
        // does to the label.
        const std::string shown = ui->moneyWin->text;
        Press(ui->noThanksButton);
        EXPECT_FLOAT_EQ(Money(), 100 + c.plainPays);
        EXPECT_EQ("+" + std::to_string(static_cast<int>(Money() - 100)), shown)
            << "the claim pays what the label shows";
        EXPECT_EQ(claim.Contains(kLevelWinAd), c.interstitialOnClaim);
        EXPECT_FALSE(ads->isOpenYs);
        EXPECT_EQ(pacing->trackingNbrLvl, 1);
        EXPECT_EQ(Level(), c.won == 187 ? 56 : c.won + 1) << "the claim leaves the advanced index alone";
        Frames(1);
        EXPECT_TRUE(Reloaded());
    }
}

TEST_F(ScreensTest, VideoClaimPaysTheTripleAndHidesItsButtonsPerChannel) {
    struct Case {
        const char* channel;
        // One flag describes two opposite layouts after payment. When true, the ad badge and the
        // plain claim go while the video button and its toggle stay; when false, the button and
        // toggle go and the other two stay.
        bool adBadgeAndPlainHidden;
    };
    const Case cases[] = {{"TapTap", true}, {"ad4399", true}, {"vivo", false}, {"oppo", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        GlobalDate::channel = c.channel;
        Play(6);
        player->Win();
        Frames(100);
        LogCapture cap;
        ASSERT_TRUE(ui->chooseLookAdButton->IsOn());
        Press(ui->doubleCoinButton);
        EXPECT_TRUE(cap.Contains("GetNbrGameGeneralV20:7"));
        EXPECT_TRUE(cap.ContainsError("看广告"));
        EXPECT_FLOAT_EQ(Money(), 100) << "nothing before the video has been watched";
        // Delivers the finished video by hand. A stepped frame would deliver it too, but could
        // also carry out the reload, and the screen's buttons could no longer be checked.
        queue.Drain();
        // 100 in store plus the triple of 150.
        EXPECT_FLOAT_EQ(Money(), 550);
        EXPECT_FALSE(AnyRequest());
        // The noted amount is cleared together with its flag, leaving nothing for another rewarded
        // event to pay.
        EXPECT_EQ(gm->moneyWinRVDoubleCoin, 0);
        EXPECT_EQ(ui->doubleCoinButton_AD->ActiveSelf(), !c.adBadgeAndPlainHidden);
        EXPECT_EQ(ui->noThanksButton->ActiveSelf(), !c.adBadgeAndPlainHidden);
        EXPECT_EQ(ui->doubleCoinButton->ActiveSelf(), c.adBadgeAndPlainHidden);
        EXPECT_EQ(ui->chooseLookAdButton->GetEntity()->ActiveSelf(), c.adBadgeAndPlainHidden);
        EXPECT_EQ(pacing->trackingNbrLvl, 1);
        Frames(1);
        EXPECT_TRUE(Reloaded());
    }
}

TEST_F(ScreensTest, ClaimWithoutAFullViewOrWithTheToggleOff) {
    // A video closed early pays nothing and leaves the screen as it was.
    Play(6);
    player->Win();
    Frames(100);
    // The result is set after the win and applies to the video opened by the next press.
    sdk.SetRewardResult(AdResult::ClosedEarly);
    Press(ui->doubleCoinButton);
    Frames(2);
    EXPECT_FLOAT_EQ(Money(), 100);
    EXPECT_EQ(ads->cur_tip, "视频广告未观看完整！");
    EXPECT_FALSE(Reloaded());
    EXPECT_EQ(pacing->trackingNbrLvl, 0);

    // Toggle off: the same button makes the plain claim.
    ui->chooseLookAdButton->SetIsOn(false);
    LogCapture cap;
    // The press pays the base of 150, giving 250; with the toggle on it would have opened a video
    // for 450. It also shows that the early close left the screen able to pay.
    Press(ui->doubleCoinButton);
    EXPECT_TRUE(cap.ContainsError("普通领取"));
    EXPECT_FLOAT_EQ(Money(), 250);
    Frames(1);
    EXPECT_TRUE(Reloaded());
}

// All presses of a case land in one frame, and the videos complete only afterwards. Whichever
// claim pays first settles the screen: a plain claim made while a video plays pays 150, and the
// video's completion then adds nothing.
TEST_F(ScreensTest, TheWinScreenPaysOnceWhateverLandsBeforeTheReload) {
    // 7 kills at 20 coins: B = 150, T = 450; index 6 offers the video.
    struct Case {
        const char* what;
        std::vector<std::string> presses;  // in one frame, before the reload
        float paid;
    };
    const Case cases[] = {
        {"two plain claims", {"NoThanks", "NoThanks"}, 150},
        {"plain claim, then the video", {"NoThanks", "DoubleCoin"}, 150},
        {"the video, then the plain claim while it plays", {"DoubleCoin", "NoThanks"}, 150},
        {"two videos", {"DoubleCoin", "DoubleCoin"}, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        GlobalDate::channel = "vivo";
        Play(6);
        player->Win();
        Frames(100);
        // No frame is stepped between presses, since the reload would take the screen away before
        // the second one.
        for (const std::string& name : c.presses)
            Press(name == "NoThanks" ? ui->noThanksButton : ui->doubleCoinButton);
        queue.Drain();  // the videos complete
        EXPECT_FLOAT_EQ(Money(), 100 + c.paid);
        EXPECT_EQ(pacing->trackingNbrLvl, 1) << "one level counted for the ad pacing";
        Frames(1);
        EXPECT_TRUE(Reloaded());
    }
}

TEST_F(ScreensTest, TwoRestartsBeforeTheReloadCountOneLevel) {
    Play(3);
    player->Die();
    Frames(100);
    LogCapture cap;
    ui->LoseRestart();
    ui->LoseRestart();
    EXPECT_EQ(pacing->trackingNbrLvl, 1);
    // The lines are counted because Contains would pass just the same for one request or for two.
    const auto asks = std::count_if(cap.lines.begin(), cap.lines.end(),
                                    [](const LogLine& l) { return l.text.find(kLevelFailAd) != std::string::npos; });
    EXPECT_EQ(asks, 1) << "one interstitial asked for";
    Frames(1);
    EXPECT_TRUE(Reloaded());
}

TEST_F(ScreensTest, NoKillsStillPayTenCoins) {
    Play(1, 0);
    player->Win();
    Frames(1);
    EXPECT_EQ(ui->BaseReward(), 10);
    EXPECT_EQ(ui->TripleReward(), 30);
    EXPECT_EQ(ui->moneyWin->text, "+30");
    // A fractional rate: each reward is the whole part of its own sum.
    gm->moneyWinForEachKill = 0.5f;
    // Both rewards are computed from the current kills and rate at each call, so they can be
    // changed after the win. The base is 10 + 1.5 = 11.5, cut to 11; the triple is 34.5, cut to
    // 34, and not 3 x 11 = 33.
    player->nbrKill = 3;
    EXPECT_EQ(ui->BaseReward(), 11);
    EXPECT_EQ(ui->TripleReward(), 34);
}

// With a skip video ready, the skip is offered alone and the restart follows as the cover fades;
// without one, the restart is there from the first frame. The interstitial is asked for on opening
// on oppo and on the restart on vivo and TapTap, but not for vivo at index 1.
TEST_F(ScreensTest, LoseScreenOffersTheSkipFirstAndAsksForTheInterstitialPerChannel) {
    struct Case {
        const char* channel;
        int level;
        bool skipReady;
        bool interstitialOnOpening, interstitialOnRestart;
    };
    const Case cases[] = {
        {"oppo", 2, true, true, false},
        {"vivo", 2, true, false, true},
        {"vivo", 1, false, false, false},
        {"TapTap", 5, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " at index " << c.level);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        GlobalDate::channel = c.channel;
        // Readiness is kept per placement name: this one gates the skip, as double_mfzs gates the
        // tripled claim. It is set in every case because the SDK double is not rebuilt with the
        // world.
        sdk.SetReady("level_fail_mfzs", c.skipReady);
        Play(c.level);
        LogCapture opening;
        player->Die();
        Frames(1);
        EXPECT_EQ(ui->uiAnim->CurrentState(), "Lose");
        EXPECT_TRUE(ads->isOpenYs);
        EXPECT_EQ(opening.Contains(kLevelFailAd), c.interstitialOnOpening);
        Button* cover = ui->loseButton.Get();
        if (c.skipReady) {
            // While the skip stands alone, the cover takes no presses and the character still
            // moves. Both change once the restart is offered, as the checks after the branch show.
            EXPECT_FALSE(cover->interactable);
            EXPECT_FALSE(ui->restartLoseObj->ActiveSelf());
            EXPECT_TRUE(player->playerAnimator->Enabled());
            Frames(10);
            EXPECT_NEAR(ScaleX(ui->skipButton.Get()), 1, 1e-4);
            // With the 11 frames before, that makes 66, or about 2.2 s, just past the end of the
            // fade.
            Frames(55);  // the cover has faded over 2 s
            EXPECT_NEAR(cover->GetEntity()->GetComponent<Image>()->color.a, 0, 1e-4);
        } else {
            Frames(10);
            EXPECT_EQ(ScaleX(ui->skipButton.Get()), 0) << "no skip without a video";
        }
        EXPECT_TRUE(ui->restartLoseObj->ActiveSelf());
        EXPECT_TRUE(cover->interactable);
        EXPECT_FALSE(player->playerAnimator->Enabled());

        LogCapture restart;
        ui->restartLoseObj->Find("BtnRestart")->GetComponent<Button>()->Press();
        EXPECT_EQ(restart.Contains(kLevelFailAd), c.interstitialOnRestart);
        EXPECT_FALSE(ads->isOpenYs);
        EXPECT_EQ(Level(), c.level) << "the same level again";
        EXPECT_EQ(pacing->trackingNbrLvl, 1);
        Frames(1);
        EXPECT_TRUE(Reloaded());
    }
}

TEST_F(ScreensTest, SkipForAVideoAdvancesTheLevelLikeAWin) {
    DateManager& dm = DateManager::Instance();
    Play(187);
    // Values away from their outcome, so the 0 and the 9 below can only come from the skip.
    dm.NbrGameInPallier(3);
    dm.NbrPallier(5);
    player->Die();
    Frames(80);
    ASSERT_TRUE(ads->isOpenYs);
    Press(ui->skipButton);
    EXPECT_FALSE(ads->isOpenYs) << "closed before the video";
    // The press alone advances nothing; the level moves when the video completes.
    EXPECT_EQ(Level(), 187);
    queue.Drain();
    EXPECT_EQ(Level(), 56);
    // This count keeps rising, from 188 to 189, while the level index falls back to 56.
    EXPECT_EQ(dm.NbrGA(), 189);
    EXPECT_EQ(dm.NbrGameInPallier(), 0);
    EXPECT_EQ(dm.NbrPallier(), 9);
    EXPECT_FALSE(ui->skipButton->ActiveSelf());
    EXPECT_FALSE(ui->restartLoseObj->ActiveSelf());
    EXPECT_FALSE(AnyRequest());
    EXPECT_EQ(pacing->trackingNbrLvl, 0) << "a skip is not a restart from a result screen";
    Frames(1);
    EXPECT_TRUE(Reloaded());
}

TEST_F(ScreensTest, SkipWithoutAFullViewGrantsNothing) {
    // The two refusals come from different places. A video that is not ready is turned down by the
    // screen, which shows its own tip; one closed early was opened, so the gateway reports it. The
    // result has no effect in the first case.
    struct Case {
        const char* name;
        bool ready;
        int result;
        const char* uiTip;
        const char* gatewayTip;
    };
    const Case cases[] = {
        {"not ready", false, AdResult::Completed, "视频广告未准备好，请稍等！", ""},
        {"closed early", true, AdResult::ClosedEarly, "", "视频广告未观看完整！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        sdk.SetReady("level_fail_mfzs", c.ready);
        sdk.SetRewardResult(c.result);
        Play(4);
        player->Die();
        Frames(80);
        Press(ui->skipButton);
        Frames(2);
        EXPECT_EQ(ui->cur_tip, c.uiTip);
        EXPECT_EQ(ads->cur_tip, c.gatewayTip);
        EXPECT_EQ(Level(), 4);
        // Were the flag left up, the next completed video of any kind could grant this skip.
        EXPECT_FALSE(gm->rvForSkipLvl);
        EXPECT_TRUE(ui->restartLoseObj->ActiveSelf());
        EXPECT_FALSE(Reloaded());
    }
}

TEST_F(ScreensTest, SkinProgressBarMovesOneStepAndCongratulatesWhenFull) {
    struct Case {
        const char* name;
        bool withSkin;
        // One step is 0.2 of the bar, whatever the method's name says: 0.3 goes to 0.5, and 0.9
        // stops at 1.
        float start, target;
        const char* finalLabel;
        bool full;
    };
    const Case cases[] = {
        {"near full", true, 0.9f, 1, "100%", true},
        {"one step", true, 0.3f, 0.5f, "50%", false},
        {"no skin shown", false, 0.3f, 0.3f, "40%", false},  // the scene's label stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        Play(6);
        ASSERT_TRUE(ui->currentSkinToUnlock) << "the canvas shows a candidate";
        // Without a candidate, the bar and its label stay untouched, but the buttons still change
        // and the continue button still comes in.
        if (!c.withSkin) ui->currentSkinToUnlock = nullptr;
        Image* bar = ui->currentSkinToUnlockFill.Get();
        bar->SetFillAmount(c.start);
        Entity* next = ui->continueNextLvlButton.Get();
        ASSERT_EQ(ScaleX(next), 0);
        // Shown first, so that the zero scale checked below is the call's doing.
        ui->noThanksButton->transform.SetLocalScale(vec3(1));
        ui->Get10PercentSkin();
        EXPECT_EQ(ScaleX(ui->noThanksButton.Get()), 0);
        EXPECT_EQ(ScaleX(ui->loseItButton.Get()), 0);
        EXPECT_EQ(ScaleX(ui->noThanks10Percent.Get()), 0);
        // The congratulation is decided from the target at once, before the bar has visibly moved.
        EXPECT_EQ(ui->levelWin->text == "CONGRATS", c.full);
        EXPECT_EQ(ui->winSkin, c.full);
        // Half a second in, the bar is caught between start and target. Its label follows the
        // moving fill, cut to whole percent.
        Frames(15);
        if (c.withSkin) {
            const float fill = bar->FillAmount();
            EXPECT_GT(fill, c.start);
            EXPECT_LT(fill, c.target);
            EXPECT_EQ(ui->percentFillText->text, std::to_string(static_cast<int>(fill * 100)) + "%");
            EXPECT_EQ(ScaleX(next), 0) << "the continue button waits for the bar";
        }
        Frames(30);
        EXPECT_FLOAT_EQ(bar->FillAmount(), c.target);
        EXPECT_EQ(ui->percentFillText->text, c.finalLabel);
        EXPECT_NEAR(ScaleX(next), 1, 1e-4);
        EXPECT_NEAR(ScaleX(ui->levelWin->GetEntity()), 1, 1e-3) << "the punch ends where it began";
    }
}

// These three offers check that a video is ready and then only raise their flag; paying is left to
// the rewarded event. With no video ready, neither the flags nor the chosen skin index change.
TEST_F(ScreensTest, SkinOffersOnlyNoteThePendingRewardWhenAVideoIsReady) {
    Play(6);
    sdk.SetReady("", false);
    ui->LookRewardVideoGet10Percent();
    ui->LookRewardVideoGetSkin();
    ui->LookRewardVideoBuySkin(7);
    EXPECT_FALSE(AnyRequest());
    EXPECT_EQ(ui->skinBuyWithRvIndice, 0);

    sdk.SetReady("", true);
    // Activated by hand, so the check below sees the offer hide it.
    ui->get10PercentSkinButton->SetActive(true);
    ui->LookRewardVideoGet10Percent();
    EXPECT_TRUE(gm->rvFor10Percent);
    EXPECT_FALSE(ui->get10PercentSkinButton->ActiveSelf());
    ui->LookRewardVideoGetSkin();
    EXPECT_TRUE(gm->rvForGetSkin);
    ui->LookRewardVideoBuySkin(7);
    EXPECT_TRUE(gm->rvBuySkin);
    EXPECT_EQ(ui->skinBuyWithRvIndice, 7);
    EXPECT_EQ(SdkCalls("OpenAd "), 0) << "no video opened";
    Frames(2);
    EXPECT_FALSE(Reloaded());
}

// Calls the rewarded event directly with chosen flags raised. The pairs show the precedence: coins
// before the skip, the skin hand-over before the double, and the skip, the double and the bought
// skin before the bar. One reward is granted and all flags drop, including those passed over.
TEST_F(ScreensTest, RewardedEventGrantsTheFirstPendingRewardOnly) {
    struct Case {
        const char* name;
        bool getCoin, getSkin, skipLvl, doubleCoin, buySkin, tenPercent;
        float money;
        int level;
        bool reloaded;
        bool barMoves;
    };
    const Case cases[] = {
        {"coins before the skip", true, false, true, false, false, false, 250, 6, false, false},
        {"skip", false, false, true, false, false, true, 100, 7, true, false},
        {"double before the bar", false, false, false, true, false, true, 550, 6, true, false},
        {"skin hand-over", false, true, false, true, false, false, 100, 6, true, false},
        {"skin bought", false, false, false, false, true, true, 100, 6, false, false},
        {"bar", false, false, false, false, false, true, 100, 6, false, true},
        {"nothing pending", false, false, false, false, false, false, 100, 6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        Play(6);
        gm->rvForGetCoin = c.getCoin;
        gm->rvForGetSkin = c.getSkin;
        gm->rvForSkipLvl = c.skipLvl;
        gm->rvForDoubleCoin = c.doubleCoin;
        gm->rvBuySkin = c.buySkin;
        gm->rvFor10Percent = c.tenPercent;
        gm->moneyWinRVGetCoin = 150;
        gm->moneyWinRVDoubleCoin = 450;
        const float fill = ui->currentSkinToUnlockFill->FillAmount();
        pacing->RewardedVideoAdRewardedEvent();
        EXPECT_FALSE(AnyRequest());
        EXPECT_FLOAT_EQ(Money(), c.money);
        EXPECT_EQ(Level(), c.level);
        // With the flags down, a repeated event finds nothing to grant, so the money stays as the
        // first one left it.
        pacing->RewardedVideoAdRewardedEvent();  // a second event without a new video
        EXPECT_FLOAT_EQ(Money(), c.money);
        // The bar is read only when the scene stays, after 40 frames for it to move. After a
        // reload, ui belonged to the scene that has gone and must not be touched.
        if (!c.reloaded) {
            Frames(40);
            EXPECT_EQ(ui->currentSkinToUnlockFill->FillAmount() > fill, c.barMoves);
        } else {
            Frames(1);
        }
        EXPECT_EQ(Reloaded(), c.reloaded);
    }
}

TEST_F(ScreensTest, PacingEventsWithoutAGameManagerAndAfterAnInterstitial) {
    Play(6);
    gm->rvForGetCoin = true;
    gm->moneyWinRVGetCoin = 150;
    pacing->gm = nullptr;  // no level initialised yet
    pacing->RewardedVideoAdRewardedEvent();
    // The request is kept, not dropped, when the event finds no manager.
    EXPECT_TRUE(gm->rvForGetCoin);
    EXPECT_FLOAT_EQ(Money(), 100);

    // Closing an interstitial, or failing to show one, reloads the scene even with gm still null.
    pacing->InterstitialAdClosedEvent();
    Frames(1);
    EXPECT_TRUE(Reloaded());
    world->SetSceneList({"Scenes/Startup", "Scenes/Startup"});
    // Back to index 0, or the next check would pass on the first reload alone.
    world->LoadSceneNow(0);
    pacing->InterstitialAdShowFailedEvent();
    Frames(1);
    EXPECT_TRUE(Reloaded());
}

TEST_F(ScreensTest, PacingComponentOutlivesReloadsAndItsCopiesStepAside) {
    Play(6);
    // Values a fresh component would not have, so a reset or a replacement would show.
    pacing->trackingNbrLvl = 2;
    pacing->alreadyShowCoinRV = true;
    // A Ref turns false when its target is destroyed, which lets the test ask whether the
    // component survived; a raw pointer could not tell.
    Ref<AdsManager> kept(pacing);
    ui->LoseRestart();
    Frames(1);
    ASSERT_TRUE(Reloaded());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->trackingNbrLvl, 3);
    EXPECT_TRUE(kept->alreadyShowCoinRV);
    EXPECT_FALSE(kept->gm) << "the level's manager went with its scene";

    // The reloaded scene's own copy gives way at once: the next manager finds the run's one.
    Entity* copy = world->CreateEntity("AdsManager");
    // The copy switches itself off while being added. The plain search skips inactive objects, so
    // it finds the run's component before the copy is gone; the search with true counts inactive
    // ones too and finds one left after a frame.
    copy->AddComponent<AdsManager>();
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(world->FindObjectOfType<AdsManager>(), kept.Get());
    Frames(1);
    EXPECT_EQ(kept->trackingNbrLvl, 3) << "the copy's start does not reset the run's counters";
    EXPECT_EQ(world->FindObjectsOfType<AdsManager>(true).size(), 1u);
}

TEST_F(ScreensTest, HomeCoinVideoPaysOnceAndStaysOnThePanel) {
    Play(7);
    // Held separately because the payment clears the ui field, while the entity stays, inactive,
    // and is still checked.
    Entity* offer = ui->buttonRVCoin.Get();
    offer->SetActive(true);
    sdk.SetRewardResult(AdResult::ClosedEarly);
    Press(ui->buttonRVCoin);
    queue.Drain();
    // The early close leaves the offer open: no coins, no mark on the run, and the button is still
    // there for the second try, which pays 150.
    EXPECT_FLOAT_EQ(Money(), 100);
    EXPECT_FALSE(pacing->alreadyShowCoinRV);
    EXPECT_TRUE(ui->buttonRVCoin);

    sdk.SetRewardResult(AdResult::Completed);
    Press(ui->buttonRVCoin);
    queue.Drain();
    EXPECT_FLOAT_EQ(Money(), 250);
    EXPECT_TRUE(pacing->alreadyShowCoinRV);
    EXPECT_FALSE(offer->ActiveSelf());
    EXPECT_FALSE(ui->buttonRVCoin) << "the field is cleared";
    EXPECT_FALSE(AnyRequest());
    EXPECT_EQ(gm->moneyWinRVGetCoin, 0);
    Frames(2);
    EXPECT_FALSE(Reloaded());
    EXPECT_EQ(pacing->trackingNbrLvl, 0);
}

TEST_F(ScreensTest, SkinLeavesRestartTheScene) {
    const char* const cases[] = {"NoThanks10Percent", "LoseItSkin", "PickUpSkin"};
    // A std::string copy makes the comparisons below compare text, not pointers.
    for (const std::string name : cases) {
        SCOPED_TRACE(name);
        world.reset();  // the old world goes first: a new one remembers the current one
        world = std::make_unique<World>();
        Play(8);
        // Made visible first, since only NoThanks10Percent shrinks this button; the other two
        // exits leave it at 1.
        ui->get10PercentSkinButton->transform.SetLocalScale(vec3(1));
        if (name == "NoThanks10Percent")
            ui->NoThanks10Percent();
        else if (name == "LoseItSkin")
            ui->LoseItSkin();
        else
            ui->PickUpSkin();
        EXPECT_EQ(pacing->trackingNbrLvl, 1);
        EXPECT_EQ(Level(), 8);
        EXPECT_EQ(ScaleX(ui->get10PercentSkinButton.Get()), name == "NoThanks10Percent" ? 0 : 1);
        Frames(1);
        EXPECT_TRUE(Reloaded());
    }
}

}  // namespace
}  // namespace game::test
