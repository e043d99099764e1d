/*
 * Drives the in-game canvas through the HudFixture's world, stepping frames at 30 a second and
 * reading back widgets, time scale, log lines and calls recorded by the fake ad SDK. Saved
 * progress and the channel are set before the level is built, because the canvas reads them while
 * it comes up. A test that needs a second level replaces the world, while the DateManager
 * singleton, the static settings and the SDK record carry over. The tests cover number formatting,
 * banners, the exit panel, tips, the home panel, channel differences and the outcome screens.
 */
#include "tests/game/HudFixture.h"

#include <cmath>
#include <functional>

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/AdsManager.h"

namespace game::test {
namespace {

using namespace engine;

TEST(UIManagerFormat, ShortNotationOfCoinTotals) {
    const UIManager defaults;
    // Up to 9,999 a total is written out with grouping; from 10,000 it is divided by 1000 until
    // the rounded quotient is below 1000, then gets one decimal and a suffix. So 10000 gives
    // 10.0k, and 1500000 is divided twice to give 1.5M.
    const std::pair<float, const char*> cases[] = {
        {0, "0"},
        {1234.5f, "1,235"},
        {9999, "9,999"},
        {9999.4f, "9,999"},
        {10000, "10.0k"},
        {998500, "998.5k"},        // 998.5 rounds to the even 998: still thousands
        {999500, "1.0M"},          // 999.5 rounds to the even 1000: divided again
        {1500000, "1.5M"},
        {2147483647.f, "2.1B"},
        {1e35f, "100.0Dc"},
        {1e36f, ""},               // past the last suffix
        {3.4e38f, ""},
    };
    for (auto [value, expected] : cases)
        EXPECT_EQ(UIManager::FormatEveryThirdPower(defaults.shortNotation, value, "N0"), expected) << value;
    // The first entry stands for no division and the last for eleven, a factor of 1e33. That is
    // why 1e35 still prints as 100.0Dc, while 1e36 would need a thirteenth entry and comes out
    // empty.
    EXPECT_EQ(defaults.shortNotation.size(), 12u);
}

class UIManagerTest : public HudFixture {
protected:
    // Progress and the ad gateway come before BuildLevel so that they are in place when the canvas
    // is created. The ASSERT leaves this helper only; it does not end the calling test.
    void Start(int level = 4, int nbrGa = 5) {
        Progress(level, nbrGa);
        ads = SpawnGateway();
        ASSERT_TRUE(ads);
        BuildLevel();
        Frames(1);
    }
    Text* Label(const char* path) { return ui->GetEntity()->Find(path)->GetComponent<Text>(); }
    NativeAdManger* ads = nullptr;
};

TEST_F(UIManagerTest, KillsCloseTogetherCountTwiceAndShowOneBanner) {
    Start();
    Frames(30);  // past the first half second of the run
    ui->PlayBonus();
    const float first = ui->lastTimePlayBonus;
    EXPECT_GT(first, 0.5f);
    EXPECT_TRUE(ui->bonusImage->Enabled());
    EXPECT_FALSE(ui->hostageSaved->Enabled());
    EXPECT_EQ(ui->uiAnim->CurrentState(), "Bonus");
    // Any sprite of the pool is accepted, so the test does not depend on which one the banner
    // picked.
    bool fromPool = false;
    for (const auto& s : ui->bonusSprite) fromPool |= s.path == ui->bonusImage->sprite.path;
    EXPECT_TRUE(fromPool);

    Frames(9);  // 0.3 s later
    // Hidden by hand, so that a second banner would betray itself by enabling the image again.
    ui->bonusImage->SetEnabled(false);
    ui->PlayBonus();
    EXPECT_EQ(player->nbrKill, 2);
    EXPECT_EQ(ui->lastTimePlayBonus, first) << "no second banner";
    EXPECT_FALSE(ui->bonusImage->Enabled());

    // The half second runs from the last banner shown, not from the last kill. The kill at 0.3 s
    // left the stamp alone, so this one, 0.3 s after it, is 0.6 s from the stamp and gets a
    // banner.
    Frames(9);  // 0.6 s after the first banner
    ui->PlayBonus();
    EXPECT_EQ(player->nbrKill, 3);
    EXPECT_GT(ui->lastTimePlayBonus, first);

    // Once the level is over nothing counts.
    player->isWin = true;
    // Neither call may raise the count, which stays at the 3 reached before the win.
    ui->PlayBonus();
    ui->PlayWave();
    EXPECT_EQ(player->nbrKill, 3);
}

TEST_F(UIManagerTest, WaveBannerReplacesTheFeverText) {
    Start();
    ui->PlayFeverMode();
    EXPECT_TRUE(ui->feverModeText->GetEntity()->ActiveSelf());
    EXPECT_FALSE(ui->wavePanel->ActiveSelf());
    // The wave index counts from zero while the label counts from one: index 1 of three waves
    // reads 2/3.
    lvl->currentWave = 1;
    ui->PlayWave();
    EXPECT_FALSE(ui->feverModeText->GetEntity()->ActiveSelf());
    EXPECT_TRUE(ui->wavePanel->ActiveSelf());
    EXPECT_EQ(ui->waveText->text, "关卡 2/3");
    EXPECT_FALSE(ui->bonusImage->Enabled());
    ui->PlayHostageSaved();
    EXPECT_TRUE(ui->hostageSaved->Enabled());
    EXPECT_FALSE(ui->wavePanel->ActiveSelf()) << "the wave panel would lie over the hostage's text";
}

TEST_F(UIManagerTest, TheBannersShareTheirPlaceTheLatestAlone) {
    // Kill praise, fever, wave and hostage saved draw in one spot: whichever comes second, it is
    // the only one on screen.
    Start();
    enum class Kind { Praise, Fever, Wave, Hostage };
    const std::pair<Kind, const char*> banners[] = {{Kind::Praise, "kill praise"},
                                                    {Kind::Fever, "fever"},
                                                    {Kind::Wave, "wave"},
                                                    {Kind::Hostage, "hostage saved"}};
    auto play = [&](Kind k) {
        switch (k) {
            case Kind::Praise:
                return ui->PlayBonus();
            case Kind::Fever:
                return ui->PlayFeverMode();
            case Kind::Wave:
                return ui->PlayWave();
            case Kind::Hostage:
                return ui->PlayHostageSaved();
        }
    };
    auto shown = [&](Kind k) {
        switch (k) {
            case Kind::Praise:
                return ui->bonusImage->Enabled();
            case Kind::Fever:
                return ui->feverModeText->GetEntity()->ActiveSelf();
            case Kind::Wave:
                return ui->wavePanel->ActiveSelf();
            case Kind::Hostage:
                return ui->hostageSaved->Enabled();
        }
        // Reached only by a value outside the enum; it gives the lambda a result on every path.
        return false;
    };
    // Four by four gives sixteen ordered pairs, including a banner followed by itself, which must
    // stay on screen and not be hidden by its own clean-up.
    for (const auto& [first, firstName] : banners)
        for (const auto& [second, secondName] : banners) {
            SCOPED_TRACE(std::string(firstName) + ", then " + secondName);
            Frames(20);  // past the kill praise's half second, so each call shows its banner
            play(first);
            EXPECT_TRUE(shown(first));
            Frames(20);
            play(second);
            for (const auto& [other, otherName] : banners)
                EXPECT_EQ(shown(other), other == second) << otherName;
        }
}

TEST_F(UIManagerTest, EveryBannerStaysInTheTopStripWhileItSwells) {
    // The camera looks ahead over the ground the waves grow in on (20-35 % of the height from the
    // top, canvas y 832-1024): a banner there hides them. Each banner, over its whole animation,
    // keeps above that band and inside the screen, and at rest above the hint line under it.
    Start();
    player->joystick = ui->GetEntity()->GetComponentInChildren<Joystick>(true);
    ASSERT_TRUE(player->joystick);
    ui->StartGame();
    // Set directly so that the test need not wait for the start sequence, which raises this flag
    // itself about a second after StartGame.
    gm->gameStart = true;
    // The thumb drags: the banners swell in the level's own time.
    Input::SetJoystickOverride(vec2(0, 1));
    Frames(2);
    // A guard on the measurement: if the level ran slowly, the 40 frames sampled below would not
    // cover the whole swell and a banner that strays late would go unseen.
    ASSERT_GT(world->time.timeScale, 0.9f);
    struct Case {
        const char* name;
        std::function<void()> play;
        std::function<Entity*()> shown;
    };
    const Case cases[] = {
        {"kill praise", [&] { ui->PlayBonus(); }, [&] { return ui->bonusImage->GetEntity(); }},
        {"fever", [&] { ui->PlayFeverMode(); }, [&] { return ui->feverModeText->GetEntity(); }},
        {"wave", [&] { ui->PlayWave(); }, [&] { return ui->wavePanel.Get(); }},
        {"hostage saved", [&] { ui->PlayHostageSaved(); }, [&] { return ui->hostageSaved->GetEntity(); }},
    };
    // The hint line is measured once, before any banner plays, and serves as the fixed lower bound
    // for each of them at rest.
    const Rect hint = RectTransform::LayoutOf(*ui->txt_hint->GetEntity()).CanvasRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames(40);  // the last banner has played out
        c.play();
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < 40; ++i) {  // 1.33 s: the whole swell in and out
            Frames(1);
            const Rect r = RectTransform::LayoutOf(*c.shown()).CanvasRect();
            // A banner scaled to nothing has no extent, so its position must not count. If each
            // frame is skipped here, `lowest` keeps its starting 1e9 and the assertion after the
            // loop reports a banner that never appeared.
            if (r.size.y <= 0) continue;
            lowest = std::min(lowest, r.min.y);
            highest = std::max(highest, r.min.y + r.size.y);
            if (i == 15) {  // 0.5 s in: at rest, full size
                EXPECT_GE(r.min.y, hint.min.y + hint.size.y) << "over the hint line";
            }
        }
        ASSERT_LT(lowest, 1e9f) << "the banner never showed";
        // Canvas y grows upward and the canvas is 1280 high, so 20 % from the top is 1280 - 256 =
        // 1024, the upper edge of the band.
        EXPECT_GT(lowest, 1024) << "reaches down into the band where waves grow in";
        EXPECT_LE(highest, 1280) << "leaves the screen";
    }
    // The override is set through a static call and does not belong to this world, so it is
    // withdrawn before other tests run.
    Input::SetJoystickOverride(std::nullopt);
}

