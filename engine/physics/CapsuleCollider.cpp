/*
 * Exposes the capsule's fields to a visitor and copies them unscaled into a ShapeDesc.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("center", center);
    v("radius", radius);
    v("height", height);
    v("direction", direction);
}

void CapsuleCollider::Describe(ShapeDesc& out) const {
    out.type = ShapeType::Capsule;
    out.center = center;
    out.radius = radius;
    out.height = height;
    // The enumerators' order matters: X, Y, Z become the axis indices 0, 1, 2.
    out.axis = static_cast<int>(direction);
}

}  // namespace engine
