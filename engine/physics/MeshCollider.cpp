#include "engine/physics/MeshCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(MeshCollider);

namespace {
MeshCollider::MeshSource& Source() {
    static MeshCollider::MeshSource source;
    return source;
}
}  // namespace

void MeshCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v("convex", convex);
    v("sharedMesh", sharedMesh);
}

void MeshCollider::Describe(ShapeDesc& out) const {
    out.type = ShapeType::Mesh;
    out.convex = convex;
    out.mesh = sharedMesh.Get();
}

void MeshCollider::SetMesh(std::vector<vec3> positions, std::vector<uint32_t> indices) {
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->positions = std::move(positions);
    mesh->indices = std::move(indices);
    sharedMesh = Asset<CollisionMesh>(std::move(mesh));
    if (PhysicsSystem* system = PhysicsSystem::Of(GetEntity() ? GetEntity()->GetWorld() : nullptr))
        system->Refresh(*this);
}

void MeshCollider::SetMeshSource(MeshSource source) { Source() = std::move(source); }

void MeshCollider::OnEnable() {
    if (sharedMesh.Empty() && Source())
        if (std::shared_ptr<CollisionMesh> mesh = Source()(*GetEntity())) sharedMesh = Asset<CollisionMesh>(mesh);
    Collider::OnEnable();
}

}  // namespace engine
