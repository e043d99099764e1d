/*
 * Keeps the collider's mesh as a shared asset, lends it to the shape builder through Describe, and
 * asks the entity's physics system to refresh when SetMesh replaces it.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("convex", convex);
    v("sharedMesh", sharedMesh);
}

// `out.mesh` is borrowed: sharedMesh keeps the ownership. With no mesh the pointer is null and
// both counts are 0.
void MeshCollider::Describe(ShapeDesc& out) const {
    out.type = ShapeType::Mesh;
    out.convex = convex;
    out.mesh = sharedMesh.Get();
    out.meshVertices = out.mesh ? out.mesh->VertexCount() : 0;
    out.meshTriangles = out.mesh ? out.mesh->TriangleCount() : 0;
}

void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh = Asset<Mesh>(std::move(mesh));
    if (PhysicsSystem* system = PhysicsSystem::Of(GetEntity() ? GetEntity()->GetWorld() : nullptr))
        system->Refresh(*this);
}

void MeshCollider::SetMesh(std::vector<vec3> positions, std::vector<uint32_t> indices) {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = std::move(positions);
    if (!indices.empty()) mesh->subMeshes.push_back(SubMesh{std::move(indices)});
    SetMesh(std::move(mesh));
}

// The MeshFilter's mesh is taken before the base class enables the collider. It stays in
// sharedMesh, so enabling again does not consult the filter.
void MeshCollider::OnEnable() {
    if (sharedMesh.Empty())
        if (const MeshFilter* filter = GetEntity()->GetComponent<MeshFilter>();
            filter && !filter->mesh.Empty())
            sharedMesh = filter->mesh;
    Collider::OnEnable();
}

}  // namespace engine
