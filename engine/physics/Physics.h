#pragma once
// Queries on the physics world of the current World, and the global physics settings.
//
// Queries see colliders where the last physics step left them; colliders added, removed, enabled or
// disabled since are taken into account at once. Transforms moved by game code since the last step
// are seen only after SyncTransforms() (or with autoSyncTransforms set).

#include <limits>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

template <>
struct EnumNames<QueryTriggerInteraction> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"UseGlobal", "Ignore", "Collide"};
        return names;
    }
};

struct RaycastHit {
    vec3 point{0};
    vec3 normal{0};  // surface normal, facing the ray's origin
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // empty for a static collider
    Ref<Entity> entity;        // the collider's entity
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Whether queries asked with QueryTriggerInteraction::UseGlobal report triggers.
    static inline bool queriesHitTriggers = true;
    // Whether every query first pushes moved transforms to the physics world.
    static inline bool autoSyncTransforms = false;

    static LayerMask AllLayers() { return LayerMask::Everything(); }
    // Every layer but "Ignore Raycast".
    static LayerMask DefaultRaycastLayers();

    // The nearest collider hit by the ray, ignoring colliders that contain the origin. A zero or
    // non-finite direction or origin finds nothing (non-finite input is reported).
    static bool Raycast(const vec3& origin, const vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, LayerMask layerMask = DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const vec3& origin, const vec3& direction, float maxDistance = kInfinity,
                        LayerMask layerMask = DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders overlapping an oriented box (half extents) or a sphere, each once.
    static std::vector<Collider*> OverlapBox(
        const vec3& center, const vec3& halfExtents, const quat& orientation = quat(1, 0, 0, 0),
        LayerMask layerMask = AllLayers(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(
        const vec3& center, float radius, LayerMask layerMask = AllLayers(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same, filling `results` (cleared first) to spare the allocation; returns the count.
    static size_t OverlapBox(const vec3& center, const vec3& halfExtents, const quat& orientation,
                             std::vector<Collider*>& results, LayerMask layerMask = AllLayers(),
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static size_t OverlapSphere(const vec3& center, float radius, std::vector<Collider*>& results,
                                LayerMask layerMask = AllLayers(),
                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Pushes transforms moved by game code to the physics world now.
    static void SyncTransforms();

    static vec3 Gravity();
    static void SetGravity(const vec3& gravity);
};

}  // namespace engine
