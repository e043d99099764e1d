/*
 * Keeps one weapon entry's button, lock, use mark and picture in step with its ownership, and
 * passes clicks to the DrawingPanel given to Show. Awake and the methods that change the look
 * first fill in empty references, so they work in any order. Weapon 0 counts as owned whatever the
 * caller says. Nothing is stored here: keeping ownership and selection is left to the caller.
 */
#include "game/ui/ShopWeaponItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/ui/DrawingPanel.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ShopWeaponItem);

void ShopWeaponItem::Fields(FieldVisitor& v) {
    v("btn_item", btn_item);
    v("lockImage", lockImage);
    v("useFlag", useFlag);
    v("weaponIndex", weaponIndex);
    v("unLock", unLock);
    v("isEgg", isEgg);
    v("panel", panel);
    v("icon", icon);
}

// Wired references are kept. An entry with fewer than two children simply goes without the missing
// mark.
void ShopWeaponItem::FillDefaults() {
    Entity* e = GetEntity();
    if (!btn_item) btn_item = e->GetComponent<Button>();
    if (!lockImage && e->ChildCount() > 0) lockImage = e->Child(0);
    if (!useFlag && e->ChildCount() > 1) useFlag = e->Child(1);
}

void ShopWeaponItem::Awake() {
    FillDefaults();
    ShowIcon();
    // The flag keeps a repeated Awake from adding a second listener.
    if (Button* b = btn_item.Get(); b && !clickBound_) {
        clickBound_ = true;
        Ref<ShopWeaponItem> self(this);
        b->onClick.AddListener([self] {
            if (ShopWeaponItem* item = self.Get()) item->OnClickSelectItem();
        });
    }
}

void ShopWeaponItem::ShowIcon() {
    Image* image = icon.Get();
    if (!image) return;
    const std::string name = std::string("Icons/Sword").append(std::to_string(weaponIndex));
    // Index 7 gives "Icons/Sword7". A picture already in place ends the work here; a missing one
    // leaves the path as it was, so the next Show looks for it again.
    if (image->sprite.path == name) return;
    const bool exists = Sprite::Exists(name);
    if (exists) image->sprite = Asset<Sprite>(name);
    image->SetEnabled(exists);
}

void ShopWeaponItem::OnClickSelectItem() {
    if (DrawingPanel* p = panel.Get()) p->SelectWeapon(this);
}

void ShopWeaponItem::Show(bool isUnlock, DrawingPanel* owner) {
    panel = owner;
    FillDefaults();
    ShowIcon();
    const bool owned = isUnlock || weaponIndex == 0;
    if (owned && !GetEntity()->ActiveSelf()) GetEntity()->SetActive(true);
    unLock = owned;
    // Both ends count: 24 and 38 are inside, 39 is not.
    isEgg = weaponIndex >= kFirstEggIndex && weaponIndex <= kLastEggIndex;
    if (Button* b = btn_item.Get()) {
        b->interactable = owned;
        if (Graphic* g = b->TargetGraphic()) g->SetEnabled(owned);
    }
    if (Entity* lock = lockImage.Get()) lock->SetActive(!owned);
}

// Also turns the use mark on, so the caller has to clear the mark of the weapon used before.
void ShopWeaponItem::UnLockWeapon() {
    FillDefaults();
    unLock = true;
    if (Button* b = btn_item.Get()) {
        b->interactable = true;
        if (Graphic* g = b->TargetGraphic()) g->SetEnabled(true);
    }
    if (Entity* lock = lockImage.Get()) lock->SetActive(false);
    if (Entity* flag = useFlag.Get()) flag->SetActive(true);
}

void ShopWeaponItem::SelectItem() {
    FillDefaults();
    if (Entity* flag = useFlag.Get()) flag->SetActive(true);
}

void ShopWeaponItem::CancelSelectItem() {
    FillDefaults();
    if (Entity* flag = useFlag.Get()) flag->SetActive(false);
}

}  // namespace game
