/*
 * Runs the skin shop: which entries show as owned, locked or in use, and what a press on an entry,
 * the unlock button or the video button does. UpdateShopPanel reads the progress store, sets up
 * the entries through Show and refills shopLockSkin and GameDate::listExchageSkin. A click on an
 * entry goes through its panel reference to SelectSkin, which moves the in-use mark and stores the
 * choice. ShowPanelSkin and ShopUnLockItem both rely on shopLockSkin, so UpdateShopPanel has to
 * run before the shop opens or a skin is bought.
 */
#include "game/ui/ShopPanel.h"

#include <cmath>

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "game/core/GameManager.h"
#include "game/progress/DateManager.h"
#include "game/rules/Economy.h"
#include "game/services/NativeAdManger.h"
#include "game/stage/GameDate.h"
#include "game/ui/UIManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ShopSkinItem);
STILLCUT_REGISTER_COMPONENT(ShopPanel);

namespace {
constexpr int kFirstCodeItem = 24;
constexpr int kGameCentreItem = 39;
// How far below the top of the list an entry brought into view sits.
constexpr float kEntryFromTop = 160;

Entity* ChildAt(Entity* e, size_t i) {
    return e && e->Children().size() > i ? e->Children()[i].get() : nullptr;
}
}  // namespace

// ---- ShopSkinItem

void ShopSkinItem::Fields(FieldVisitor& v) {
    v("btn_item", btn_item);
    v("lockImage", lockImage);
    v("useFlag", useFlag);
    v("skinIndex", skinIndex);
    v("unLock", unLock);
    v("panel", panel);
}

void ShopSkinItem::Awake() { Init(); }

// Fills just the references the scene left empty, so repeated calls change nothing. The methods
// that touch the marks call it first and so do not depend on Awake having run. The button comes
// first because the other two are looked up beneath it.
void ShopSkinItem::TakeDefaults() {
    if (!btn_item)
        if (Entity* first = ChildAt(GetEntity(), 0)) btn_item = first->GetComponent<Button>();
    Entity* buttonEntity = btn_item ? btn_item->GetEntity() : nullptr;
    if (!lockImage) lockImage = ChildAt(buttonEntity, 0);
    if (!useFlag) useFlag = ChildAt(buttonEntity, 1);
}

Image* ShopSkinItem::ButtonImage() const {
    return btn_item ? btn_item->GetEntity()->GetComponent<Image>() : nullptr;
}

void ShopSkinItem::HideMissingIcon() {
    // An entry whose picture cannot be loaded shows its number on the plain slot rather than a
    // blank square.
    Entity* buttonEntity = btn_item ? btn_item->GetEntity() : nullptr;
    Entity* icon = buttonEntity ? buttonEntity->Find("Icon") : nullptr;
    Image* image = icon ? icon->GetComponent<Image>() : nullptr;
    // An empty path means no picture was asked for, so that image is left as it is; a path that
    // yields no sprite is what counts as missing.
    if (image && !image->sprite.path.empty() && !image->sprite.Get()) image->SetEnabled(false);
}

void ShopSkinItem::Init() {
    TakeDefaults();
    HideMissingIcon();
    if (!btn_item) {
        Log::Error("ShopSkinItem on " + GetEntity()->Path() + ": no button");
        return;
    }
    // Init may run again on the same entry; without this flag each run would add a listener and
    // one click would call OnClickSelectItem several times.
    if (bound_) return;
    bound_ = true;
    Ref<ShopSkinItem> self(this);
    btn_item->onClick.AddListener([self] {
        if (ShopSkinItem* item = self.Get()) item->OnClickSelectItem();
    });
}

// Changes the entry's look and nothing in the store. The in-use mark is left alone here;
// UpdateShopPanel sets it right after this call.
void ShopSkinItem::Show(bool isUnlock, ShopPanel* owner) {
    panel = owner;
    TakeDefaults();
    const bool owned = isUnlock || skinIndex == 0;  // skin 0 is owned on every install
    // Locked entries keep the active state the scene gave them, so hidden ones stay hidden.
    if (owned && !GetEntity()->ActiveSelf()) GetEntity()->SetActive(true);
    unLock = owned;
    // SelectSkin does not check ownership itself, so a locked entry is kept from being selected by
    // its button being off.
    if (btn_item) btn_item->interactable = owned;
    if (Image* image = ButtonImage()) image->SetEnabled(owned);
    if (lockImage) lockImage->SetActive(!owned);
}

void ShopSkinItem::OnClickSelectItem() {
    if (ShopPanel* p = panel.Get()) p->SelectSkin(this);
}

// Shows the in-use mark too, because a skin bought at random is selected at once. The store is
// written by the caller, ShopUnLockItem.
void ShopSkinItem::UnLockSkin() {
    TakeDefaults();
    unLock = true;
    if (btn_item) btn_item->interactable = true;
    if (Image* image = ButtonImage()) image->SetEnabled(true);
    if (lockImage) lockImage->SetActive(false);
    if (useFlag) useFlag->SetActive(true);
}

