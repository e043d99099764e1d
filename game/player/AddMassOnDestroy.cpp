/*
 * Registers the component and exposes its single weight value to field visitors.
 */
#include "game/player/AddMassOnDestroy.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(AddMassOnDestroy);

void AddMassOnDestroy::Fields(engine::FieldVisitor& v) {
    v("massToAdd", massToAdd);
}

}  // namespace game
