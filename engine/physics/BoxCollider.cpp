/*
 * Exposes the box's fields to a visitor, after the base collider's, and copies them unscaled into
 * a ShapeDesc.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("center", center);
    v("size", size);
}

void BoxCollider::Describe(ShapeDesc& out) const {
    out.type = ShapeType::Box;
    out.center = center;
    out.size = size;
}

}  // namespace engine