TEST_F(UIManagerTest, BackKeyPausesOpensTheExitPanelAndAsksForTheInterstitial) {
    struct Case {
        int level;
        bool won;
        bool interstitial;
    };
    // The lowest saved level that brings the interstitial is 3 after a win and 2 otherwise. The
    // two agree, because a win has already moved the saved level on by one, as the outcome test at
    // the end expects.
    const Case cases[] = {{2, true, false}, {3, true, true}, {2, false, true}, {1, false, false}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.won ? " after a win" : ""));
        DateManager::Instance().level = c.level;
        gm->gameWin = c.won;
        // A fresh capture for each case, so that a line logged in an earlier round cannot satisfy
        // or spoil this one.
        LogCapture cap;
        Input::PressKey("escape");
        Frames(1);
        EXPECT_TRUE(cap.Contains("---Not SupportExit"));
        EXPECT_EQ(world->time.timeScale, 0);
        EXPECT_TRUE(ui->exitObj->ActiveSelf());
        EXPECT_EQ(cap.Contains("OPEN PlaqueAD:: </b></color>exit_game"), c.interstitial);
        // Pressing continue also resets the shared level for the next case, which has to start
        // unpaused and with the panel closed.
        ui->exitObj->Find("BtnContinue")->GetComponent<Button>()->Press();
        EXPECT_EQ(world->time.timeScale, 1);
        EXPECT_FALSE(ui->exitObj->ActiveSelf());
    }

    // A channel with its own exit dialog gets it, and nothing else happens.
    sdk.SetExitDialog(true);
    LogCapture cap;
    Input::PressKey("escape");
    Frames(1);
    EXPECT_TRUE(cap.Contains("---IsSupportExit"));
    EXPECT_EQ(sdk.Overlay().kind, AdOverlayKind::ExitDialog);
    EXPECT_FALSE(ui->exitObj->ActiveSelf());
    EXPECT_EQ(world->time.timeScale, 1);
}

