/*
 * Runs the weapon panel: it switches between the drawing page and the sword list, brings the
 * selected sword into view and sells a random locked sword for coins. UpdateWeaponPanel turns the
 * progress store into entry states, the positions that can be bought and the shared list of swords
 * obtainable by code. ShowPanelSword and ShopUnLockItem work from the buyable positions, so these
 * must be up to date before either runs. Button, video and scroll-end callbacks reach the panel
 * through a Ref and do nothing once it is gone.
 */
#include "game/ui/DrawingPanel.h"

#include <cmath>

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/drawing/DrawingArea.h"
#include "game/progress/DateManager.h"
#include "game/rules/Economy.h"
#include "game/services/NativeAdManger.h"
#include "game/stage/GameDate.h"
#include "game/ui/ShopWeaponItem.h"
#include "game/ui/UIManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(DrawingPanel);

namespace {
constexpr const char* kShopCoinVideo = "shop_mfzs";
// The game-centre reward is in neither list.
constexpr int kGameCentreItem = 39;

void SetActive(const Ref<Entity>& e, bool active) {
    if (Entity* p = e.Get()) p->SetActive(active);
}
}  // namespace

GameManager* DrawingPanel::Gm() const {
    if (GameManager* g = gm.Get()) return g;
    return GameDate::gm.Get();
}

void DrawingPanel::Fields(FieldVisitor& v) {
    v("gm", gm);
    v("drawingArea", drawingArea);
    v("panelSword", panelSword);
    v("panelDraw", panelDraw);
    v("swordShop", swordShop);
    v("swordScrollView", swordScrollView);
    v("unLockShopButton", unLockShopButton);
    v("getCoinShoButton", getCoinShoButton);
    v("shopLockSword", shopLockSword);
    v("curSelectWeapon", curSelectWeapon);
    v("btnClose", btnClose);
    v("btnShowDraw", btnShowDraw);
    v("btnShowSword", btnShowSword);
    v("pageButtons", pageButtons);
    v("coinsText", coinsText);
}

// The total is read from the store every frame, so a change of coins needs no notice to this
// panel. Without a label or a canvas the text stays as it is.
void DrawingPanel::LateUpdate() {
    Text* label = coinsText.Get();
    GameManager* g = Gm();
    UIManager* ui = UIManager::Of(g);
    if (!label || !ui) return;
    label->text = UIManager::FormatEveryThirdPower(ui->shortNotation, Progress().money, "N0");
}

void DrawingPanel::Awake() {
    // Listeners add up, so binding twice would run each action twice per click, and one press of
    // the unlock button could buy two swords.
    if (bound_) return;
    bound_ = true;
    Ref<DrawingPanel> self(this);
    // The outer lambda borrows locals by reference and is used only within Awake; the listener it
    // adds lives on, so it copies the Ref and the action.
    auto bind = [&](const Ref<Button>& button, void (DrawingPanel::*action)()) {
        if (Button* b = button.Get())
            b->onClick.AddListener([self, action] {
                if (DrawingPanel* p = self.Get()) (p->*action)();
            });
    };
    bind(btnClose, &DrawingPanel::CloseWeaponPanel);
    bind(btnShowDraw, &DrawingPanel::ShowPanelDraw);
    bind(btnShowSword, &DrawingPanel::ShowPanelSword);
    // These two fields hold entities, because the whole object is shown or hidden; the button to
    // bind is looked up on it.
    if (Entity* unlock = unLockShopButton.Get())
        if (Button* b = unlock->GetComponent<Button>()) bind(Ref<Button>(b), &DrawingPanel::ShopUnLockItem);
    if (Entity* video = getCoinShoButton.Get())
        if (Button* b = video->GetComponent<Button>()) bind(Ref<Button>(b), &DrawingPanel::LookRewardVideoShopGetCoin);
    for (size_t i = 0; i < pageButtons.size(); ++i)
        if (Button* b = pageButtons[i].Get()) {
            // Each listener keeps its own page number. An unset button is skipped without shifting
            // the others: pageButtons[2] opens page 2 even when pageButtons[1] is empty.
            const int page = static_cast<int>(i);
            b->onClick.AddListener([self, page] {
                DrawingPanel* p = self.Get();
                GameManager* g = p ? p->Gm() : nullptr;
                if (UIManager* ui = UIManager::Of(g)) ui->NextPanelSword(page);
            });
        }
}

void DrawingPanel::Tip(const std::string& text) {
    GameManager* g = Gm();
    if (UIManager* ui = UIManager::Of(g)) ui->PopTip(text);
}

// Looks up by weapon index, not by position in swordShop; the first match wins. Null when no entry
// carries the index, which callers must allow for.
ShopWeaponItem* DrawingPanel::EntryOf(int weaponIndex) const {
    for (const Ref<ShopWeaponItem>& ref : swordShop)
        if (ShopWeaponItem* item = ref.Get(); item && item->weaponIndex == weaponIndex) return item;
    return nullptr;
}

