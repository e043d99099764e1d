// The skin shop, the exchange-code panels, the debug controls and the channel links, on the real
// game canvas.

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/input/Clipboard.h"
#include "engine/physics/Collision.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/SystemBrowser.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/level/ExchageCodePlayer.h"
#include "game/ui/DrawingPanel.h"
#include "game/ui/ExitPanel.h"
#include "game/ui/GuidePanel.h"
#include "game/ui/ShopPanel.h"
#include "game/ui/UIPlayer.h"
#include "tests/game/HudFixture.h"

namespace game::test {
namespace {

using namespace engine;

// Puts the game canvas on a chosen stored level, then lets each test act on it through queued
// clicks or direct calls, run frames, and read the result back from the progress, the panels, the
// tip text or the log. Progress a test needs from the outset, such as owned skins, is written
// before Start, because Start is what builds the level and initialises the UI. DateManager,
// GameDate, GlobalDate and SystemBrowser are reached through statics, so what a test sets there is
// not confined to its own objects.
class Shop : public HudFixture {
protected:
    // The stored level counts from zero while the log counts from one: Start(3) plays the level
    // that is reported as L_4 when it is won, and winning it stores 4.
    void Start(int level = 4) {
        Progress(level, level + 1);
        ASSERT_TRUE(SpawnGateway());
        BuildLevel(true);
        Frames(1);
        shop = ui->shopPanel.Get();
        ASSERT_TRUE(shop);
        ui->InitialiseUI();
    }
    // Lets the tip on screen go, so the next one shows.
    void TipGone() { Frames(30); }
    static DateManager& Dm() { return DateManager::Instance(); }
    // Adds up the ownership records of skins 1 to 23, so the sum is a count. Skin 0 is left out
    // because it is owned without a record, and skins from 24 up are not sold for coins.
    int OwnedBelow24() const {
        int n = 0;
        for (int k = 1; k < 24; ++k) n += Dm().GetValueOfSkinIndex(k);
        return n;
    }
    static bool Listed(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }
    // Set by Start and borrowed from the UI. A test that calls TearDown and SetUp itself must call
    // Start again before using it.
    ShopPanel* shop = nullptr;
};

// The 40 entries divide into skin 0, the 23 sold for coins (1 to 23), the 15 obtained by code (24
// to 38) and skin 39, which is in neither list and comes from the game centre reward.
TEST_F(Shop, FreshProgressOwnsSkinZeroAndListsTheLockedSkinsByKind) {
    Start();
    ASSERT_EQ(shop->skinShop.size(), 40u);
    ShopSkinItem* zero = shop->EntryOf(0);
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->unLock) << "skin 0 is owned without any record";
    EXPECT_TRUE(zero->useFlag->ActiveSelf());
    EXPECT_FALSE(zero->lockImage->ActiveSelf());
    EXPECT_EQ(shop->shopLockSkin.size(), 23u);
    // The locked list holds positions in skinShop, not skin numbers, so each one is looked up
    // before its skinIndex is compared with 24.
    for (int p : shop->shopLockSkin) EXPECT_LT(shop->skinShop[static_cast<size_t>(p)]->skinIndex, 24);
    EXPECT_EQ(GameDate::listExchageSkin.size(), 15u);
    EXPECT_TRUE(Listed(GameDate::listExchageSkin, 30));
    EXPECT_FALSE(Listed(GameDate::listExchageSkin, 39));
    ShopSkinItem* thirty = shop->EntryOf(30);
    EXPECT_FALSE(thirty->unLock);
    // A code skin's entry cannot be pressed while it is locked; redeeming its code is what opens
    // it.
    EXPECT_FALSE(thirty->btn_item->interactable);
    EXPECT_TRUE(thirty->lockImage->ActiveSelf());
    EXPECT_EQ(ui->uiPlayer.Get(), nullptr) << "the preview lives in the game scene, not in the canvas";
}

// The cases sit on both edges of the rule: 1000 coins buy and 999 do not, and with 22 of the 23
// catalogue skins owned one can still be bought, while with 23 owned even 5000 coins stay
// untouched.
TEST_F(Shop, RandomUnlockTakesExactlyTheCoinsItHas) {
    struct Case {
        const char* name;
        float money;
        int ownedBefore;  // catalogue skins 1..23 owned beforehand
        bool unlocks;
    };
    const Case cases[] = {
        {"exactly 1000", 1000, 0, true},
        {"999", 999, 0, false},
        {"the last locked skin", 1500, 22, true},
        {"nothing left to buy", 5000, 23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case first tears that down and then
        // starts afresh. The calls stay paired, since the framework's own final TearDown closes
        // the last case.
        TearDown();
        SetUp();
        // Ownership and coins are recorded before Start so that the shop is built with them in
        // place.
        for (int k = 1; k <= c.ownedBefore; ++k) Dm().SetValueOfSkinIndex(k, 1);
        Dm().Money(c.money);
        Start();
        shop->ShowShop();
        TipGone();
        const int selectedBefore = Dm().SkinSelect();
        // Capturing starts only after the shop is open, so the messages checked below come from
        // the click and not from the setup.
        LogCapture log;
        Input::QueueClick(shop->unLockShopButton->Path());
        Frames(1);
        if (!c.unlocks) {
            EXPECT_FLOAT_EQ(Dm().Money(), c.money);
            EXPECT_EQ(OwnedBelow24(), c.ownedBefore);
            EXPECT_EQ(Dm().SkinSelect(), selectedBefore);
            // Only the case that is short of coins has its tip checked; the sold-out case is
            // checked for unchanged coins, ownership and selection alone.
            if (c.money < 1000) {
                EXPECT_EQ(ui->cur_tip, "金钱不足！");
            }
            continue;
        }
        EXPECT_FLOAT_EQ(Dm().Money(), c.money - 1000);
        EXPECT_EQ(OwnedBelow24(), c.ownedBefore + 1);
        // The pick is random, so the test learns which skin it was from the selection, and then
        // holds the ownership record, the log and the list entry to that same number.
        const int k = Dm().SkinSelect();
        EXPECT_GE(k, 1);
        EXPECT_LT(k, 24);
        EXPECT_TRUE(Dm().GetValueOfSkinIndex(k));
        EXPECT_TRUE(log.Contains("随机解锁到的皮肤：" + std::to_string(k)));
        EXPECT_TRUE(log.Contains("设置选中的皮肤：" + std::to_string(k)));
        ShopSkinItem* entry = shop->EntryOf(k);
        EXPECT_TRUE(entry->unLock);
        EXPECT_TRUE(entry->useFlag->ActiveSelf());
        // Skin 0 was in use before the purchase, so its flag has to go out when the new skin's
        // flag comes on.
        EXPECT_FALSE(shop->EntryOf(0)->useFlag->ActiveSelf());
        auto* button = shop->unLockShopButton->GetComponent<Button>();
        // Checked before more frames run: the button is blocked as soon as the purchase is made,
        // so a second click cannot buy during the scroll.
        EXPECT_FALSE(button->interactable) << "while the list scrolls";
        Frames(12);  // the 0.3 s scroll
        EXPECT_TRUE(button->interactable);
        // The button disappears with the last purchase: 22 + 1 is not below 23, so it is hidden,
        // while 0 + 1 leaves it showing.
        EXPECT_EQ(shop->unLockShopButton->ActiveSelf(), c.ownedBefore + 1 < 23);
    }
}

// Works on the store and DateManager alone, so it needs no Start.
TEST_F(Shop, ACoinTotalStoredAsAWholeNumberStillBuys) {
    // What "--pref money=1000" writes: an integer record.
    store.SetInt("money", 1000);
    // The record was changed behind DateManager's back, so it has to be loaded again before Money
    // can report it.
    Dm().LoadDate();
    EXPECT_FLOAT_EQ(Dm().Money(), 1000);
    // Text where a number belongs counts as no coins. No reload comes in between, so GetMoney has
    // to look at the stored record itself.
    store.SetString("money", "lots");
    EXPECT_FLOAT_EQ(Dm().GetMoney(), 0);
}

// There are three pages, numbered 0 to 2. Asking for 3 or -1 goes one step past either end and
// must leave page 1 showing, not wrap round or hide everything.
TEST_F(Shop, SelectingTheSkinInUseChangesNothingAndPagesOutOfRangeAreIgnored) {
    Start();
    LogCapture log;
    shop->SelectSkin(shop->EntryOf(0));
    // The selection message is written when a selection is really made, so its absence shows that
    // the call returned early.
    EXPECT_FALSE(log.Contains("设置选中的皮肤"));
    EXPECT_TRUE(shop->EntryOf(0)->useFlag->ActiveSelf());
    ASSERT_EQ(ui->panelsSkins.size(), 3u);
    ui->NextPanelSkin(1);
    EXPECT_FALSE(ui->panelsSkins[0]->ActiveSelf());
    EXPECT_TRUE(ui->panelsSkins[1]->ActiveSelf());
    ui->NextPanelSkin(3);
    ui->NextPanelSkin(-1);
    EXPECT_TRUE(ui->panelsSkins[1]->ActiveSelf());
    EXPECT_FALSE(ui->panelsSkins[2]->ActiveSelf());
}

// Skin 22 is next to last among the catalogue skins, so the list has to scroll to show it.
TEST_F(Shop, OpeningTheShopBringsTheSelectedSkinIntoViewWithinTheList) {
    Dm().SetValueOfSkinIndex(22, 1);
    Dm().SkinSelect(22);
    Start();
    shop->ShowShop();
    Frames(1);
    ScrollView* view = shop->skinScrollView.Get();
    const Rect viewport = view->ViewportRect();
    const Rect entry = shop->EntryOf(22)->GetEntity()->GetComponent<RectTransform>()->CanvasRect();
    // The entry's lower and upper edges must both lie inside the viewport; one unit of slack
    // absorbs rounding in the scroll position.
    EXPECT_GE(entry.min.y, viewport.min.y - 1);
    EXPECT_LE(entry.min.y + entry.size.y, viewport.min.y + viewport.size.y + 1);
    EXPECT_TRUE(shop->getCoinShoButton->ActiveSelf());
}

// Closing the video early leaves the 20 coins as they were, and watching it through adds 150,
// which makes 170. The result is set before each click because it decides how the coming video
// ends.
TEST_F(Shop, CoinsForAVideoPayOnlyWhenWatched) {
    Start();
    Dm().Money(20);
    shop->ShowShop();
    sdk.SetRewardResult(AdResult::ClosedEarly);
    Input::QueueClick(shop->getCoinShoButton->Path());
    Frames(2);
    EXPECT_FLOAT_EQ(Dm().Money(), 20);
    sdk.SetRewardResult(AdResult::Completed);
    Input::QueueClick(shop->getCoinShoButton->Path());
    Frames(2);
    EXPECT_FLOAT_EQ(Dm().Money(), 170);
    EXPECT_TRUE(shop->getCoinShoButton->ActiveSelf());
}

// ---- exchange codes

TEST_F(Shop, RedeemingACodeUnlocksAndSelectsItsItemOnce) {
    Start();
    shop->ShowShop();
    ui->NextPanelSkin(1);
    TipGone();
    // Enters one code the way a player would and returns the tip it produced. The panel is
    // switched on each time because a successful redemption closes it.
    auto redeem = [&](const std::string& text) {
        ui->exchagePanel->SetActive(true);
        ui->input_exchage_code->SetText(text);
        Input::QueueClick(ui->btn_exchage_ok->GetEntity()->Path());
        Frames(1);
        // The tip is copied before it fades and then cleared, so an answer left over from one code
        // cannot pass for the answer to the next.
        const std::string tip = ui->cur_tip;
        TipGone();
        ui->cur_tip.clear();
        return tip;
    };
    const std::string skinCode = GameDate::GetExchageCodeForSkinIndex(30);
    // Without its first character the five-character code has only four, so it is refused and the
    // panel stays open for another try.
    EXPECT_EQ(redeem(skinCode.substr(1)), "无效兑换码！");
    EXPECT_TRUE(ui->exchagePanel->ActiveSelf());
    EXPECT_EQ(redeem(skinCode), "兑换成功！");
    EXPECT_FALSE(ui->exchagePanel->ActiveSelf());
    EXPECT_TRUE(Dm().GetValueOfSkinIndex(30));
    EXPECT_EQ(Dm().SkinSelect(), 30);
    // An owned skin leaves the list of items still to be had by code, so its code is not handed
    // out again.
    EXPECT_FALSE(Listed(GameDate::listExchageSkin, 30));
    EXPECT_TRUE(shop->EntryOf(30)->unLock);
    EXPECT_TRUE(shop->EntryOf(30)->useFlag->ActiveSelf());
    EXPECT_EQ(redeem(skinCode), "无效兑换码！") << "already owned";
    EXPECT_EQ(redeem(""), "无效兑换码！");

    const std::string swordCode = GameDate::GetExchageCodeForSwordIndex(27);
    // Redeeming a sword selects that sword and leaves the skin choice alone, so skin 30 stays
    // selected.
    EXPECT_EQ(redeem(swordCode), "兑换成功！");
    EXPECT_TRUE(Dm().GetValueOfWeaponIndex(27));
    EXPECT_EQ(Dm().WeaponSelect(), 27);
    EXPECT_EQ(Dm().SkinSelect(), 30);
}

TEST_F(Shop, ACodeWithSpacesAroundItGetsTheAnswerOfTheCodeItself) {
    // The entry field holds five characters: spaces typed or pasted around a code must not take
    // the place of a digit, on either side.
    Start();
    // Each case uses a different skin, because a code is refused once its skin is owned.
    struct Case {
        int skin;
        std::string before, after;
        bool typed;     // one character at a time, else pasted at once
        // Four of the five characters make a code that is cut short, which must be refused even
        // though a space brings the entry up to five.
        size_t digits;  // of the skin's code
    };
    const Case cases[] = {
        {24, " ", "", true, 5},
        {25, "", " ", true, 5},
        {26, " ", " ", false, 5},
        {27, "  ", "", false, 5},
        {28, "\xE3\x80\x80", "", true, 5},
        {29, "\t", "\t", false, 5},
        {31, " ", "", true, 4},  // a code cut short stays refused, spaces or not
        {32, "", "", true, 5},
    };
    InputField* field = ui->input_exchage_code.Get();
    ASSERT_TRUE(field);
    for (const Case& c : cases) {
        const std::string code = GameDate::GetExchageCodeForSkinIndex(c.skin).substr(0, c.digits);
        SCOPED_TRACE(testing::PrintToString(c.before + code + c.after));
        ui->exchagePanel->SetActive(true);
        field->SetText("");
        // The two ways in meet the length limit differently. Typing adds one piece at a time, so a
        // leading space could use up a place before the digits arrive; pasting hands over
        // everything at once, up to seven characters for a five-character field.
        if (c.typed) {
            field->AppendText(c.before);
            for (char digit : code) field->AppendText(std::string(1, digit));
            field->AppendText(c.after);
        } else {
            field->SetText(c.before + code + c.after);
        }
        Input::QueueClick(ui->btn_exchage_ok->GetEntity()->Path());
        Frames(1);
        const bool whole = c.digits == 5;
        EXPECT_EQ(ui->cur_tip, whole ? "兑换成功！" : "无效兑换码！");
        EXPECT_EQ(Dm().GetValueOfSkinIndex(c.skin), whole);
        EXPECT_EQ(ui->exchagePanel->ActiveSelf(), !whole) << "the panel closes on a redeemed code only";
        TipGone();
        ui->cur_tip.clear();
    }
}

TEST_F(Shop, TheGuideNamesTheWeaponPanelsButtonAndStepsAsideWhileTheShopIsOpen) {
    Start();  // a fresh store on a later level: the guide's first hint shows
    GuidePanel* guide = ui->guidePanel.Get();
    ASSERT_TRUE(guide && guide->guid0 && guide->guid1);
    ASSERT_TRUE(guide->guid0->ActiveInHierarchy());
    // Confirming the first hint is what brings up the second, the one this test is about.
    guide->guid0->Find("BtnOk")->GetComponent<Button>()->Press();
    ASSERT_TRUE(guide->guid1->ActiveInHierarchy());

    // The second hint tells the player which button finishes a drawing: the one the weapon
    // panel shows.
    Entity* finish = ui->drawPanel->GetEntity()->Find("PanelDraw/BtnOk/Text");
    ASSERT_TRUE(finish);
    const std::string caption = finish->GetComponent<Text>()->text;
    // An empty caption would leave nothing to look for in the hint, so the test stops here.
    ASSERT_FALSE(caption.empty());
    const std::string title = guide->guid1->Find("Bubble/Title")->GetComponent<Text>()->text;
    // The caption is searched for together with its corner brackets, so the hint must quote the
    // button's whole name; a chance match inside a longer phrase does not count.
    EXPECT_NE(title.find("「" + caption + "」"), std::string::npos)
        << title << " names no 「" << caption << "」";

    // Over the shop the hint would sit under its tab row: it steps aside and comes back after.
    shop->ShowShop();
    // The guide needs a frame to notice that the shop has opened, and another below to notice that
    // it has closed.
    Frames(1);
    EXPECT_FALSE(guide->guid1->ActiveInHierarchy());
    EXPECT_FALSE(guide->Showing());
    shop->CloseShopPanel();
    Frames(1);
    EXPECT_TRUE(guide->guid1->ActiveInHierarchy());
    EXPECT_EQ(guide->_state, GUIDE_STATE::ONE) << "the step is kept";
}

TEST_F(Shop, CopyAndPasteCarryTheHandedOutCodeWithinTheRun) {
    Start();
    // With skin 33 as the only item left and no swords, the code handed out is known in advance.
    GameDate::listExchageSkin = {33};
    GameDate::listExchageWeapon.clear();
    LogCapture log;
    ASSERT_TRUE(ui->OpenExchageCodePanel());
    const std::string code = GameDate::GetExchageCodeForSkinIndex(33);
    EXPECT_EQ(ui->txt_code->text, code);
    Input::QueueClick(ui->btn_copy->GetEntity()->Path());
    Frames(1);
    // The code is kept in two places, the game's own record and the clipboard.
    EXPECT_EQ(GameDate::exchageCode, code);
    EXPECT_EQ(Clipboard::GetText(), code);
    EXPECT_EQ(ui->cur_tip, "复制成功！");
    TipGone();
    ui->OnClickPaste();
    EXPECT_EQ(ui->input_exchage_code->GetText(), code);
    EXPECT_EQ(ui->cur_tip, "粘贴成功！");
    // The code must not appear in any message captured from opening the panel through copying and
    // pasting.
    for (const auto& line : log.lines) EXPECT_EQ(line.text.find(code), std::string::npos) << line.text;
    Clipboard::SetBackend(nullptr);  // back to an empty clipboard for the next test
}

TEST_F(Shop, ThankingForTheCodeWinsTheLevelOnce) {
    Start(3);
    GameDate::listExchageSkin = {24};
    LogCapture log;
    // The panel opens only after the boss is beaten, so the flag is set by hand instead of playing
    // the fight.
    gm->gameWin = true;  // the boss is down
    ASSERT_TRUE(ui->OpenExchageCodePanel());
    EXPECT_TRUE(player->isWin) << "held still while the panel shows";
    EXPECT_TRUE(ui->exchageCodePanel->ActiveSelf());
    // Opening the panel has already set isWin, so dying now must not end the level; the stored
    // level still reads 3.
    player->Die();  // a hit while the panel shows neither loses nor wins
    EXPECT_EQ(Dm().Level(), 3);
    Input::QueueClick(ui->btn_Thakes->GetEntity()->Path());
    Frames(3);
    // Thanks a second time, directly, after the click has already been handled. The level must not
    // advance again, from 4 to 5.
    ui->OnClickThank();
    Frames(3);
    EXPECT_FALSE(ui->exchageCodePanel->ActiveSelf());
    EXPECT_EQ(Dm().Level(), 4);
    int wins = 0;
    // Each matching line adds one, so a second win would show up as a count of 2.
    for (const auto& line : log.lines) wins += line.text == "完成关卡: L_4";
    EXPECT_EQ(wins, 1);
}

TEST_F(Shop, TheWaitingCharacterOpensThePanelOnlyAfterTheBossAndWinsWhenNoCodeIsLeft) {
    Start(3);
    Entity* girl = world->CreateEntity("Girl");
    auto* waiting = girl->AddComponent<ExchageCodePlayer>();
    // The character finds the UI manager during its first frame; the collisions below are passed
    // to it by hand after that.
    Frames(1);
    EXPECT_EQ(waiting->uiManager.Get(), ui);
    Collision touch;
    touch.entity = player->GetEntity();

    LogCapture log;
    // This touch comes before the boss is beaten. The character logs its three conditions and
    // leaves the panel shut, although there are still codes to give.
    waiting->OnCollisionEnter(touch);
    EXPECT_TRUE(log.Contains("isPlayer:Player"));
    EXPECT_TRUE(log.Contains("isOpen:False"));
    EXPECT_TRUE(log.Contains("gameWin:False"));
    EXPECT_FALSE(ui->exchageCodePanel->ActiveSelf());

    // Every code item owned: nothing to hand out, so the character wins the level itself.
    GameDate::listExchageSkin.clear();
    GameDate::listExchageWeapon.clear();
    gm->gameWin = true;
    waiting->OnCollisionEnter(touch);
    EXPECT_FALSE(ui->exchageCodePanel->ActiveSelf());
    // The touch counts as used: isOpen is set and the component switches itself off, so a further
    // touch cannot win the level twice.
    EXPECT_TRUE(waiting->isOpen);
    EXPECT_FALSE(waiting->Enabled());
    Frames(3);
    EXPECT_EQ(Dm().Level(), 4);
}

// ---- debug controls

TEST_F(Shop, SkipLevelTakesOnlyAWholeLevelNumber) {
    // The accepted range is 1 to 188, so 0 and 189 lie just outside it. The others show that the
    // whole text must be digits: signs, spaces, trailing letters and exponents are refused.
    for (const char* bad : {"5x", "", " 5", "0", "189", "-3", "+5", "05 ", "1e2"})
        EXPECT_FALSE(UIManager::ParseDebugLevel(bad).has_value()) << "'" << bad << "'";
    EXPECT_EQ(UIManager::ParseDebugLevel("188"), 188);
    EXPECT_EQ(UIManager::ParseDebugLevel("1"), 1);

    // n is the number typed in, counted from one; level is what gets stored, counted from zero, so
    // typing 5 stores 4.
    struct Case {
        int n, level, pallier, inPallier;
    };
    for (const Case c : {Case{5, 4, 5, 0}, Case{6, 5, 7, 1}}) {
        SCOPED_TRACE(c.n);
        TearDown();
        SetUp();
        // A value of 7 is set beforehand so that the change to 5 in the first case is visible.
        Dm().NbrPallier(7);
        Start();
        GameDate::isDebug = true;
        ui->input_level->SetText(std::to_string(c.n));
        ui->SkipLevel();
        EXPECT_EQ(Dm().Level(), c.level);
        EXPECT_EQ(Dm().NbrGA(), c.level);
        EXPECT_EQ(Dm().NbrPallier(), c.pallier);
        EXPECT_EQ(Dm().NbrGameInPallier(), c.inPallier);
    }
    TipGone();
    ui->input_level->SetText("0");
    ui->SkipLevel();
    EXPECT_EQ(ui->cur_tip, "请输入正确关卡！");
    // 5 is what the last case of the loop stored; the refused entry leaves it there.
    EXPECT_EQ(Dm().Level(), 5);

    // With the flag off, an entry that would otherwise store 8 is ignored, and so is the request
    // for coins.
    GameDate::isDebug = false;
    ui->input_level->SetText("9");
    ui->SkipLevel();
    const float money = Dm().Money();
    ui->GmAddMoney();
    EXPECT_EQ(Dm().Level(), 5) << "debug actions need the debug flag";
    EXPECT_FLOAT_EQ(Dm().Money(), money);
    GameDate::isDebug = true;
    ui->GmAddMoney();
    EXPECT_FLOAT_EQ(Dm().Money(), money + 10000);
}

// ---- settings and channel services

TEST_F(Shop, SettingsPanelOpensThenFoldsAndItsLinksReachTheChannel) {
    Start();
    // The panel folds by shrinking its vertical scale, so 0 means folded and 1 fully open. Ten
    // frames are enough for it to move between the two.
    auto height = [&] { return ui->panelSet->transform.LocalScale().y; };
    EXPECT_FLOAT_EQ(height(), 0);
    ui->OnClickSetting();
    Frames(10);
    EXPECT_FLOAT_EQ(height(), 1);
    ui->OnClickSetting();
    Frames(10);
    EXPECT_FLOAT_EQ(height(), 0);
    ui->StartGame();
    ui->OnClickSetting();  // after the start the first press folds it
    Frames(10);
    EXPECT_FLOAT_EQ(height(), 0);

    // The publisher's pages come from the build settings, through the system browser.
    BuildSettings build;
    build.pages = {{"privacyPolicy", "https://publisher.example/privacy"},
                   {"advertisingPartners", "https://publisher.example/partners"}};
    Services::Set(&sdk, nullptr, nullptr, nullptr, &build);
    std::vector<std::string> opened;
    // Stands in for the system's browser: it records the address and reports success, so the test
    // starts no real program.
    SystemBrowser::SetLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Links are tapped on the open panel: a folded one cannot be reached.
    for (int press = 0; press < 2 && height() < 1; ++press) {
        ui->OnClickSetting();
        Frames(10);
    }
    ASSERT_FLOAT_EQ(height(), 1);
    Input::QueueClick("Canvas/PanelSet/Box/Links/Publisher");
    Input::QueueClick("Canvas/PanelSet/Box/Links/Partners");
    Frames(1);
    // The launcher holds a reference to the local list, so it is removed before the list goes out
    // of scope.
    SystemBrowser::SetLauncher(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://publisher.example/privacy", "https://publisher.example/partners"}));

    // Emptied so that the counts below cover just these three presses.
    sdk.ClearCallLog();
    for (const char* b : {"Box/BtnPrivacy", "Box/BtnAgreement", "Box/BtnMoreGame"})
        ui->panelSet->Find(b)->GetComponent<Button>()->Press();
    EXPECT_EQ(SdkCalls("OpenPage privacyPolicy"), 1);
    EXPECT_EQ(SdkCalls("OpenPage userAgreement"), 1);
    EXPECT_EQ(SdkCalls("OpenPage moreGames"), 1);
}

// Needs only a bare world and one entity. Cancel is tried first to show that it hides the panel
// without asking to quit.
TEST(ExitPanelTest, SureQuitsThroughTheWorldAndCancelClosesThePanel) {
    World world;
    Entity* panel = world.CreateEntity("Exit");
    auto* exit = panel->AddComponent<ExitPanel>();
    exit->CancleClick();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(world.QuitRequested());
    exit->SureClick();
    EXPECT_TRUE(world.QuitRequested()) << "the app's loop ends and saves the progress";
}

TEST(SystemBrowser, OpensOnlyWebAddresses) {
    // The scheme may be in capitals, but it must be http or https with something after it. Spaces
    // and line breaks are refused, and so is a text like --help, which a launched program could
    // read as an option.
    const std::pair<const char*, bool> cases[] = {
        {"https://stillcut-game.example/privacy.html", true},
        {"HTTP://example.org", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"--help", false},
        {"", false},
    };
    std::vector<std::string> opened;
    SystemBrowser::SetLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (auto [url, ok] : cases) {
        EXPECT_EQ(SystemBrowser::IsWebAddress(url), ok) << url;
        // Open must agree with the check. Only the first two addresses reach the launcher, which
        // is why exactly two are recorded at the end.
        EXPECT_EQ(SystemBrowser::Open(url), ok) << url;
    }
    SystemBrowser::SetLauncher(nullptr);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(Shop, OnlyTheAnswerOneMeansOpenedFromTheGameCentre) {
    Start();
    GlobalDate::channel = "vivo";
    VivoCenterController* vivo = SingletonBehaviour<VivoCenterController>::Instance();
    ASSERT_TRUE(vivo);
    // The answer is compared as a whole: neither the word true nor a 1 followed by a space counts.
    // The first pair spells out its type so that the list's element type can be worked out.
    for (auto [answer, opened] : {std::pair<const char*, bool>{"0", false}, {"", false}, {"true", false},
                                  {"1 ", false}, {"1", true}}) {
        sdk.SetActivityAnswer("IsOpenFromVivoCenter", answer);
        EXPECT_EQ(vivo->IsOpenFromVivoCenter(), opened) << "'" << answer << "'";
    }
}

TEST_F(Shop, GameCentreRewardOnlyOnVivoAndItsTextIsLoggedSafely) {
    Start();
    VivoCenterController* vivo = SingletonBehaviour<VivoCenterController>::Instance();
    ASSERT_TRUE(vivo);
    // On another channel the same message must give nothing, so this comes first, while skin 39 is
    // still locked.
    GlobalDate::channel = "oppo";
    sdk.SendActivityMessage("FromPackageCallBack", "x");
    Frames(1);
    EXPECT_FALSE(Dm().GetValueOfSkinIndex(39));

    GlobalDate::channel = "vivo";
    // The game was not opened from the centre, yet the callback still pays: the reward depends on
    // the message and the channel, not on this answer.
    sdk.SetActivityAnswer("IsOpenFromVivoCenter", "0");
    LogCapture log;
    // A line break followed by something that looks like a log entry, then 500 more characters,
    // tests that foreign text stays on one line and is cut to fewer than 200.
    sdk.SendActivityMessage("FromPackageCallBack", std::string("ok\n[error] forged") + std::string(500, 'a'));
    Frames(1);
    EXPECT_TRUE(Dm().GetValueOfSkinIndex(39));
    EXPECT_TRUE(Dm().GetValueOfWeaponIndex(39));
    EXPECT_EQ(Dm().SkinSelect(), 39);
    EXPECT_TRUE(shop->EntryOf(39)->unLock);
    EXPECT_TRUE(ui->vivoButton->ActiveSelf());
    EXPECT_FALSE(ui->vivoOpen->ActiveSelf());
    EXPECT_TRUE(ui->vivoDraw->ActiveSelf());
    // Without this flag the loop would pass even if the message had never been logged.
    bool logged = false;
    for (const auto& line : log.lines) {
        // Searching backwards from position 0 can match only at the start, so this skips lines
        // that do not begin with the prefix.
        if (line.text.rfind("FromPackageCallBack:", 0) != 0) continue;
        logged = true;
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
        EXPECT_LT(line.text.size(), 200u);
    }
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace game::test