TEST_F(UIManagerTest, TheBackKeyFreezesALevelUnderAHeldThumbUntilThePanelCloses) {
    Start();
    player->joystick = ui->GetEntity()->GetComponentInChildren<Joystick>(true);
    ASSERT_TRUE(player->joystick);
    gm->gameStart = true;
    Input::SetJoystickOverride(vec2(0.6f, 0));
    Frames(2);
    ASSERT_NEAR(world->time.timeScale, 0.6f, 1e-5);
    Input::PressKey("escape");
    Frames(1);
    ASSERT_TRUE(ui->exitObj->ActiveSelf());
    // This is scaled game time. At scale 0 a frame adds exactly nothing, so the comparison after
    // the 20 frames can be for equality.
    const double frozenAt = world->time.time;
    Frames(20);  // the thumb stays on the stick all along
    EXPECT_EQ(world->time.timeScale, 0);
    EXPECT_EQ(world->time.time, frozenAt) << "game time ran under the exit panel";
    ui->exitObj->Find("BtnContinue")->GetComponent<Button>()->Press();
    EXPECT_FALSE(ui->exitObj->ActiveSelf());
    Frames(2);
    EXPECT_NEAR(world->time.timeScale, 0.6f, 1e-5) << "the drag's speed comes back";
    EXPECT_GT(world->time.time, frozenAt);
    // Withdrawing the override counts as lifting the thumb, which stops time again now that no
    // panel is open.
    Input::SetJoystickOverride(std::nullopt);
    Frames(1);
    EXPECT_EQ(world->time.timeScale, 0);
}

