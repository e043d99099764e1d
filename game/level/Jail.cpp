/*
 * Registers the Jail component, which has no behaviour of its own.
 */
#include "game/level/Jail.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(Jail);

}  // namespace game
