/*
 * Registers the component type, which has no fields or behaviour to define.
 */
#include "game/level/PunchFloorFX.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(PunchFloorFX);

}  // namespace game