TEST_F(UIManagerTest, BackKeyOnTheHomePanelHidesTheCrossPromotionAndTheNativeView) {
    GlobalDate::channel = "vivo";
    Start();
    ads->OpenNativeAd(0);
    ASSERT_TRUE(ads->isOpenYs);
    // Building the level may already have hidden the panel, so the key press is judged by the
    // increase and not by the total.
    const int hidden = ads->closePushPanel;
    Input::PressKey("escape");
    Frames(1);
    EXPECT_EQ(ads->closePushPanel, hidden + 1);
    EXPECT_FALSE(ads->isOpenYs);
    EXPECT_TRUE(sdk.NativeViews().empty() || sdk.NativeViews()[0].placement != "load_msg");
    EXPECT_TRUE(sdk.BannerPlacement().empty()) << "no banner over the exit panel outside huawei";
}

TEST_F(UIManagerTest, TipsNeverQueueAndRunInRealTime) {
    Start();
    world->time.timeScale = 0;  // the thumb is lifted: tips still move
    LogCapture cap;
    ui->PopTip("金钱不足！");
    Frames(3);
    // `canTip` is the gate: it is down while a tip is on its way, and a request made meanwhile is
    // dropped, leaving both the tip and its text as they were.
    EXPECT_FALSE(ui->canTip);
    EXPECT_TRUE(cap.Contains("time:"));
    ui->PopTip("请先画出武器！");
    Entity* tpl = ui->p_tip.Get();
    EXPECT_EQ(LiveTips(tpl), 1) << "the second tip is dropped";
    EXPECT_EQ(ui->cur_tip, "金钱不足！");
    Frames(30);  // 0.8 s of real time in all
    EXPECT_TRUE(ui->canTip);
    EXPECT_EQ(LiveTips(tpl), 0);
    // The same words that were dropped before are accepted now, so the refusal came from the
    // timing and not from the text.
    ui->PopTip("请先画出武器！");
    Frames(1);
    ASSERT_EQ(LiveTips(tpl), 1);
    EXPECT_EQ(ui->cur_tip, "请先画出武器！");
}

TEST_F(UIManagerTest, HomePanelShowsTheGroupOfLevelsTheCoinsAndTheLevelKind) {
    struct Case {
        const char* name;
        bool boss, bonus, mission;
        float rate;
        int bossLvl;
        const char* badge;
    };
    const Case cases[] = {
        {"plain", false, false, false, 20, 0, nullptr},
        {"boss", true, false, false, 30, 1, "UI/Badge/Boss"},
        {"bonus", false, true, false, 60, 1, "UI/Badge/Bonus"},
        {"mission", false, false, true, 20, 1, "UI/Badge/Mission"},
    };
    Progress(9, 10);
    DateManager& dm = DateManager::Instance();
    // Called with an argument, these accessors store the value. The singleton outlives each world,
    // so setting them once serves all four cases. Two levels done in the group mark the first two
    // of the three slots, and the labels run 9, 10, 11.
    dm.NbrGameInPallier(2);
    dm.NbrPallier(9);
    dm.Money(123456.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<World>();
        BuildLevel(c.boss, c.bonus, c.mission);
        // The fraction goes before the multiplier is applied: 20.7 becomes 20, then 30 for a boss
        // and 60 for a bonus. Multiplying first would give 31.05 and 62.1.
        gm->moneyWinForEachKill = 20.7f;  // whole part first
        ui->InitialiseUI();
        EXPECT_FLOAT_EQ(gm->moneyWinForEachKill, c.rate);
        EXPECT_EQ(ui->uiAnim->GetInteger("bossLvl"), c.bossLvl);
        if (c.badge) {
            EXPECT_EQ(ui->specialLvlImage->sprite.path, c.badge);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ui->lvlTxt[i]->text, std::to_string(9 + i));
            EXPECT_EQ(ui->winProgressBar[i]->ActiveSelf(), i < 2) << i;
            EXPECT_EQ(ui->winProgressBar[i]->Parent()->GetComponent<Image>()->Enabled(), i >= 2) << i;
        }
        EXPECT_EQ(ui->totalMoneyAcceuil->text, "123.5k");
    }
}

