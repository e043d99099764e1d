#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    STILLCUT_COMPONENT(BoxCollider)
public:
    vec3 center{0};  // in the entity's local space
    vec3 size{1};

    void Fields(FieldVisitor& v) override;
    void Describe(ShapeDesc& out) const override;
};

}  // namespace engine
