#pragma once
// One sword of the weapon panel's catalogue: its button (on the entry itself), its lock mark and
// its "in use" mark. Only owned swords can be clicked; a click asks the panel to select it.

#include "engine/core/Component.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class DrawingPanel;

class ShopWeaponItem : public engine::Component {
    STILLCUT_COMPONENT(ShopWeaponItem)
public:
    // Item indices from here on are exchange-code swords (up to the game-centre reward).
    static constexpr int kFirstEggIndex = 24, kLastEggIndex = 38;

    engine::Ref<engine::Button> btn_item;   // empty: the button on the entry
    engine::Ref<engine::Entity> lockImage;  // empty: the entry's first child
    engine::Ref<engine::Entity> useFlag;    // empty: the entry's second child
    int weaponIndex = 0;
    bool unLock = false;
    bool isEgg = false;
    engine::Ref<DrawingPanel> panel;
    // The sword's picture ("Icons/Sword" + index); hidden while no such picture exists, so the
    // entry shows its number label alone.
    engine::Ref<engine::Image> icon;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    void OnClickSelectItem();
    void Show(bool isUnlock, DrawingPanel* owner);
    void UnLockWeapon();
    void SelectItem();
    void CancelSelectItem();

private:
    void FillDefaults();
    void ShowIcon();
    bool clickBound_ = false;
};

}  // namespace game