void DrawingPanel::ShowWeaponPanel() {
    // Chosen before the panel is activated, so it opens on the drawing page whichever page it was
    // closed on.
    ShowPanelDraw();
    GetEntity()->SetActive(true);
    GameManager* g = Gm();
    if (UIManager* ui = UIManager::Of(g)) ui->ActivationPushItem(false);
    if (NativeAdManger* ads = NativeAdManger::Instance()) ads->CloseBanner();
}

// Undoes ShowWeaponPanel: the banner and the cross-promotion view come back. An unfinished line is
// dropped first, while the area still accepts drawing.
void DrawingPanel::CloseWeaponPanel() {
    if (DrawingArea* area = drawingArea.Get(); area && area->canDraw) area->ResetLine();
    if (NativeAdManger* ads = NativeAdManger::Instance()) ads->OpenBanner();
    GameManager* g = Gm();
    if (UIManager* ui = UIManager::Of(g)) ui->ActivationPushItem(true);
    GetEntity()->SetActive(false);
}

void DrawingPanel::ShowPanelDraw() {
    SetActive(panelDraw, true);
    SetActive(panelSword, false);
}

void DrawingPanel::ShowPageOf(const ShopWeaponItem* item) {
    GameManager* g = Gm();
    UIManager* ui = UIManager::Of(g);
    if (!item || !ui) return;
    // The catalogue is split into pages: the entry brought into view must be on the page shown.
    for (size_t i = 0; i < ui->panelsSwords.size(); ++i) {
        const Entity* page = ui->panelsSwords[i].Get();
        // Only a hidden page is switched to, so a page already in view is not opened again.
        if (page && item->GetEntity()->IsChildOf(page) && !page->ActiveSelf()) ui->NextPanelSword(static_cast<int>(i));
    }
}

void DrawingPanel::ScrollTo(const ShopWeaponItem* item) {
    ScrollView* scroll = swordScrollView.Get();
    RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    const RectTransform* entry = item ? item->GetEntity()->GetComponent<RectTransform>() : nullptr;
    if (!content || !entry) return;
    ShowPageOf(item);
    // Entries hang below the content's top, with y counted downwards as negative. An entry at y =
    // -500 moves the content to 500 - 117 = 383, which leaves it 117 below the top of the view.
    // One at y = -50 would give -67, a gap above the list that the zero scroll below removes.
    content->anchoredPosition = vec2(0, std::abs(entry->anchoredPosition.y) - kScrollOffset);
    scroll->ScrollBy(vec2(0));  // near either end of the list, no gap is left
}

void DrawingPanel::ShowPanelSword() {
    SetActive(panelDraw, false);
    SetActive(panelSword, true);
    if (DrawingArea* area = drawingArea.Get(); area && area->canDraw) area->ResetLine();
    const int selected = Progress().weaponSelect;
    // Entries are placed by the template, so the list needs no rebuild beyond remembering it.
    if (selected != curSelectWeapon) curSelectWeapon = selected;
    ScrollTo(EntryOf(selected));
    SetActive(unLockShopButton, !shopLockSword.empty());
    NativeAdManger* ads = NativeAdManger::Instance();
    // Readiness is asked only when this page is opened, so the button does not follow an advert
    // that becomes ready later.
    SetActive(getCoinShoButton, ads && ads->IsAdReady(kShopCoinVideo));
}

// Both lists are emptied and refilled on each call, so repeated calls add no duplicates. The
// weapon list is the one GameDate draws exchange codes from, which makes this method responsible
// for keeping it current.
void DrawingPanel::UpdateWeaponPanel() {
    DateManager& dm = Progress();
    const int selected = dm.weaponSelect;
    if (ShopWeaponItem* item = EntryOf(selected)) item->SelectItem();
    shopLockSword.clear();
    GameDate::listExchageWeapon.clear();
    for (size_t i = 0; i < swordShop.size(); ++i) {
        ShopWeaponItem* item = swordShop[i].Get();
        if (!item) continue;
        // Show must come before the unLock test below, because it sets that flag from the stored
        // value.
        item->Show(dm.GetValueOfWeaponIndex(item->weaponIndex), this);
        if (Entity* flag = item->useFlag.Get()) flag->SetActive(item->weaponIndex == selected);
        // Sword 0 is owned on a fresh install without a record in the store: what Show decided
        // counts, so it is never offered for coins.
        if (item->unLock) continue;
        // The two lists hold different things: a locked sword 5 at position 7 adds 7 to
        // shopLockSword, while a locked sword 30 adds 30 to the exchange list. Sword 39 has no
        // entry in the code table, so listing it would lead to an empty code.
        if (item->weaponIndex < ShopWeaponItem::kFirstEggIndex)
            shopLockSword.push_back(static_cast<int>(i));
        else if (item->weaponIndex != kGameCentreItem)
            GameDate::listExchageWeapon.push_back(item->weaponIndex);
    }
}

