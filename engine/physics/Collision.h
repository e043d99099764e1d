#pragma once
// What a collision callback receives. Seen from the side receiving it: `collider` is the other
// collider, normals point from the other collider toward this one.

#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

struct ContactPoint {
    vec3 point{0};         // midway between the two surfaces
    vec3 normal{0};        // from the other collider toward this one
    float separation = 0;  // negative while they overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    Ref<Collider> collider;              // the other collider
    Ref<Entity> entity;                  // its entity
    Ref<Rigidbody> rigidbody;            // the body it belongs to; empty for a static collider
    std::vector<ContactPoint> contacts;  // empty when the collision ends
    // The other body's velocity minus this one's, as they were before the step that made contact.
    vec3 relativeVelocity{0};
};

}  // namespace engine
