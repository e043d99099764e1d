/*
 * Registers the component and exposes its effect template to field visitors.
 */
#include "game/player/FxWhenSlice.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(FxWhenSlice);

void FxWhenSlice::Fields(engine::FieldVisitor& v) {
    v("fxToSpawn", fxToSpawn);
}

}  // namespace game
