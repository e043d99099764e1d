/*
 * Cuts an entity's mesh by a world-space plane and turns the pieces into entities. Slice takes the
 * plane into the mesh's local space and hands it to MeshSlicer; its result then goes, with the
 * same source, to the two hull calls, which share MakeHull. Those read the source's transform and
 * materials afresh, so a change made in between shows in the pieces.
 */
#include "engine/geometry/EntitySlicer.h"

#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/PieceBake.h"

namespace engine {

namespace {
Entity* MakeHull(const std::shared_ptr<Mesh>& piece, const SlicedHull& hull, Entity& source, const char* suffix) {
    if (!piece) return nullptr;
    // The hull is in the source's local space: the piece stands where the source stands in the
    // world, its parents' moves and scales included, by the one placement rule of cut pieces.
    const PieceFrame frame = PieceFrame::Of(source.transform);
    std::shared_ptr<Mesh> baked = BakeIntoFrame(*piece, source.transform, frame);
    // Baking comes before the entity is created, so a failure here leaves nothing behind in the
    // world.
    if (!baked) return nullptr;
    World& world = source.GetWorld() ? *source.GetWorld() : World::Current();
    Entity* e = world.CreateEntity(source.Name() + suffix);
    e->transform.SetPositionAndRotation(frame.position, frame.rotation);
    e->AddComponent<MeshFilter>()->SetMesh(baked);
    std::vector<std::shared_ptr<Material>> sourceMaterials;
    if (auto* r = source.GetComponent<MeshRenderer>())
        for (const auto& m : r->materials) sourceMaterials.push_back(m.Shared());
    // The cut face's material goes last, after null padding: one material for three source
    // sub-meshes gives [m, null, null, cut].
    e->AddComponent<MeshRenderer>()->SetMaterials(hull.Materials(sourceMaterials));
    return e;
}
}  // namespace

std::optional<SlicedHull> EntitySlicer::Slice(Entity& source, vec3 planePoint, vec3 planeNormal,
                                              std::shared_ptr<Material> crossSectionMaterial) {
    auto* filter = source.GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    if (!mesh) return std::nullopt;
    // Rewrites both arguments in place; they are copies, so the caller's plane stays in world
    // space.
    MeshSlicer::WorldPlaneToLocal(source.transform.LocalToWorld(), planePoint, planeNormal);
    return MeshSlicer::Slice(*mesh, planePoint, planeNormal, std::move(crossSectionMaterial));
}

Entity* EntitySlicer::CreateLowerHull(const SlicedHull& hull, Entity& source) {
    return MakeHull(hull.lower, hull, source, "_lower");
}

Entity* EntitySlicer::CreateUpperHull(const SlicedHull& hull, Entity& source) {
    return MakeHull(hull.upper, hull, source, "_upper");
}

}  // namespace engine
