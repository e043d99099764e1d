#pragma once
// Internal to the physics layer: what the physics system keeps for each registered collider and
// body. Bullet objects carry a pointer to a PhysObject owned by these records, never a pointer to a
// component or an entity: components are reached through Refs, so a destroyed one reads as empty.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics_detail {

struct BodyState;
struct ColliderState;

// What a Bullet collision object's user pointer leads to; read by the pair filter and the queries.
struct PhysObject {
    enum class Kind : uint8_t { Static, Trigger, Body };
    Kind kind = Kind::Static;
    bool dynamic = false;               // a body that is not kinematic
    bool attached = false;              // a body, or a trigger moving with one
    uint32_t layers = 0;                // the layers it carries, one bit each
    uint32_t collidesWith = 0;          // the layers those collide with
    const BodyState* owner = nullptr;   // the body it moves with; null for static colliders
    ColliderState* collider = nullptr;  // Static and Trigger
    BodyState* body = nullptr;          // Body
};

struct ColliderState {
    Ref<Collider> collider;
    uint64_t serial = 0;  // unique per registration: contact pairs are keyed by it
    size_t index = 0;     // slot in the system's list
    size_t freshSlot = ~size_t(0);  // slot in the list of colliders to build at the next flush

    // Field values the shape was built from.
    ShapeDesc desc;
    std::shared_ptr<const Mesh> meshHold;  // keeps desc.mesh alive
    bool isTrigger = false;
    int layer = 0;
    float friction = 0.6f;
    float bounciness = 0;

    BuiltShape built;
    bool pending = true;  // registered, built at the next flush (its fields are often set just after)
    bool valid = false;   // the shape was built

    // A static collider or a trigger is an object of its own; a solid collider of a body is part of
    // the body's shape.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    PhysObject tag;

    BodyState* body = nullptr;  // owner
    int child = -1;             // index in the owner's compound shape
    vec3 relPosition{0};        // placement in the owner's frame, when part of a compound
    quat relRotation{1, 0, 0, 0};

    uint64_t version = ~uint64_t(0);  // transform version last pushed to Bullet

    Collider* Get() const { return collider.Get(); }
};

struct BodyState {
    Ref<Rigidbody> rigidbody;
    uint64_t serial = 0;
    size_t index = 0;
    size_t freshSlot = ~size_t(0);  // slots in the lists read at the next flush
    size_t dirtySlot = ~size_t(0);

    btEmptyShape empty;  // the shape of a body without colliders
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> parts;     // solid colliders, in compound order
    std::vector<ColliderState*> triggers;  // triggers moving with it
    vec3 com{0};                           // centre of mass in the entity's frame (world units)
    vec3 scale{1};                         // entity scale the shape was built for
    PhysObject tag;

    // Field values last applied.
    float mass = 1;
    bool kinematic = false;
    bool gravity = true;
    float drag = 0;
    float angularDrag = 0.05f;
    uint8_t constraints = 0;
    int layer = 0;

    uint64_t version = ~uint64_t(0);
    int depth = 0;  // ancestors of its entity: poses are written back parents first
    bool inWorld = false;
    bool dirty = false;  // shape or mass must be rebuilt
    bool awake = false;  // active when the step began
    vec3 preStepVelocity{0};

    Rigidbody* Get() const { return rigidbody.Get(); }
};

// The collider a contact or a ray hit belongs to: compound bodies name the child by index.
inline ColliderState* Resolve(const PhysObject& tag, int index) {
    if (tag.kind != PhysObject::Kind::Body) return tag.collider;
    const BodyState& b = *tag.body;
    if (b.compound)
        return index >= 0 && index < static_cast<int>(b.parts.size()) ? b.parts[size_t(index)] : nullptr;
    return b.parts.empty() ? nullptr : b.parts[0];
}

// Where a collider's shape is in Bullet's world.
inline btTransform ShapePose(const ColliderState& s) {
    if (s.object) return s.object->getWorldTransform();
    const btTransform& body = s.body->body->getWorldTransform();
    return s.child >= 0 && s.body->compound ? body * s.body->compound->getChildTransform(s.child) : body;
}

inline uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

}  // namespace engine::physics_detail