void ShopSkinItem::SelectItem() {
    TakeDefaults();
    if (useFlag) useFlag->SetActive(true);
}

void ShopSkinItem::CancelSelectItem() {
    TakeDefaults();
    if (useFlag) useFlag->SetActive(false);
}

// ---- ShopPanel

void ShopPanel::Fields(FieldVisitor& v) {
    v("panelSkin", panelSkin);
    v("panelShop", panelShop);
    v("skinShop", skinShop);
    v("skinScrollView", skinScrollView);
    v("getCoinShoButton", getCoinShoButton);
    v("unLockShopButton", unLockShopButton);
    v("gm", gm);
    v("um", um);
    v("curSelectSkin", curSelectSkin);
    v("shopLockSkin", shopLockSkin);
    v("hiddenWhileOpen", hiddenWhileOpen);
}

void ShopPanel::BindButton(Entity* e, void (ShopPanel::*action)()) {
    Button* button = e ? e->GetComponent<Button>() : nullptr;
    if (!button) return;
    Ref<ShopPanel> self(this);
    button->onClick.AddListener([self, action] {
        if (ShopPanel* p = self.Get()) (p->*action)();
    });
}

void ShopPanel::Awake() {
    BindButton(getCoinShoButton.Get(), &ShopPanel::LookRewardVideoShopGetCoin);
    BindButton(unLockShopButton.Get(), &ShopPanel::ShopUnLockItem);
    BindButton(GetEntity()->Find("BtnClose"), &ShopPanel::CloseShopPanel);
}

ShopSkinItem* ShopPanel::EntryOf(int index) const {
    for (const Ref<ShopSkinItem>& item : skinShop)
        if (item && item->skinIndex == index) return item.Get();
    return nullptr;
}

// Finds the held position by trying it: the content is moved to the wanted offset, a zero scroll
// makes the view apply its limits, the result is read and the old position put back. An entry at y
// -700 asks for 700 - 160 = 540; one at y -100 asks for -60, which lies before the start of the
// list and is pulled back.
float ShopPanel::ScrollTargetFor(const ShopSkinItem& item) const {
    const RectTransform* entry = item.GetEntity()->GetComponent<RectTransform>();
    const float target = entry ? std::fabs(entry->anchoredPosition.y) - kEntryFromTop : 0;
    ScrollView* view = skinScrollView.Get();
    RectTransform* content = view ? view->content.Get() : nullptr;
    if (!content) return target;
    // The first and last rows cannot come further than the list's ends: no gap above or below.
    const vec2 was = content->anchoredPosition;
    content->anchoredPosition.y = target;
    view->ScrollBy(vec2(0));
    const float held = content->anchoredPosition.y;
    content->anchoredPosition = was;
    return held;
}

// Remembers just the parts that were active, so closing does not reveal something hidden for
// another reason. A second call while the shop is open finds them inactive and adds nothing.
void ShopPanel::ShowShop() {
    if (panelShop) panelShop->SetActive(true);
    for (const Ref<Entity>& e : hiddenWhileOpen)
        if (e && e->ActiveSelf()) {
            e->SetActive(false);
            hidden_.push_back(e);
        }
    ShowPanelSkin();
}

void ShopPanel::ShowPanelSkin() {
    if (panelSkin) panelSkin->SetActive(true);
    const int selected = Progress().SkinSelect();
    // Entries have fixed places in their pages, so the layout needs no rebuild here.
    if (selected != curSelectSkin) curSelectSkin = selected;
    ScrollView* view = skinScrollView.Get();
    if (ShopSkinItem* entry = EntryOf(selected); entry && view && view->content)
        view->content->anchoredPosition = vec2(0, ScrollTargetFor(*entry));
    ChannelSdk* sdk = Services::Channel();
    if (getCoinShoButton) getCoinShoButton->SetActive(sdk && sdk->IsAdReady(kVideoPlacement));
    if (unLockShopButton) unLockShopButton->SetActive(!shopLockSkin.empty());
    if (um) um->ActivationPushItem(false);
}

void ShopPanel::CloseShopPanel() {
    if (panelShop) panelShop->SetActive(false);
    for (const Ref<Entity>& e : hidden_)
        if (e) e->SetActive(true);
    hidden_.clear();
    if (um) um->ActivationPushItem(true);
}

void ShopPanel::UpdateShopPanel() {
    DateManager& dm = Progress();
    const int selected = dm.SkinSelect();
    if (ShopSkinItem* entry = EntryOf(selected)) entry->SelectItem();
    GameDate::listExchageSkin.clear();
    shopLockSkin.clear();
    for (size_t i = 0; i < skinShop.size(); ++i) {
        ShopSkinItem* item = skinShop[i].Get();
        if (!item) continue;
        const bool owned = dm.GetValueOfSkinIndex(item->skinIndex);
        item->Show(owned, this);
        if (item->useFlag) item->useFlag->SetActive(item->skinIndex == selected);
        if (item->unLock) continue;  // skin 0 counts as owned whatever the store says
        // The two lists hold different things: shopLockSkin takes positions in skinShop,
        // listExchageSkin takes skin indices. A locked skin 7 at position 3 is stored as 3, a
        // locked skin 30 as 30, and a locked skin 39 goes in neither.
        if (item->skinIndex < kFirstCodeItem)
            shopLockSkin.push_back(static_cast<int>(i));
        else if (item->skinIndex != kGameCentreItem)
            GameDate::listExchageSkin.push_back(item->skinIndex);
    }
}

