#pragma once
// A rigid body: makes its entity move under forces, gravity and contacts. The colliders on its
// entity and on descendants without a body of their own give it its shape, centre of mass and
// inertia. Game code may move the entity's transform at any time: the body is placed there before
// the next physics step (a teleport; the velocity is kept). A kinematic body only follows its
// transform, pushes dynamic bodies and is never pushed.
//
// The fields may be written directly (rb->isKinematic = false); the physics world picks the change
// up before the next step, or at once when a method of the body is called.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/geometry/Bounds.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class PhysicsSystem;
namespace physics_detail {
struct BodyState;
}

enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePositionZ = 4,
    FreezeRotationX = 8,
    FreezeRotationY = 16,
    FreezeRotationZ = 32,
    FreezePosition = 7,
    FreezeRotation = 56,
    FreezeAll = 63,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
}

class Rigidbody : public Component {
    STILLCUT_COMPONENT(Rigidbody)
public:
    float mass = 1;  // kilograms, > 0
    float drag = 0;  // linear damping per second: the velocity shrinks by exp(-drag * dt) per step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool interpolate = false;  // kept for the renderer; poses are written back at step ends
    // Constraints, in world axes.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    void Fields(FieldVisitor& v) override;

    RigidbodyConstraints Constraints() const;
    void SetConstraints(RigidbodyConstraints constraints);

    // Velocity of the centre of mass (units per second) and angular velocity (radians per second).
    // Setting them on a kinematic body does nothing.
    vec3 Velocity() const;
    void SetVelocity(const vec3& velocity);
    vec3 AngularVelocity() const;
    void SetAngularVelocity(const vec3& angularVelocity);

    // Forces act through the centre of mass. Continuous modes add to the next physics step; instant
    // modes change the velocity at once. Ignored on kinematic bodies and bodies out of the world.
    void AddForce(const vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const vec3& torque, ForceMode mode = ForceMode::Force);
    // A blast at `position`: nothing beyond `radius` (measured to the nearest point of the body's
    // bounds), strength falling linearly to zero at the radius (radius 0: full strength everywhere),
    // pushing along the line from the centre lowered by `upwardsModifier` to the centre of mass.
    // The formula is written down in docs/physics.md.
    void AddExplosionForce(float explosionForce, const vec3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    vec3 WorldCenterOfMass() const;
    // Union of the bounds of its solid colliders; a zero box at the centre of mass when it has none.
    Bounds GetBounds() const;
    bool IsSleeping() const;
    void WakeUp();
    // True while the body takes part in the simulation (enabled on an active entity).
    bool InWorld() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    physics_detail::BodyState* state_ = nullptr;
    PhysicsSystem* system_ = nullptr;
    // Kept while the body is out of the world, handed back when it returns.
    vec3 savedVelocity_{0};
    vec3 savedAngularVelocity_{0};
};

// The spin that topples a piece standing at `centre` so its top falls away from `awayFrom` (the
// horizontal line between them), `speed` radians per second about a level axis. When `awayFrom`
// is straight above or below the centre, it falls along `fallback` (its level part). Zero when
// `speed` is not above 0 or no level direction is left.
vec3 ToppleSpin(const vec3& centre, const vec3& awayFrom, const vec3& fallback, float speed);

// Sets `body`, whose world box is `bounds`, falling over the way ToppleSpin gives: spinning about
// the lower edge of its box on the side it falls to, its centre moving as that pivot makes it.
// What it had of a vertical velocity goes: a piece pressed into the ground would be held there by
// friction and never tip. Nothing when ToppleSpin gives no spin.
void Topple(Rigidbody& body, const Bounds& bounds, const vec3& awayFrom, const vec3& fallback, float speed);

}  // namespace engine
