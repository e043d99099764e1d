/*
 * Registers the mark with the engine and exposes its material as "matCut".
 */
#include "game/player/SetMaterialWhenCut.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(SetMaterialWhenCut);

void SetMaterialWhenCut::Fields(engine::FieldVisitor& v) {
    v("matCut", matCut);
}

}  // namespace game
