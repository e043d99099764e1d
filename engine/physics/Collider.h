#pragma once
// Base of every collider. A collider takes part in the physics world while it is enabled on an
// active entity. It belongs to the nearest Rigidbody on its entity or an ancestor (several colliders
// of one body form one compound shape); with no body above it, it is static. Its layer is its
// entity's layer.

#include "engine/core/Component.h"
#include "engine/geometry/Bounds.h"
#include "engine/physics/ShapeDesc.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;
namespace physics_detail {
struct ColliderState;
}

class Collider : public Component {
    STILLCUT_COMPONENT(Collider)
public:
    // A trigger reports what enters and leaves it and never pushes anything.
    bool isTrigger = false;
    // Surface material: two touching surfaces use the average of their values.
    float friction = 0.6f;
    float bounciness = 0;

    void Fields(FieldVisitor& v) override;

    // The body this collider moves with, or nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // World-space box around the collider at its entity's current placement; a zero box at the
    // entity's position when the collider has no valid shape.
    Bounds GetBounds() const;
    vec3 ClosestPointOnBounds(const vec3& point) const { return GetBounds().ClosestPoint(point); }
    // True while the physics world holds a shape for it (enabled, active, valid data).
    bool InWorld() const;

    // The shape to build, in the entity's local space.
    virtual void Describe(ShapeDesc& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    physics_detail::ColliderState* state_ = nullptr;
    PhysicsSystem* system_ = nullptr;
};

}  // namespace engine
