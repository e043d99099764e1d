// The weapon panel as the game canvas holds it: the drawing page and the sword catalogue.
#include "tests/game/HudFixture.h"

#include <cmath>

#include "engine/core/Template.h"
#include "engine/effects/LineRenderer.h"
#include "engine/input/Pointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/drawing/DrawingArea.h"
#include "game/drawing/RopeSolver.h"
#include "game/ui/DrawingPanel.h"
#include "game/ui/ShopWeaponItem.h"

namespace game::test {
namespace {

using namespace engine;

// Holds the panel and canvas that Start finds, plus helpers that each queue input and run a frame,
// so the result can be checked as soon as they return.
class WeaponPanelTest : public HudFixture {
protected:
    // Saved state that the panel should show, such as owned swords or the sword in use, is written
    // before this call, because the catalogue is filled in here.
    void Start(int level = 1, int nbrGa = 2) {
        Progress(level, nbrGa);
        ads = SpawnGateway();
        ASSERT_TRUE(ads);
        auto builderTpl = Template::Load("Weapons/HomeMadeWeaponManager");
        ASSERT_TRUE(builderTpl);
        world->Instantiate(builderTpl.get());
        BuildLevel();
        panel = ui->drawPanel.Get();
        ASSERT_TRUE(panel);
        area = panel->drawingArea.Get();
        ASSERT_TRUE(area);
        Frames(1);
        // Called directly so that the catalogue is up to date even in tests that do not open the
        // panel.
        panel->UpdateWeaponPanel();
    }
    // Searches by sword number, since a position in swordShop need not equal it. Empty references
    // are skipped, and an unknown number gives null.
    ShopWeaponItem* Item(int index) const {
        for (const auto& ref : panel->swordShop)
            if (ref && ref->weaponIndex == index) return ref.Get();
        return nullptr;
    }
    void Click(const std::string& path) {
        Input::QueueClick(path);
        Frames(1);
    }
    void Press(PointerPhase phase, vec2 at) {
        Input::QueuePointer({phase, at, 0});
        Frames(1);
    }
    // A stroke across the middle of the canvas, drawn with the pointer.
    void DrawStroke() {
        // Down at x 150, then ten moves from 180 to 450 in steps of 30, then up where the last
        // move ended. Each event gets its own frame, so the canvas sees a gradual stroke and not
        // one jump.
        Press(PointerPhase::Down, {150, 690});
        for (int i = 1; i <= 10; ++i) Press(PointerPhase::Move, {150.f + 30.f * static_cast<float>(i), 700});
        Press(PointerPhase::Up, {450, 700});
    }
    // Emptying the text and setting canTip again keeps an earlier tip from being taken for a later
    // one.
    std::string TakeTip() {
        std::string tip = ui->cur_tip;
        ui->cur_tip.clear();
        ui->canTip = true;
        return tip;
    }

