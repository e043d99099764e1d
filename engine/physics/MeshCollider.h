#pragma once
// A collider shaped by a mesh (all sub-meshes together). Convex: the convex hull of the vertices
// (at least four distinct points spanning a volume), usable on rigid bodies. Non-convex: the
// triangles themselves, only for static colliders (on a body the hull is used instead, with an
// error line). Enabled without a mesh, it takes its entity's MeshFilter mesh, as a cut piece does.

#include <memory>
#include <vector>

#include "engine/geometry/GeometryAssets.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
    STILLCUT_COMPONENT(MeshCollider)
public:
    bool convex = false;
    Asset<Mesh> sharedMesh;  // shared with copies; replace it (or its size changes) to reshape

    void Fields(FieldVisitor& v) override;
    void Describe(ShapeDesc& out) const override;

    void SetMesh(std::shared_ptr<Mesh> mesh);
    // Vertex positions in the entity's local space and, for a non-convex collider, three indices
    // per triangle.
    void SetMesh(std::vector<vec3> positions, std::vector<uint32_t> indices = {});
    const Mesh* GetMesh() const { return sharedMesh.Get(); }

    void OnEnable() override;
};

}  // namespace engine
