#pragma once
// The weapon panel, opened from the home panel: the drawing page (the drawing canvas) and the
// sword catalogue, a scrolling list of swords bought by a random unlock for 1000 coins or
// obtained by exchange codes. Selecting an owned sword ends the drawn weapon. While the panel is
// open the banner and the cross-promotion view are hidden.

#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Button;
class ScrollView;
class Text;
}  // namespace engine

namespace game {

class DrawingArea;
class GameManager;
class ShopWeaponItem;

class DrawingPanel : public engine::Component {
    STILLCUT_COMPONENT(DrawingPanel)
public:
    // How far below the top of the list the selected entry is brought.
    static constexpr float kScrollOffset = 117;

    engine::Ref<GameManager> gm;
    engine::Ref<DrawingArea> drawingArea;
    engine::Ref<engine::Entity> panelSword;
    engine::Ref<engine::Entity> panelDraw;
    std::vector<engine::Ref<ShopWeaponItem>> swordShop;  // item positions, scene order
    engine::Ref<engine::ScrollView> swordScrollView;
    engine::Ref<engine::Entity> unLockShopButton;
    engine::Ref<engine::Entity> getCoinShoButton;
    std::vector<int> shopLockSword;  // item positions of locked swords below 24
    int curSelectWeapon = 0;
    // The page's own buttons: close, the two page tabs and the catalogue's page buttons
    // (page i shows panelsSwords[i]).
    engine::Ref<engine::Button> btnClose, btnShowDraw, btnShowSword;
    std::vector<engine::Ref<engine::Button>> pageButtons;
    // The coin total while the panel is open, in the home panel's short notation.
    engine::Ref<engine::Text> coinsText;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

    void ShowWeaponPanel();
    void CloseWeaponPanel();
    void ShowPanelDraw();
    void ShowPanelSword();
    // Rebuilds the entries' states from the progress store.
    void UpdateWeaponPanel();
    void SelectWeapon(ShopWeaponItem* item);
    // A random locked catalogue sword for 1000 coins.
    void ShopUnLockItem();
    // 150 coins for a rewarded video.
    void LookRewardVideoShopGetCoin();

private:
    // The wired game manager, else the registered one (a canvas loaded without its scene).
    GameManager* Gm() const;
    ShopWeaponItem* EntryOf(int weaponIndex) const;
    void ScrollTo(const ShopWeaponItem* item);
    void ShowPageOf(const ShopWeaponItem* item);
    void Tip(const std::string& text);
    bool bound_ = false;
};

}  // namespace game
