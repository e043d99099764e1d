/*
 * Checks the arguments of the static queries and hands them to the current PhysicsSystem, which
 * does the search. The overlap queries build a temporary Bullet shape on the stack and describe it
 * in a QueryShape. Overloads that return a vector or leave out the hit forward to the ones with an
 * output argument. Without a current system, queries find nothing and the setters have no effect.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

namespace {

// Collide and Ignore override the global setting; only UseGlobal reads queriesHitTriggers.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

}  // namespace

LayerMask Physics::DefaultRaycastLayers() {
    return {ProjectSettings::Get().DefaultRaycastLayers()};
}

bool Physics::Raycast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
    // Reset before the checks, so a rejected call leaves no earlier hit behind.
    hit = RaycastHit{};
    // Only NaN is refused as a length, because infinity is the default maxDistance.
    if (!math::IsFinite(origin) || !math::IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Error(
            "Physics::Raycast: the origin, direction or length is not a finite number; nothing is hit");
        return false;
    }
    PhysicsSystem* system = PhysicsSystem::Current();
    return system &&
           system->Raycast(origin, direction, maxDistance, layerMask.value, HitTriggers(triggers), &hit);
}

bool Physics::Raycast(const vec3& origin, const vec3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

size_t Physics::OverlapBox(const vec3& center, const vec3& halfExtents, const quat& orientation,
                           std::vector<Collider*>& results, LayerMask layerMask,
                           QueryTriggerInteraction triggers) {
    results.clear();
    // The orientation is normalized below, which a zero quaternion cannot be. Its squared length
    // must exceed 1e-12, that is, a length above 1e-6.
    const bool finiteRotation = std::isfinite(orientation.x) && std::isfinite(orientation.y) &&
                                std::isfinite(orientation.z) && std::isfinite(orientation.w) &&
                                glm::dot(orientation, orientation) > 1e-12f;
    if (!math::IsFinite(center) || !math::IsFinite(halfExtents) || !finiteRotation) {
        Log::Error(
            "Physics::OverlapBox: the centre, size or orientation is not a finite number; nothing is found");
        return 0;
    }
    PhysicsSystem* system = PhysicsSystem::Current();
    if (!system) return 0;
    // Negative extents are mirrored and tiny ones raised: (-2, 0, 1) becomes (2, 0.0001, 1).
    const vec3 half = glm::max(glm::abs(halfExtents), vec3(1e-4f));
    btBoxShape box(physics_detail::ToBt(half));
    // Bullet's box keeps its margin inside the half extents, so the margin must stay smaller than
    // the thinnest one. A smallest half extent of 0.5 gives 0.04, one of 0.02 gives 0.01.
    box.setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    physics_detail::QueryShape q;
    q.pose = physics_detail::ToBt(center, glm::normalize(orientation));
    q.halfExtents = physics_detail::ToBt(half);
    // Points at the local box, so `q` is usable only until this function returns.
    q.bullet = &box;
    return system->Overlap(q, layerMask.value, HitTriggers(triggers), results);
}

std::vector<Collider*> Physics::OverlapBox(const vec3& center, const vec3& halfExtents,
                                           const quat& orientation, LayerMask layerMask,
                                           QueryTriggerInteraction triggers) {
    std::vector<Collider*> results;
    OverlapBox(center, halfExtents, orientation, results, layerMask, triggers);
    return results;
}

size_t Physics::OverlapSphere(const vec3& center, float radius, std::vector<Collider*>& results,
                              LayerMask layerMask, QueryTriggerInteraction triggers) {
    results.clear();
    if (!math::IsFinite(center) || !std::isfinite(radius)) {
        Log::Error("Physics::OverlapSphere: the centre or radius is not a finite number; nothing is found");
        return 0;
    }
    PhysicsSystem* system = PhysicsSystem::Current();
    if (!system) return 0;
    // The same treatment as box extents: -2 becomes 2, and 0 becomes 0.0001.
    const float r = std::max(std::abs(radius), 1e-4f);
    btSphereShape sphere(r);
    physics_detail::QueryShape q;
    q.sphere = true;
    q.pose = btTransform(btQuaternion::getIdentity(), physics_detail::ToBt(center));
    q.radius = r;
    q.bullet = &sphere;
    return system->Overlap(q, layerMask.value, HitTriggers(triggers), results);
}

std::vector<Collider*> Physics::OverlapSphere(const vec3& center, float radius, LayerMask layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> results;
    OverlapSphere(center, radius, results, layerMask, triggers);
    return results;
}

void Physics::SyncTransforms() {
    if (PhysicsSystem* system = PhysicsSystem::Current()) system->SyncTransforms();
}

// Falls back to 9.81 downward along y when no system is current. A SetGravity call made in that
// state is not remembered.
vec3 Physics::Gravity() {
    PhysicsSystem* system = PhysicsSystem::Current();
    return system ? system->Gravity() : vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const vec3& gravity) {
    if (PhysicsSystem* system = PhysicsSystem::Current()) system->SetGravity(gravity);
}

}  // namespace engine
