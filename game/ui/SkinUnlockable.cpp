/*
 * Exposes one unlockable item's three pictures and its sword flag to the field visitor, and does
 * nothing else.
 */
#include "game/ui/SkinUnlockable.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(SkinUnlockable);

void SkinUnlockable::Fields(engine::FieldVisitor& v) {
    v("spriteUnlockEmpty", spriteUnlockEmpty);
    v("spriteUnlockFill", spriteUnlockFill);
    v("spriteShop", spriteShop);
    v("isSword", isSword);
}

}  // namespace game
