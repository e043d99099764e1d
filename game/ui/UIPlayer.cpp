#include "game/ui/UIPlayer.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(UIPlayer);

void UIPlayer::UpdatePlayerSkinWeapon() {}

}  // namespace game