    // Null until Start runs, and not owned here. A test that rebuilds the fixture has to call
    // Start again before using them.
    NativeAdManger* ads = nullptr;
    DrawingPanel* panel = nullptr;
    DrawingArea* area = nullptr;
};

TEST_F(WeaponPanelTest, HomeButtonOpensTheDrawingPageAndCloseBringsTheBannerBack) {
    Start();
    Entity* button = ui->btnWeapon.Get();
    ASSERT_TRUE(button && button->ActiveSelf()) << "offered from the second level on";
    // A baseline, because setting up the level may already have closed the banner; the check below
    // asks for an increase.
    const int closes = SdkCalls("CloseAd banner");
    Click("Canvas/BeginPanel/BtnWeapon");
    EXPECT_TRUE(panel->GetEntity()->ActiveSelf());
    EXPECT_TRUE(panel->panelDraw->ActiveInHierarchy());
    EXPECT_FALSE(panel->panelSword->ActiveInHierarchy());
    EXPECT_GT(SdkCalls("CloseAd banner"), closes);
    EXPECT_EQ(area->inkText->text, "墨水值：100%");
    Click("Canvas/DrawingPanel/Tabs/TabSword");
    EXPECT_TRUE(panel->panelSword->ActiveInHierarchy());
    EXPECT_FALSE(panel->panelDraw->ActiveInHierarchy());
    Click("Canvas/DrawingPanel/BtnClose");
    EXPECT_FALSE(panel->GetEntity()->ActiveSelf());
}

TEST_F(WeaponPanelTest, PointerDrawsOnThePageAndOkPutsTheTubesInTheHand) {
    Start();
    Click("Canvas/BeginPanel/BtnWeapon");
    DrawStroke();
    // One press-to-release stroke makes one list of points.
    ASSERT_EQ(area->_linePoints_forPiece.size(), 1u);
    EXPECT_GT(area->_linePoints_forPiece[0].size(), 10u);
    EXPECT_LT(area->ink, area->inkMax);
    Click("Canvas/DrawingPanel/PanelDraw/BtnOk");
    Frames(1);
    Entity* weapon = GameDate::homeMadeWeapon.Get();
    ASSERT_TRUE(weapon);
    // One stroke was drawn, so the weapon has one child.
    EXPECT_EQ(weapon->ChildCount(), 1);
    EXPECT_TRUE(GameDate::homeMadeWeaponChange);
    EXPECT_EQ(TakeTip(), "制作完成！");
    // The stroke stays visible and the canvas is locked until it is cleared.
    Click("Canvas/DrawingPanel/BtnClose");
    EXPECT_EQ(area->_lineRenderer_preview.size(), 1u);
    EXPECT_FALSE(area->canDraw);
}

// Ok is not pressed here, so the canvas stays unlocked and both ways of leaving, the other tab and
// the close button, throw the stroke away and give the ink back. A finished drawing locks the
// canvas and survives closing, as the test before this one shows.
TEST_F(WeaponPanelTest, LeavingThePageDiscardsAnUnfinishedDrawingOnly) {
    Start();
    Click("Canvas/BeginPanel/BtnWeapon");
    DrawStroke();
    Click("Canvas/DrawingPanel/Tabs/TabSword");
    EXPECT_TRUE(area->_lineRenderer_preview.empty()) << "unlocked canvas: the catalogue page resets it";
    EXPECT_FLOAT_EQ(area->ink, area->inkMax);
    Click("Canvas/DrawingPanel/Tabs/TabDraw");
    DrawStroke();
    Click("Canvas/DrawingPanel/BtnClose");
    EXPECT_TRUE(area->_lineRenderer_preview.empty()) << "closing resets an unlocked canvas too";
}

// The 40 entries split into sword 0, owned from the start, swords 1 to 23 for coins, 24 to 38 as
// eggs, and 39 in no list: 1 + 23 + 15 + 1 = 40.
TEST_F(WeaponPanelTest, FreshInstallOwnsSwordZeroAndListsTheRest) {
    Start();
    ASSERT_EQ(panel->swordShop.size(), 40u);
    ShopWeaponItem* zero = Item(0);
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->unLock);
    EXPECT_TRUE(zero->useFlag->ActiveSelf());
    EXPECT_FALSE(zero->lockImage->ActiveSelf());
    EXPECT_EQ(panel->shopLockSword.size(), 23u);
    // The list holds positions in swordShop, not sword numbers, so each one is turned into its
    // item before the number is checked.
    for (int position : panel->shopLockSword) {
        const ShopWeaponItem* item = panel->swordShop[static_cast<size_t>(position)].Get();
        EXPECT_GT(item->weaponIndex, 0) << "sword 0 is never offered for coins";
        EXPECT_LT(item->weaponIndex, 24);
        EXPECT_TRUE(item->lockImage->ActiveSelf());
        EXPECT_FALSE(item->btn_item->interactable);
    }
    std::vector<int> eggs;
    for (int i = 24; i <= 38; ++i) eggs.push_back(i);
    EXPECT_EQ(GameDate::listExchageWeapon, eggs) << "sword 39 is in neither list";
    EXPECT_TRUE(Item(30)->isEgg);
    EXPECT_FALSE(Item(39)->isEgg);
    EXPECT_FALSE(Item(23)->isEgg);
}

// A random unlock costs 1000 coins. With 999 it is refused with a tip, with exactly 1000 it leaves
// 0, and with all 23 coin swords owned it takes nothing and shows no tip.
TEST_F(WeaponPanelTest, RandomUnlockChargesOnlyWithEnoughCoinsAndSomethingLeft) {
    struct Case {
        const char* name;
        float money;
        int ownedBefore;  // catalogue swords 1..ownedBefore owned beforehand
        float moneyAfter;
        const char* tip;
        int lockedAfter;
    };
    const Case cases[] = {
        {"999 coins", 999, 0, 999, "金钱不足！", 23},
        {"exactly 1000", 1000, 0, 0, "", 22},
        {"nothing left", 5000, 23, 5000, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, not per case, so it is rebuilt by hand;
        // otherwise swords and coins from one case would leak into the next.
        TearDown();
        SetUp();
        DateManager& dm = DateManager::Instance();
        for (int i = 1; i <= c.ownedBefore; ++i) dm.SetValueOfWeaponIndex(i, 1);
        Start();
        dm.Money(c.money);
        // Starts after the setup, so the captured lines come from the unlock alone.
        LogCapture cap;
        panel->ShopUnLockItem();
        EXPECT_FLOAT_EQ(dm.money, c.moneyAfter);
        EXPECT_EQ(TakeTip(), c.tip);
        EXPECT_EQ(static_cast<int>(panel->shopLockSword.size()), c.lockedAfter);
        // 23 - ownedBefore is the number locked at the start. The three cases give 23 < 23, 22 <
        // 23 and 0 < 0, so only the second one unlocked a sword.
        const bool unlocked = c.lockedAfter < 23 - c.ownedBefore;
        EXPECT_EQ(cap.Contains("随机解锁到的武器："), unlocked);
        if (!unlocked) continue;
        // The pick is random, so the test checks its range, 1 to 23, and then follows that number
        // through the saved data and the catalogue. The new sword is also put in use, which takes
        // the flag from sword 0.
        const int chosen = dm.weaponSelect;
        EXPECT_GT(chosen, 0);
        EXPECT_LT(chosen, 24);
        EXPECT_TRUE(dm.GetValueOfWeaponIndex(chosen));
        EXPECT_EQ(dm.GetValueOfWeapon(chosen), 1) << "stored";
        EXPECT_TRUE(Item(chosen)->unLock);
        EXPECT_TRUE(Item(chosen)->useFlag->ActiveSelf());
        EXPECT_FALSE(Item(0)->useFlag->ActiveSelf());
    }
}

TEST_F(WeaponPanelTest, LastUnlockHidesTheButtonOnceTheListHasScrolled) {
    DateManager& dm = DateManager::Instance();
    // Owning 1 to 22 leaves sword 23 as the one candidate, which makes the random pick
    // predictable.
    for (int i = 1; i <= 22; ++i) dm.SetValueOfWeaponIndex(i, 1);
    Start();
    Click("Canvas/BeginPanel/BtnWeapon");
    Click("Canvas/DrawingPanel/Tabs/TabSword");
    ASSERT_TRUE(panel->unLockShopButton->ActiveSelf());
    dm.Money(1500);
    Click("Canvas/DrawingPanel/PanelSword/BtnUnlock");
    EXPECT_EQ(dm.weaponSelect, 23);
    Button* button = panel->unLockShopButton->GetComponent<Button>();
    // A disabled button ignores clicks, so a second purchase cannot start while the list is still
    // scrolling.
    EXPECT_FALSE(button->interactable) << "until the list has moved";
    Frames(12);  // 0.3 s
    EXPECT_FALSE(panel->unLockShopButton->ActiveSelf());
    // The button is enabled again even though it is hidden, so it would work if it were shown
    // later.
    EXPECT_TRUE(button->interactable);
    EXPECT_FLOAT_EQ(dm.money, 500);
}

TEST_F(WeaponPanelTest, ReselectingTheSelectedSwordOnlyMattersWhileTheDrawnWeaponIsInUse) {
    // Sword 5 has to be owned before Start, so that its entry is unlocked when the panel is
    // filled.
    DateManager::Instance().SetValueOfWeaponIndex(5, 1);
    Start();
    DateManager& dm = DateManager::Instance();
    panel->SelectWeapon(Item(5));
    EXPECT_EQ(dm.weaponSelect, 5);
    EXPECT_EQ(dm.GetWeaponSelect(), 5);
    EXPECT_TRUE(Item(5)->useFlag->ActiveSelf());
    EXPECT_FALSE(Item(0)->useFlag->ActiveSelf());

    // Draw a weapon and use it.
    Click("Canvas/BeginPanel/BtnWeapon");
    DrawStroke();
    Click("Canvas/DrawingPanel/PanelDraw/BtnOk");
    Frames(1);
    ASSERT_TRUE(GameDate::homeMadeWeaponChange);
    ASSERT_TRUE(GameDate::homeMadeWeapon.Get());

    // Sword 5 is already the selected one, but the drawn weapon has taken its place, so this
    // choice counts: it drops the drawn weapon and unlocks the canvas.
    panel->SelectWeapon(Item(5));
    EXPECT_FALSE(GameDate::homeMadeWeaponChange) << "back to sword 5";
    EXPECT_TRUE(area->_lineRenderer_preview.empty()) << "the canvas is cleared";
    EXPECT_FALSE(GameDate::homeMadeWeapon.Get());
    EXPECT_TRUE(area->canDraw);

    // Without the drawn weapon in use the same click changes nothing.
    DrawStroke();
    // This stroke was not confirmed with Ok, so no drawn weapon is in use and the stroke must
    // survive. Calling SelectWeapon directly also keeps the drawing page open, which a click in
    // the catalogue would not.
    panel->SelectWeapon(Item(5));
    EXPECT_EQ(area->_lineRenderer_preview.size(), 1u);
}

TEST_F(WeaponPanelTest, CoinsForAVideoGoThroughTheGrant) {
    Start();
    DateManager& dm = DateManager::Instance();
    dm.Money(10);
    Click("Canvas/BeginPanel/BtnWeapon");
    Click("Canvas/DrawingPanel/Tabs/TabSword");
    ASSERT_TRUE(panel->getCoinShoButton->ActiveSelf()) << "placement shop_mfzs is ready";
    Click("Canvas/DrawingPanel/PanelSword/BtnVideo");
    // Leaves time for the video's answer to arrive; the reward is paid through that answer and not
    // by the click itself.
    Frames(5);
    EXPECT_EQ(SdkCalls("OpenAd shop_mfzs"), 1);
    // 10 coins to start with plus 150 for the video.
    EXPECT_FLOAT_EQ(dm.money, 160);
}

TEST_F(WeaponPanelTest, SwordPagesIgnoreAPageThatDoesNotExist) {
    Start();
    ASSERT_EQ(ui->panelsSwords.size(), 2u);
    Click("Canvas/BeginPanel/BtnWeapon");
    Click("Canvas/DrawingPanel/Tabs/TabSword");
    Click("Canvas/DrawingPanel/PanelSword/PageButtons/Page1");
    EXPECT_FALSE(ui->panelsSwords[0]->ActiveSelf());
    EXPECT_TRUE(ui->panelsSwords[1]->ActiveSelf());
    // With pages 0 and 1, these are the nearest invalid numbers on either side. Each must log one
    // error and leave the current page showing.
    for (int bad : {2, -1}) {
        LogCapture cap;
        ui->NextPanelSword(bad);
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << bad;
        EXPECT_TRUE(ui->panelsSwords[1]->ActiveSelf()) << bad;
    }
}

TEST_F(WeaponPanelTest, TheCatalogueOpensOnThePageAndRowOfTheSwordInUse) {
    DateManager& dm = DateManager::Instance();
    // Both the ownership and the choice are saved before Start, so the panel meets sword 30 as a
    // returning player's weapon.
    dm.SetValueOfWeaponIndex(30, 1);
    dm.WeaponSelect(30);
    Start();
    Click("Canvas/BeginPanel/BtnWeapon");
    Click("Canvas/DrawingPanel/Tabs/TabSword");
    EXPECT_TRUE(ui->panelsSwords[1]->ActiveSelf()) << "sword 30 is on the second page";
    EXPECT_FALSE(ui->panelsSwords[0]->ActiveSelf());
    EXPECT_TRUE(Item(30)->unLock);
    EXPECT_TRUE(Item(30)->useFlag->ActiveSelf());
    // Its row is brought up the list, as far as the list can scroll.
    const RectTransform* content = panel->swordScrollView->content.Get();
    // The sign is dropped because the row's offset is used as a distance down the list: a row at
    // -500 should move the content to 500 less kScrollOffset.
    const float row = std::abs(Item(30)->GetEntity()->GetComponent<RectTransform>()->anchoredPosition.y);
    EXPECT_NEAR(content->anchoredPosition.y, row - DrawingPanel::kScrollOffset, 1e-3f);
}

TEST_F(WeaponPanelTest, EntriesWithoutTheirPictureShowTheNumberAlone) {
    Start();
    for (const auto& ref : panel->swordShop) {
        const ShopWeaponItem* item = ref.Get();
        const Image* icon = item->icon.Get();
        ASSERT_TRUE(icon) << item->weaponIndex;
        // The expected value is worked out per sword, so the test holds whichever pictures are
        // present.
        const bool exists = Sprite::Exists("Icons/Sword" + std::to_string(item->weaponIndex));
        EXPECT_EQ(icon->Enabled(), exists) << item->weaponIndex;
    }
    EXPECT_TRUE(Sprite::Exists("UI/Coin"));
    EXPECT_TRUE(Sprite::Exists("shape:circle"));
    // Opened before the two failed lookups, one for a file and one for a built-in shape, so a
    // warning from either would be caught.
    LogCapture cap;
    EXPECT_FALSE(Sprite::Exists("Icons/NoSuchPicture"));
    EXPECT_FALSE(Sprite::Exists("shape:star"));
    EXPECT_TRUE(cap.lines.empty()) << "asking is silent";
}

}  // namespace
}  // namespace game::test
