#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// Under a non-uniform scale the sphere takes the largest scale component.
class SphereCollider : public Collider {
    STILLCUT_COMPONENT(SphereCollider)
public:
    vec3 center{0};
    float radius = 0.5f;

    void Fields(FieldVisitor& v) override;
    void Describe(ShapeDesc& out) const override;
};

}  // namespace engine
