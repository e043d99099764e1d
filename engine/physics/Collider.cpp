/*
 * Ties a collider's enabled state to its registration with the physics system and answers queries
 * about its body and bounds. Queries flush the system before reading state_, and fall back to the
 * entity tree or the description when there is no state.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Entity.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

void Collider::Fields(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("friction", friction);
    v("bounciness", bounciness);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (system_) system_->Flush();
    if (state_) return state_->body ? state_->body->Get() : nullptr;
    // Not in a physics world: the body it would join.
    for (const Entity* e = GetEntity(); e; e = e->Parent())
        if (Rigidbody* rb = e->GetComponent<Rigidbody>(); rb && rb->Enabled()) return rb;
    // No enabled body on the entity or above it: the collider is static.
    return nullptr;
}

Bounds Collider::GetBounds() const {
    const Entity* e = GetEntity();
    if (!e) return {};
    const Transform& t = e->transform;
    if (system_) system_->Flush();
    if (state_ && !state_->valid) return Bounds{t.Position(), vec3(0)};
    ShapeDesc desc;
    Describe(desc);
    return physics_detail::DescBounds(desc, t.Position(), t.Rotation(), t.LossyScale());
}

bool Collider::InWorld() const {
    if (system_) system_->Flush();
    return state_ && state_->valid;
}

void Collider::OnEnable() {
    // A world without a physics system leaves the collider unregistered, and the queries above
    // still work.
    if (PhysicsSystem* system = PhysicsSystem::Of(GetEntity()->GetWorld())) system->Register(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Unregister(*this);
}

}  // namespace engine
