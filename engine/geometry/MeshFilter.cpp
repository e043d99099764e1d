/*
 * Registers the mesh-holding component and exposes its mesh as a visited field.
 */
#include "engine/geometry/MeshFilter.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(MeshFilter);

void MeshFilter::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("mesh", mesh);
}

}  // namespace engine
