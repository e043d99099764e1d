/*
 * Changes a body's motion either in its live Bullet body or, while it has none, in velocities
 * saved on the component. Two pointers decide the path, and nothing here assigns them: `system_`
 * leads to the physics world, `state_` to the Bullet body. Setters and force methods reject
 * non-finite input, then call Prepare so that pending edits take effect before they act, and wake
 * the body when they change its motion. Explosions and toppling are worked out from bounds and
 * centres, then go through those same methods.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Rigidbody);

using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Returns true when the caller must drop the value. Checking before Prepare keeps a NaN or
// infinity out of both Bullet and the saved velocities.
bool RejectNonFinite(const Rigidbody& rb, const vec3& v, const char* what) {
    if (math::IsFinite(v)) return false;
    Log::Error("Rigidbody on " + rb.GetEntity()->Path() + ": " + what +
               " is not a finite number; it is ignored");
    return true;
}

}  // namespace

// The saved velocities are not passed to the visitor; only the public settings are.
void Rigidbody::Fields(FieldVisitor& v) {
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
    v("interpolate", interpolate);
    v("freezePositionX", freezePositionX);
    v("freezePositionY", freezePositionY);
    v("freezePositionZ", freezePositionZ);
    v("freezeRotationX", freezeRotationX);
    v("freezeRotationY", freezeRotationY);
    v("freezeRotationZ", freezeRotationZ);
}

RigidbodyConstraints Rigidbody::Constraints() const {
    const bool flags[6] = {freezePositionX, freezePositionY, freezePositionZ,
                           freezeRotationX, freezeRotationY, freezeRotationZ};
    // Bit i stands for flags[i], so the array order must match the enum's values: freezePositionY
    // and freezeRotationX give 2 | 8 = 10.
    uint8_t bits = 0;
    for (int i = 0; i < 6; ++i)
        if (flags[i]) bits |= uint8_t(1u << i);
    return static_cast<RigidbodyConstraints>(bits);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    bool* flags[6] = {&freezePositionX, &freezePositionY, &freezePositionZ,
                      &freezeRotationX, &freezeRotationY, &freezeRotationZ};
    for (int i = 0; i < 6; ++i) *flags[i] = (static_cast<uint8_t>(c) >> i) & 1u;
    // Prepare applies the new flags now instead of at the next step.
    if (system_) system_->Prepare(*this);
}

vec3 Rigidbody::Velocity() const {
    return state_ ? ToGlm(state_->body->getLinearVelocity()) : savedVelocity_;
}

vec3 Rigidbody::AngularVelocity() const {
    return state_ ? ToGlm(state_->body->getAngularVelocity()) : savedAngularVelocity_;
}

void Rigidbody::SetVelocity(const vec3& velocity) {
    if (RejectNonFinite(*this, velocity, "the velocity")) return;
    physics_detail::BodyState* s = system_ ? system_->Prepare(*this) : nullptr;
    if (!s) {
        // Without a state only the component's own field can tell whether the body is kinematic.
        if (!isKinematic) savedVelocity_ = velocity;
        return;
    }
    if (s->kinematic) return;
    s->body->setLinearVelocity(ToBt(velocity));
    // Setting a velocity does not wake a sleeping Bullet body, so it is activated explicitly.
    if (s->inWorld) s->body->activate(true);
}

void Rigidbody::SetAngularVelocity(const vec3& angularVelocity) {
    if (RejectNonFinite(*this, angularVelocity, "the angular velocity")) return;
    physics_detail::BodyState* s = system_ ? system_->Prepare(*this) : nullptr;
    if (!s) {
        if (!isKinematic) savedAngularVelocity_ = angularVelocity;
        return;
    }
    if (s->kinematic) return;
    s->body->setAngularVelocity(ToBt(angularVelocity));
    if (s->inWorld) s->body->activate(true);
}

void Rigidbody::AddForce(const vec3& force, ForceMode mode) {
    if (RejectNonFinite(*this, force, "the force")) return;
    physics_detail::BodyState* s = system_ ? system_->Prepare(*this) : nullptr;
    if (!s || !s->inWorld || s->kinematic) return;
    btRigidBody& b = *s->body;
    b.activate(true);
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first cancels it: 5 on a mass of
            // 4 becomes a force of 20, again an acceleration of 5.
            b.applyCentralForce(f * s->mass);
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity does not apply the linear factor as the force and impulse calls
            // do, so it is multiplied in here.
            b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
            break;
    }
}

void Rigidbody::AddTorque(const vec3& torque, ForceMode mode) {
    if (RejectNonFinite(*this, torque, "the torque")) return;
    physics_detail::BodyState* s = system_ ? system_->Prepare(*this) : nullptr;
    if (!s || !s->inWorld || s->kinematic) return;
    btRigidBody& b = *s->body;
    b.activate(true);
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // The torque that gives this angular acceleration: the world inertia tensor times it.
            const btVector3 inv = b.getInvInertiaDiagLocal();
            // A zero inverse marks an axis that cannot turn; it gets zero inertia, hence no
            // torque, instead of a division by zero.
            const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                                    inv.z() > 0 ? 1 / inv.z() : 0);
            const btMatrix3x3& r = b.getWorldTransform().getBasis();
            // Read right to left: into the body's inertia axes, scaled by the inertia there, then
            // back to world axes.
            b.applyTorque(r * (inertia * (r.transpose() * t)));
            break;
        }
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
            break;
    }
}

void Rigidbody::AddExplosionForce(float explosionForce, const vec3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (!std::isfinite(explosionForce) || !std::isfinite(explosionRadius) ||
        !std::isfinite(upwardsModifier) || !math::IsFinite(explosionPosition)) {
        Log::Error("Rigidbody on " + GetEntity()->Path() +
                   ": the explosion has a non-finite value; it is ignored");
        return;
    }
    physics_detail::BodyState* s = system_ ? system_->Prepare(*this) : nullptr;
    if (!s || !s->inWorld || s->kinematic) return;
    const float distance = glm::length(GetBounds().ClosestPoint(explosionPosition) - explosionPosition);
    float falloff = 1;
    if (explosionRadius > 0) {
        if (distance > explosionRadius) return;
        // With radius 10 and distance 2.5 the falloff is 0.75, so a force of 400 pushes with 300.
        falloff = 1 - distance / explosionRadius;
    }
    // Lowering the centre tilts the push upwards without changing the distance used for the
    // falloff.
    const vec3 centre = explosionPosition - vec3(0, upwardsModifier, 0);
    const vec3 away = WorldCenterOfMass() - centre;
    const float len = glm::length(away);
    // A blast at the centre of mass has no direction, so it pushes straight up rather than
    // dividing by almost zero.
    const vec3 dir = len > 1e-6f ? away / len : vec3(0, 1, 0);
    AddForce(dir * (explosionForce * falloff), mode);
}

vec3 Rigidbody::WorldCenterOfMass() const {
    // Flushing comes first because pending changes can alter the state read below.
    if (system_) system_->Flush();
    if (state_ && state_->inWorld) return ToGlm(state_->body->getCenterOfMassPosition());
    const Transform& t = GetTransform();
    return state_ ? t.Position() + t.Rotation() * state_->com : t.Position();
}

Bounds Rigidbody::GetBounds() const {
    bool any = false;
    Bounds out;
    if (state_) {
        for (const physics_detail::ColliderState* s : state_->parts) {
            const Collider* c = s->Get();
            if (!c) continue;
            const Bounds b = c->GetBounds();
            // The first box is taken as it is; joining it with the default `Bounds` would stretch
            // the result towards that box.
            out = any ? Bounds::FromMinMax(glm::min(out.Min(), b.Min()), glm::max(out.Max(), b.Max())) : b;
            any = true;
        }
    }
    return any ? out : Bounds{WorldCenterOfMass(), vec3(0)};
}

bool Rigidbody::IsSleeping() const {
    if (system_) system_->Flush();
    // Kinematic bodies and bodies out of the world never count as sleeping.
    return state_ && state_->inWorld && !state_->kinematic && !state_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (state_ && state_->inWorld && !state_->kinematic) state_->body->activate(true);
}

bool Rigidbody::InWorld() const {
    if (system_) system_->Flush();
    return state_ && state_->inWorld;
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* system = PhysicsSystem::Of(GetEntity()->GetWorld())) system->Register(*this);
}

void Rigidbody::OnDisable() {
    if (system_) system_->Unregister(*this);
}

vec3 ToppleSpin(const vec3& centre, const vec3& awayFrom, const vec3& fallback, float speed) {
    // Written as a negation so that a NaN speed is refused too.
    if (!(speed > 0) || !std::isfinite(speed)) return vec3(0);
    auto level = [](vec3 d) { return vec3(d.x, 0, d.z); };
    vec3 way = level(centre - awayFrom);
    if (!(glm::length(way) > 1e-4f)) way = level(fallback);
    // Centre (2,1,0), awayFrom (0,1,0) and speed 3 give the way (1,0,0) and the spin (0,0,-3).
    if (!(glm::length(way) > 1e-4f) || !std::isfinite(glm::length(way))) return vec3(0);
    // The top point (up) moves along spin x up, which is `way` for spin = up x way.
    return glm::cross(vec3(0, 1, 0), glm::normalize(way)) * speed;
}

void Topple(Rigidbody& body, const Bounds& bounds, const vec3& awayFrom, const vec3& fallback, float speed) {
    const vec3 up(0, 1, 0);
    const vec3 spin = ToppleSpin(bounds.center, awayFrom, fallback, speed);
    // ToppleSpin returns an exact zero for no spin, and normalizing the cross product below would
    // then give NaN.
    if (spin == vec3(0)) return;
    const vec3 way = glm::normalize(glm::cross(spin, up));
    const vec3 e = bounds.extents;
    // The sum is how far the box reaches along `way`: extents (1,2,0.5) and way (0.6,0,0.8) give
    // 0.6 + 0.4 = 1.
    const vec3 pivot = bounds.center - up * e.y + way * (std::abs(way.x) * e.x + std::abs(way.z) * e.z);
    const vec3 v = body.Velocity();
    body.SetAngularVelocity(spin);
    // Spin (0,0,-3) with the centre at (-1,2,0) from the pivot adds (6,3,0): forward and up over
    // the edge. The horizontal velocity is kept.
    body.SetVelocity(vec3(v.x, 0, v.z) + glm::cross(spin, bounds.center - pivot));
}

}  // namespace engine
