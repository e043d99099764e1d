#include "game/ui/ShopPanel.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(ShopPanel);

void ShopPanel::UpdateShopPanel() {}

}  // namespace game