TEST_F(UIManagerTest, CoinOfferNeedsAReadyVideoAndEnoughLevels) {
    struct Case {
        const char* name;
        bool ready, taken;
        int nbrGa, restarts;
        bool shown;
    };
    // The first row meets each condition at its lowest tested value, 6 games and 2 restarts. Each
    // later row breaks a single condition, so a failure points at the check concerned.
    const Case cases[] = {
        {"all met", true, false, 6, 2, true},  {"not ready", false, false, 6, 2, false},
        {"taken", true, true, 6, 2, false},    {"early level", true, false, 5, 2, false},
        {"one restart", true, false, 9, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<World>();
        Progress(7, c.nbrGa);
        BuildLevel();
        AdsManager* pacing = world->CreateEntity("AdsManager")->AddComponent<AdsManager>();
        pacing->alreadyShowCoinRV = c.taken;
        pacing->trackingNbrLvl = c.restarts;
        // The pacing object must be attached and the placement's readiness set before
        // InitialiseUI, which decides there whether the button shows.
        gm->adsManager = pacing;
        sdk.SetReady("home_mfzs", c.ready);
        ui->InitialiseUI();
        EXPECT_EQ(ui->buttonRVCoin->ActiveSelf(), c.shown);
        Frames(10);
        // A third of a second later the button must stand at full size, whatever animation brought
        // it in.
        if (c.shown) {
            EXPECT_NEAR(ui->buttonRVCoin->transform.LocalScale().x, 1, 1e-4);
        }
    }
}

TEST_F(UIManagerTest, StartGameHidesTheHomePanelAndStartsTheLevel) {
    Start(0, 1);
    const int hidden = ads->closePushPanel;
    LogCapture cap;
    ui->StartGame();
    EXPECT_TRUE(ui->uiAnim->GetBool("gameStart"));
    EXPECT_TRUE(ui->setisOn);
    EXPECT_TRUE(cap.Contains("隐藏互推"));
    EXPECT_EQ(ads->closePushPanel, hidden + 1);
    EXPECT_TRUE(gm->lvlStart) << "the start sequence's first step runs at once";
    Frames(35);  // 1 s of real time later the hint of the first levels
    EXPECT_TRUE(gm->gameStart);
    EXPECT_EQ(ui->txt_hint->text, "注意躲避子弹");
    EXPECT_EQ(ui->uiAnim->CurrentState(), "Playing");
}

TEST_F(UIManagerTest, ChannelButtonsAtCreation) {
    struct Case {
        const char* channel;
        bool debug;
        int level;
        bool yhfk, kf, vivoButton, gmButton, weapon;
    };
    // The rows differ in several inputs at once: the channel decides the first three flags, the
    // debug switch decides `gmButton`, and the weapon button is hidden at level 0 but shown at 1
    // and 3.
    const Case cases[] = {
        {"vivo", false, 0, true, false, true, false, false},
        {"oppo", true, 3, false, true, false, true, true},
        {"huawei", false, 1, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        world = std::make_unique<World>();
        GlobalDate::channel = c.channel;
        GameDate::isDebug = c.debug;
        Progress(c.level, c.level + 1);
        BuildLevel();
        EXPECT_EQ(ui->btn_yhfk->GetEntity()->ActiveSelf(), c.yhfk);
        EXPECT_EQ(ui->btn_kf->GetEntity()->ActiveSelf(), c.kf);
        EXPECT_EQ(ui->btn_moreGame->ActiveSelf(), c.kf);
        EXPECT_EQ(ui->vivoButton->ActiveSelf(), c.vivoButton);
        EXPECT_EQ(ui->btn_gm->ActiveSelf(), c.gmButton);
        EXPECT_EQ(ui->btnWeapon->ActiveSelf(), c.weapon);
    }
}

TEST_F(UIManagerTest, OpenedFromTheVivoGameCentreGrantsItsSkinAndSwordOnce) {
    GlobalDate::channel = "vivo";
    // The answer has to be in place before Start, since the canvas asks for it while the level
    // comes up.
    sdk.SetActivityAnswer("IsOpenFromVivoCenter", "1");
    Start(3, 4);
    DateManager& dm = DateManager::Instance();
    EXPECT_FALSE(ui->vivoButton->ActiveSelf());
    EXPECT_TRUE(dm.GetValueOfSkinIndex(39));
    EXPECT_TRUE(dm.GetValueOfWeaponIndex(39));
    EXPECT_EQ(dm.SkinSelect(), 39);
    EXPECT_EQ(dm.WeaponSelect(), 39);
    EXPECT_TRUE(ui->vivoPanel->ActiveSelf());
    EXPECT_FALSE(ui->vivoOpen->ActiveSelf());
    EXPECT_TRUE(ui->vivoDraw->ActiveSelf());

    // The next level: already granted, no panel.
    dm.SkinSelect(2);
    world = std::make_unique<World>();
    SpawnGateway();
    BuildLevel();
    Frames(1);
    EXPECT_EQ(dm.SkinSelect(), 2);
    EXPECT_FALSE(ui->vivoPanel->ActiveSelf());
}

TEST_F(UIManagerTest, BannerRoutineOpensTheBannerOncePerRun) {
    Start();
    // With the frame run by Start this is 81 frames, or 2.7 s, just short of the wait. The 15
    // frames after it bring the total to 3.2 s.
    Frames(80);
    EXPECT_EQ(SdkCalls("OpenAd banner"), 0) << "3 s of scaled time first";
    Frames(15);
    EXPECT_EQ(SdkCalls("OpenAd banner"), 1);
    EXPECT_TRUE(GameDate::isOpenBanner);
    EXPECT_EQ(sdk.BannerPlacement(), "banner");
    // The next level's canvas leaves it alone.
    world = std::make_unique<World>();
    SpawnGateway();
    BuildLevel();
    // Over 3.3 s, longer than the routine's wait, so a second opening would have happened by now.
    // The SDK's record spans both worlds, hence still 1.
    Frames(100);
    EXPECT_EQ(SdkCalls("OpenAd banner"), 1);
}

TEST_F(UIManagerTest, OutcomesClearTheHintsAndShowTheirScreens) {
    Start(12, 13);
    ui->txt_hint->text = "注意躲开人质";
    ui->txt_pause->text = "暂停";
    // A coroutine runs up to its first wait as soon as it is started, so the texts are already
    // empty before a frame has passed, while the panels need the frame below.
    gm->StartCoroutine(gm->HostageKilled());
    EXPECT_TRUE(ui->txt_hint->text.empty());
    EXPECT_TRUE(ui->txt_pause->text.empty());
    EXPECT_FALSE(ui->panelHostageKilled->ActiveSelf()) << "shown at the end of the frame";
    Frames(1);
    EXPECT_TRUE(ui->restartLoseObj->ActiveSelf());
    EXPECT_TRUE(ui->panelHostageKilled->ActiveSelf());
    EXPECT_EQ(ui->uiAnim->CurrentState(), "Lose");

    // A win spawns the confetti 10 units above the player.
    world = std::make_unique<World>();
    SpawnGateway();
    BuildLevel();
    gm->confetiFx = Asset<Template>(std::string("Effects/Confetti"));
    // A position away from the origin shows that the confetti follows the player: (2, 0, 5) must
    // give (2, 10, 5).
    player->GetTransform().SetPosition(vec3(2, 0, 5));
    ui->txt_hint->text = "击败大魔王";
    player->Win();
    EXPECT_TRUE(ui->txt_hint->text.empty());
    Frames(1);
    Entity* confetti = world->Find("Confetti");
    ASSERT_TRUE(confetti);
    EXPECT_NEAR(glm::distance(confetti->transform.Position(), vec3(2, 10, 5)), 0, 1e-4);
    EXPECT_EQ(ui->uiAnim->CurrentState(), "Win");
    // Start saved level 12; the loss left it there and the win moved it on by one.
    EXPECT_EQ(DateManager::Instance().Level(), 13);
}

}  // namespace
}  // namespace game::test
