#pragma once
// Internal to the physics layer: turns a collider's description into a Bullet shape, and answers the
// geometric questions the system asks of it (volume, bounds, overlap with a query shape).
//
// Shapes are built at unit scale around `offset` (the box/sphere/capsule centre, or the centroid of a
// convex hull), so the centre of mass of a one-collider body lies at the shape's origin; the
// entity's scale is applied with Bullet's local scaling, except for capsules, whose rounded ends do
// not scale along the axis and are therefore rebuilt.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/geometry/Bounds.h"
#include "engine/physics/ShapeDesc.h"

namespace engine::physics_detail {

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    // Storage behind a triangle mesh shape.
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> vertices;
    std::vector<int> indices;

    ShapeType type = ShapeType::Box;
    bool concave = false;
    vec3 offset{0};        // shape origin in the entity's unscaled local space
    float unitVolume = 0;  // volume at scale 1 (boxes, spheres, hulls)
    vec3 builtScale{1};    // scale baked in (capsules) or applied by local scaling
};

// Scale components below this are raised to it: a zero scale would make Bullet divide by zero.
inline constexpr float kMinScale = 1e-4f;
vec3 SafeScale(const vec3& scale);

// False (with `error` telling what is wrong) on bad data; false with no error for a mesh collider
// that has no mesh yet. A non-convex mesh becomes a triangle mesh
// only when `allowConcave`, its hull otherwise.
bool BuildShape(const ShapeDesc& desc, bool allowConcave, const vec3& scale, BuiltShape& out,
                std::string& error);
// Applies a new entity scale; false when the shape must be rebuilt instead.
bool ApplyScale(BuiltShape& built, const vec3& scale);
// Volume at the applied scale; 0 for triangle meshes.
float ScaledVolume(const BuiltShape& built);

// World box of a described shape on an entity placed at position/rotation/scale.
Bounds DescBounds(const ShapeDesc& desc, const vec3& position, const quat& rotation, const vec3& scale);

// Whether a convex shape at `pose` contains `point`.
bool ContainsPoint(const btCollisionShape& shape, const btTransform& pose, const btVector3& point);

// A query volume: an oriented box or a sphere.
struct QueryShape {
    bool sphere = false;
    btTransform pose;
    btVector3 halfExtents{0, 0, 0};
    float radius = 0;
    const btConvexShape* bullet = nullptr;  // the same shape as a Bullet object, for the general test
};
bool Overlaps(const QueryShape& query, const btCollisionShape& shape, const btTransform& pose);

btTransform ToBt(const vec3& position, const quat& rotation);
inline btVector3 ToBt(const vec3& v) {
    return {v.x, v.y, v.z};
}
inline vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

}  // namespace engine::physics_detail