void ShopPanel::SelectSkin(ShopSkinItem* item) {
    if (!item) return;
    DateManager& dm = Progress();
    // Read before the new choice is stored, since afterwards the entry that has to lose its mark
    // could no longer be found.
    const int previous = dm.SkinSelect();
    if (item->skinIndex == previous) return;
    if (ShopSkinItem* was = EntryOf(previous)) was->CancelSelectItem();
    item->SelectItem();
    dm.SkinSelect(item->skinIndex);
}

void ShopPanel::ShopUnLockItem() {
    DateManager& dm = Progress();
    if (dm.Money() < economy::kUnlockPrice) {
        if (um) um->PopTip("金钱不足！");
        return;
    }
    // Nothing left to buy: no coins taken (the button is hidden then, but a press may race it).
    if (shopLockSkin.empty()) {
        if (unLockShopButton) unLockShopButton->SetActive(false);
        return;
    }
    // The draw is used directly as an index, so the upper end must be exclusive: with 5 locked
    // skins r runs from 0 to 4.
    const int r = Random::Range(0, static_cast<int>(shopLockSkin.size()));
    // r points into shopLockSkin and position into skinShop. With {2, 5, 9} and r = 1 the entry at
    // position 5 is unlocked, and erasing at r leaves {2, 9}.
    const int position = shopLockSkin[static_cast<size_t>(r)];
    ShopSkinItem* item = skinShop[static_cast<size_t>(position)].Get();
    // Handled before any coins are taken: the press costs nothing, and the next draw cannot land
    // on this position again.
    if (!item) {
        Log::Error("ShopPanel on " + GetEntity()->Path() + ": entry " + std::to_string(position) + " is gone");
        shopLockSkin.erase(shopLockSkin.begin() + r);
        return;
    }
    // The coins, the unlock flag and the selection are one save: a kill keeps all or none.
    const auto save = dm.OneSave();
    dm.Money(dm.Money() - economy::kUnlockPrice);
    Button* unlockButton = unLockShopButton ? unLockShopButton->GetComponent<Button>() : nullptr;
    // Off until afterScroll runs, so a second press cannot start another purchase while the list
    // is still moving.
    if (unlockButton) unlockButton->interactable = false;
    item->UnLockSkin();
    shopLockSkin.erase(shopLockSkin.begin() + r);

    // Scrolls the list to the new skin over 0.3 s; the button comes back when it is done.
    Ref<ShopPanel> self(this);
    auto afterScroll = [self] {
        ShopPanel* p = self.Get();
        if (!p || !p->unLockShopButton) return;
        p->unLockShopButton->SetActive(!p->shopLockSkin.empty());
        if (Button* b = p->unLockShopButton->GetComponent<Button>()) b->interactable = true;
    };
    ScrollView* view = skinScrollView.Get();
    RectTransform* content = view ? view->content.Get() : nullptr;
    if (content) {
        const float target = ScrollTargetFor(*item);
        Tween::AnchoredMoveY([content] { return content->anchoredPosition; },
                             [content](vec2 p) { content->anchoredPosition = p; }, target, 0.3f, content)
            .OnComplete(afterScroll);
    } else {
        // Without a list to scroll there is no tween to finish, so the button is restored here;
        // otherwise it would stay off.
        afterScroll();
    }
    // `save` is still in scope, so this flag and the selection below fall into the same save as
    // the coins.
    dm.SetValueOfSkinIndex(item->skinIndex, 1);
    SelectSkin(item);
    dm.Store().AfterSave([k = item->skinIndex] { Log::Info("随机解锁到的皮肤：" + std::to_string(k)); });
}

// The coins are granted in the callback, not on the press. The game manager is the panel's own if
// set, else the UI manager's, and the global one just when neither reference is set.
void ShopPanel::LookRewardVideoShopGetCoin() {
    NativeAdManger* ads = NativeAdManger::Instance();
    if (!ads) return;
    Ref<ShopPanel> self(this);
    ads->OpenAd(kVideoPlacement, [self] {
        ShopPanel* p = self.Get();
        if (!p) return;
        // The panel sits in the canvas template; the game manager is the scene's.
        GameManager* g = p->gm ? p->gm.Get() : p->um ? p->um->gm.Get() : GameDate::gm.Get();
        if (!g) return;
        // RVGetCoinFinished takes no arguments, so the reward and its amount have to be set on the
        // manager before the call.
        g->rvForGetCoin = true;
        g->moneyWinRVGetCoin = economy::kVideoCoins;
        g->RVGetCoinFinished();
    });
}

}  // namespace game
