#include "game/ui/GuidePanel.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(GuidePanel);

}  // namespace game
