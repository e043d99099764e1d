#pragma once
// The skin shop of the home panel: pages of skin entries in a scrolling list, the random unlock of
// a catalogue skin for 1000 coins, 150 coins for a rewarded video, and the selection of an owned
// skin. Skin 0 is always owned; skins below 24 are bought at random, 24 to 38 come from exchange
// codes (the shop keeps GameDate.listExchageSkin, the locked ones, for the waiting characters of
// boss levels) and 39 is the vivo game centre's reward.

#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Button;
class Image;
class ScrollView;
}  // namespace engine

namespace game {

class GameManager;
class ShopPanel;
class UIManager;

// One entry of the shop's list.
class ShopSkinItem : public engine::Component {
    STILLCUT_COMPONENT(ShopSkinItem)
public:
    engine::Ref<engine::Button> btn_item;  // default: the button on the first child
    engine::Ref<engine::Entity> lockImage;  // default: the first child of the button's entity
    engine::Ref<engine::Entity> useFlag;    // default: the second child of the button's entity
    int skinIndex = 0;
    bool unLock = false;
    engine::Ref<ShopPanel> panel;  // set by Show

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    virtual void Init();
    virtual void Show(bool isUnlock, ShopPanel* owner);
    void OnClickSelectItem();
    void UnLockSkin();
    void SelectItem();
    void CancelSelectItem();

private:
    void TakeDefaults();
    engine::Image* ButtonImage() const;
    void HideMissingIcon();
    bool bound_ = false;
};

class ShopPanel : public engine::Component {
    STILLCUT_COMPONENT(ShopPanel)
public:
    engine::Ref<engine::Entity> panelSkin;
    engine::Ref<engine::Entity> panelShop;
    std::vector<engine::Ref<ShopSkinItem>> skinShop;
    engine::Ref<engine::ScrollView> skinScrollView;
    engine::Ref<engine::Entity> getCoinShoButton;
    engine::Ref<engine::Entity> unLockShopButton;
    engine::Ref<GameManager> gm;
    engine::Ref<UIManager> um;
    int curSelectSkin = 0;
    std::vector<int> shopLockSkin;  // item positions in skinShop of locked skins below 24
    // Home-panel parts that would sit over the character preview: hidden while the shop is
    // open, and those that were showing come back when it closes.
    std::vector<engine::Ref<engine::Entity>> hiddenWhileOpen;

    static constexpr const char* kVideoPlacement = "shop_mfzs";

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    void ShowShop();
    void ShowPanelSkin();
    void CloseShopPanel();
    // Rebuilds every entry's state and the lists of locked skins from the progress store.
    void UpdateShopPanel();
    void SelectSkin(ShopSkinItem* item);
    // The random unlock of a locked catalogue skin for 1000 coins.
    void ShopUnLockItem();
    void LookRewardVideoShopGetCoin();
    // Kept for the scene's bindings; they do nothing.
    void LookEggInfo() {}
    void GetEggInfo() {}

    // The first entry showing skin `index`, or nullptr.
    ShopSkinItem* EntryOf(int index) const;

private:
    // The content position that brings `item` into view, held inside the scroll range.
    float ScrollTargetFor(const ShopSkinItem& item) const;
    void BindButton(engine::Entity* e, void (ShopPanel::*action)());
    std::vector<engine::Ref<engine::Entity>> hidden_;
};

}  // namespace game
