#pragma once

#include "engine/physics/Collider.h"

namespace engine {

enum class CapsuleDirection { X, Y, Z };

template <>
struct EnumNames<CapsuleDirection> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"X", "Y", "Z"};
        return names;
    }
};

// A capsule along one local axis; `height` includes both rounded ends. Its radius scales with the
// larger of the two other scale components.
class CapsuleCollider : public Collider {
    STILLCUT_COMPONENT(CapsuleCollider)
public:
    vec3 center{0};
    float radius = 0.5f;
    float height = 2;
    CapsuleDirection direction = CapsuleDirection::Y;

    void Fields(FieldVisitor& v) override;
    void Describe(ShapeDesc& out) const override;
};

}  // namespace engine
