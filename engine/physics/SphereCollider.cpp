/*
 * Exposes the sphere's two fields to visitors and describes them unscaled; the description's box,
 * capsule and mesh members keep the caller's values.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("center", center);
    v("radius", radius);
}

void SphereCollider::Describe(ShapeDesc& out) const {
    out.type = ShapeType::Sphere;
    out.center = center;
    out.radius = radius;
}

}  // namespace engine
