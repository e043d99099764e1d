#pragma once
// A collider shaped by a mesh. Convex: the convex hull of the vertex positions (at least four
// distinct points spanning a volume), usable on rigid bodies. Non-convex: the triangles themselves,
// only for static colliders (on a body the hull is used instead, with an error line).

#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMesh.h"

namespace engine {

class MeshCollider : public Collider {
    STILLCUT_COMPONENT(MeshCollider)
public:
    bool convex = false;
    Asset<CollisionMesh> sharedMesh;

    void Fields(FieldVisitor& v) override;
    void Describe(ShapeDesc& out) const override;

    // Replaces the shape; positions are in the entity's local space.
    void SetMesh(std::vector<vec3> positions, std::vector<uint32_t> indices = {});
    const CollisionMesh* Mesh() const { return sharedMesh.Get(); }

    // Where a collider that is enabled without a mesh takes one from: the geometry layer installs a
    // source that reads the entity's mesh filter. Returns nullptr when the entity has no mesh.
    using MeshSource = std::function<std::shared_ptr<CollisionMesh>(const Entity&)>;
    static void SetMeshSource(MeshSource source);

    void OnEnable() override;
};

}  // namespace engine
