#include "game/ui/DrawingPanel.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(DrawingPanel);

void DrawingPanel::UpdateWeaponPanel() {}

}  // namespace game
