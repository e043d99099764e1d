/*
 * Registers the limb marker and exposes its cuttable flag to field visitors.
 */
#include "engine/slicing/LimbPart.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(LimbPart);

void LimbPart::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("cuttable", cuttable);
}

}  // namespace engine