void DrawingPanel::SelectWeapon(ShopWeaponItem* item) {
    if (!item) return;
    DateManager& dm = Progress();
    const int previous = dm.weaponSelect;
    // Picking the current sword again is normally ignored. While homeMadeWeaponChange is set it
    // must go through, so that the store's WeaponSelect still runs.
    if (item->weaponIndex == previous && !GameDate::homeMadeWeaponChange) return;
    // Cancelled before the new selection: when old and new are the same entry, the reverse order
    // would leave it unselected.
    if (ShopWeaponItem* old = EntryOf(previous)) old->CancelSelectItem();
    item->SelectItem();
    dm.WeaponSelect(item->weaponIndex);
}

void DrawingPanel::ShopUnLockItem() {
    DateManager& dm = Progress();
    // Having exactly the price is enough.
    if (dm.money < economy::kUnlockPrice) {
        Tip("金钱不足！");
        return;
    }
    // Nothing left to unlock: no coins are taken (the button is normally hidden then).
    if (shopLockSword.empty()) {
        SetActive(unLockShopButton, false);
        return;
    }
    Button* button = unLockShopButton ? unLockShopButton->GetComponent<Button>() : nullptr;
    // Two lookups: r is a place in shopLockSword, and the value there is a place in swordShop.
    // With {2, 5, 9} and r = 1 the entry is swordShop[5], and {2, 9} remains.
    const int r = Random::Range(0, static_cast<int>(shopLockSword.size()));
    const int position = shopLockSword[static_cast<size_t>(r)];
    ShopWeaponItem* entry = position >= 0 && position < static_cast<int>(swordShop.size())
                                ? swordShop[static_cast<size_t>(position)].Get()
                                : nullptr;
    // Removed before the entry is checked, so a position whose entry is gone cannot be drawn
    // again.
    shopLockSword.erase(shopLockSword.begin() + r);
    // An entry that is gone is not paid for.
    if (!entry) return;
    // The coins, the unlock flag and the selection are one save: a kill keeps all or none.
    const auto save = dm.OneSave();
    // Money takes the new total, not the difference: 1500 coins at a price of 1000 are stored as
    // 500.
    dm.Money(dm.money - economy::kUnlockPrice);
    // Blocks a second purchase while the list is still scrolling; settle enables the button again.
    if (button) button->interactable = false;
    entry->UnLockWeapon();

    Ref<DrawingPanel> self(this);
    Ref<Button> buttonRef(button);
    // Runs when the scroll ends, or at once when there is nothing to scroll. It hides the unlock
    // button after the last sword is sold, and its zero scroll closes any gap the animated move
    // left at an end of the list.
    auto settle = [self, buttonRef] {
        DrawingPanel* p = self.Get();
        if (!p) return;
        SetActive(p->unLockShopButton, !p->shopLockSword.empty());
        if (Button* b = buttonRef.Get()) b->interactable = true;
        if (ScrollView* scroll = p->swordScrollView.Get()) scroll->ScrollBy(vec2(0));
    };
    ScrollView* scroll = swordScrollView.Get();
    RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    const RectTransform* rect = entry->GetEntity()->GetComponent<RectTransform>();
    if (content && rect) {
        ShowPageOf(entry);
        // The same target as in ScrollTo, reached over 0.3 s. The code below does not wait for it,
        // so the purchase is recorded while the list is still moving.
        Tween::AnchoredMoveY([content] { return content->anchoredPosition; },
                             [content](vec2 p) { content->anchoredPosition = p; },
                             std::abs(rect->anchoredPosition.y) - kScrollOffset, 0.3f, content)
            .OnComplete(settle);
    } else {
        settle();
    }
    // Ownership is recorded before the sword is selected, and both happen while `save` is still in
    // scope, together with the payment.
    dm.SetValueOfWeaponIndex(entry->weaponIndex, 1);
    SelectWeapon(entry);
    // The index is copied, so the log line needs neither the entry nor the panel when the save is
    // done.
    dm.Store().AfterSave([k = entry->weaponIndex] { Log::Info("随机解锁到的武器：" + std::to_string(k)); });
}

void DrawingPanel::LookRewardVideoShopGetCoin() {
    NativeAdManger* ads = NativeAdManger::Instance();
    if (!ads) return;
    Ref<DrawingPanel> self(this);
    ads->OpenAd(kShopCoinVideo, [self] {
        DrawingPanel* p = self.Get();
        GameManager* g = p ? p->Gm() : nullptr;
        if (!g) return;
        // RVGetCoinFinished takes no argument, so the amount is placed on the game manager before
        // the call.
        g->moneyWinRVGetCoin = economy::kVideoCoins;
        g->RVGetCoinFinished();
    });
}

}  // namespace game
