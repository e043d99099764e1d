#pragma once
// The geometry a MeshCollider is built from: plain vertex positions in the entity's local space and,
// for a non-convex collider, a triangle list. Shared between copies of a collider and never changed
// once handed over: give the collider a new one to change its shape.
//
// It is an asset kind of its own so a collider can keep it as a field (copies share it, the world
// dump shows it as made at run time); a mesh asset of the geometry layer can later be converted to
// one by MeshCollider::SetMeshSource.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace engine {

struct CollisionMesh {
    std::vector<vec3> positions;
    std::vector<uint32_t> indices;  // three per triangle; unused by convex colliders
};

template <>
struct AssetTraits<CollisionMesh> {
    static constexpr const char* kKind = "CollisionMesh";
};

}  // namespace engine
