#pragma once
// A record of one skin or sword that the win screen's unlock bar can show: its pictures for the
// empty and the full bar and for the shop, and whether it is a sword.

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace game {

class SkinUnlockable : public engine::Component {
    STILLCUT_COMPONENT(SkinUnlockable)
public:
    engine::Asset<engine::Sprite> spriteUnlockEmpty;
    engine::Asset<engine::Sprite> spriteUnlockFill;
    engine::Asset<engine::Sprite> spriteShop;
    bool isSword = false;

    void Fields(engine::FieldVisitor& v) override;
};

}  // namespace game
