/*
 * Builds closed tube meshes from polylines and hangs them as pieces under one drawn-weapon root,
 * which is created beneath the builder's own entity. The steps of Init pass data on through member
 * fields: points become ring copies, the children of those copies become vertices, and the
 * triangles index the vertices by ring and place in the ring. Their order therefore matters, and
 * each Init replaces this working state while earlier pieces stay. The first builder to wake
 * registers itself in GameDate and survives scene loads, and at the end of its first frame it may
 * bring back a kept drawing.
 */
#include "game/drawing/RopeSolver.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/platform/PreferenceStore.h"
#include "game/drawing/DrawnWeaponStore.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(RopeSolver);

void RopeSolver::Fields(FieldVisitor& v) {
    v("ringTemplate", ringTemplate);
    v("meshPos", meshPos);
    v("meshMat", meshMat);
    v("parentNode", parentNode);
    v("parentNodes", parentNodes);
    v("childNodes", childNodes);
    v("verticles", verticles);
    v("uvs", uvs);
    v("triangles", triangles);
    v("childCount", childCount);
    v("meshRender", meshRender);
}

void RopeSolver::Awake() {
    // The game scene is loaded again for every level and brings a builder each time; the first
    // one carries the drawn weapon, so a later one removes itself instead of replacing it.
    RopeSolver* first = GameDate::homeMadeWeaponManager.Get();
    // A registered builder that is already due for destruction does not count, so the newcomer
    // takes its place.
    if (first && first != this && !first->PendingDestroy()) {
        GetWorld().Destroy(GetEntity());
        return;
    }
    GetWorld().DontDestroyOnLoad(GetEntity());
    GameDate::homeMadeWeaponManager = this;
}

void RopeSolver::Start() {
    // Registered at wake-up already, so a canvas that starts in the same frame finds the builder.
    // The run's first builder brings back the weapon the player drew in an earlier run.
    if (GameDate::homeMadeWeaponManager.Get() == this && !GameDate::homeMadeWeapon.Get() &&
        !GameDate::homeMadeWeaponChange && Progress().Store().HasKey(drawn_weapon::kKey))
        StartCoroutine(BringBackKeptWeapon());
}

Routine RopeSolver::BringBackKeptWeapon() {
    // After every Start of the first frame: the player and the shop's preview are dressed by then.
    co_await WaitForEndOfFrame{};
    // Checked again because a weapon may have been built or marked since Start; Rebuild would add
    // the kept pieces to that weapon's root.
    if (GameDate::homeMadeWeapon.Get() || GameDate::homeMadeWeaponChange) co_return;
    if (const auto kept = drawn_weapon::Kept(Progress().Store())) drawn_weapon::Rebuild(*kept);
}

void RopeSolver::Init(const std::vector<vec3>& linepos, std::shared_ptr<Material> ma) {
    meshPos = linepos;
    meshMat = Asset<Material>(std::move(ma));
    const Template* ring = ringTemplate.Get();
    const Entity* ringRoot = ring ? ring->Root() : nullptr;
    childCount = ringRoot ? ringRoot->ChildCount() : 0;
    if (childCount < 2) {
        // The texture coordinates divide by k - 1 and a ring of one point has no side.
        Log::Error(GetEntity()->Path() + ": RopeSolver.ringTemplate needs at least 2 children (has " +
                   std::to_string(childCount) + "); no piece built");
        return;
    }
    ClearAll();
    UpdateParentNodes();
    CreateVerticles();
    SetVerticlesUV();
    SetTriangles();
    CreatePieceObject();
}

// Ring copies stay in the world after a build, until the next Init removes them here. Finished
// pieces are not affected, since their meshes hold copies of the vertex data.
void RopeSolver::ClearAll() {
    World& world = GetWorld();
    for (const Ref<Entity>& e : parentNodes)
        if (Entity* copy = e.Get()) world.Destroy(copy);
    parentNodes.clear();
    for (const Ref<Entity>& e : childNodes)
        if (Entity* child = e.Get()) world.Destroy(child);
    childNodes.clear();
}

Entity* RopeSolver::CopyParent() {
    if (Entity* p = parentNode.Get()) return p;
    return GetEntity();
}

void RopeSolver::UpdateParentNodes() {
    World& world = GetWorld();
    const Template* ring = ringTemplate.Get();
    Entity* parent = CopyParent();
    for (size_t i = 0; i < meshPos.size(); ++i) {
        // A repeated point would leave the next ring no direction to face, so A, A, B gives two
        // rings. Only neighbours are compared, so a line may still return to an earlier point.
        if (i > 0 && meshPos[i] == meshPos[i - 1]) continue;
        Entity* copy = world.Instantiate(ring, parent);
        if (!copy) continue;
        copy->transform.SetPosition(meshPos[i]);
        parentNodes.emplace_back(copy);
    }
    const size_t n = parentNodes.size();
    if (n < 2) return;  // a single ring keeps the template's orientation
    // A stroke drawn at one depth runs in the xy plane, so its direction is never parallel to this
    // up vector.
    const vec3 up(0, 0, 1);
    // Turning is a second pass because ring 0 needs the position of ring 1, which must be placed
    // first.
    for (size_t j = 0; j < n; ++j) {
        Transform& t = parentNodes[j]->transform;
        if (j > 0) {
            t.LookAt(parentNodes[j - 1]->transform.Position(), up);
        } else {
            // Ring 0 has no predecessor, so it looks at a point one unit beyond the start, on the
            // line extended backwards. With points (0,0,0) and (2,0,0), d is (-2,0,0) and the
            // target (-1,0,0), so ring 0 faces -x just as ring 1 does.
            const vec3 p0 = t.Position();
            const vec3 d = p0 - parentNodes[1]->transform.Position();
            const float len = glm::length(d);
            if (len > 0) t.LookAt(p0 + d / len, up);
        }
    }
}

// Flattens the rings so that child c of ring r lands at index r * childCount + c, the numbering
// that the triangle steps rely on.
void RopeSolver::CreateVerticles() {
    for (const Ref<Entity>& ref : parentNodes) {
        const Entity* copy = ref.Get();
        if (!copy) continue;
        for (int c = 0; c < childCount && c < copy->ChildCount(); ++c) childNodes.emplace_back(copy->Child(c));
    }
}

void RopeSolver::SetVerticlesUV() {
    verticles.clear();
    uvs.clear();
    const int n = static_cast<int>(parentNodes.size());
    const int k = childCount;
    for (size_t i = 0; i < childNodes.size(); ++i) {
        const Entity* child = childNodes[i].Get();
        // A child that is gone still takes a slot, because leaving it out would shift the index of
        // every later vertex.
        verticles.push_back(child ? child->transform.Position() : vec3(0));
        const int ii = static_cast<int>(i);
        // Whole numbers both: the texture is sampled at its corners only, as the game always did.
        const int u = (n > 0 ? ii / n : 0) - 1;
        // With k = 4, v goes 0, 0, 0, 1 around a ring.
        const int v = k > 1 ? (ii % k) / (k - 1) : 0;
        uvs.emplace_back(static_cast<float>(u), static_cast<float>(v));
    }
    if (n < 1) {
        Log::Error("SetVerticlesUV Error");
        return;
    }
    // The two cap centres must come last, start before end, because SetButtomTop finds them by
    // counting back from the end of the list.
    verticles.push_back(parentNodes.front()->transform.Position());
    uvs.emplace_back(0.f, 0.f);
    verticles.push_back(parentNodes.back()->transform.Position());
    uvs.emplace_back(1.f, 1.f);
}

void RopeSolver::AddTriangle(int a, int b, int c) {
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
}

// Three rings of 4 need 3 * 4 + 2 = 14 vertices. On a mismatch the list stays empty and Init still
// goes on to add a piece, one without faces. A single ring gets its two caps but no sides.
void RopeSolver::SetTriangles() {
    triangles.clear();
    const int n = static_cast<int>(parentNodes.size());
    // Every ring must have all its vertices for the indices below to be in range.
    if (n < 1 || static_cast<int>(verticles.size()) != n * childCount + 2) return;
    for (int r = 0; r + 1 < n; ++r) SetOneLayerVerticles(r);
    SetButtomTop();
}

// Joins ring `index` to the next one, so `index` may be at most the ring count minus 2. With k = 4
// and index 1, b is 4; at i = 3, w wraps to 0 and the quad becomes triangles (7, 11, 8) and (7, 8,
// 4).
void RopeSolver::SetOneLayerVerticles(int index) {
    const int k = childCount;
    const int b = index * k;
    for (int i = 0; i < k; ++i) {
        const int w = i == k - 1 ? 0 : i + 1;
        AddTriangle(b + i, b + k + i, b + k + w);
        AddTriangle(b + i, b + k + w, b + w);
    }
}

void RopeSolver::SetButtomTop() {
    const int v = static_cast<int>(verticles.size());
    const int n = static_cast<int>(parentNodes.size());
    // With 3 rings of 4 the centres are vertices 12 and 13, and the end ring starts at 8.
    SetLayerTriangles(v - 2, 0);
    SetLayerTriangles2(v - 1, n - 1);
}

void RopeSolver::SetLayerTriangles(int center, int layer) {
    const int k = childCount;
    const int l = layer * k;
    for (int i = 0; i < k; ++i) {
        const int w = i == k - 1 ? 0 : i + 1;
        AddTriangle(center, l + i, l + w);
    }
}

// Same fan as SetLayerTriangles with the winding reversed, because the two caps face opposite
// ways. The start fan begins (12, 0, 1) and the end fan (13, 9, 8); using one order for both would
// turn one cap inside out.
void RopeSolver::SetLayerTriangles2(int center, int layer) {
    const int k = childCount;
    const int l = layer * k;
    for (int i = 0; i < k; ++i) {
        const int w = i == k - 1 ? 0 : i + 1;
        AddTriangle(center, l + w, l + i);
    }
}

void RopeSolver::CreatePieceObject() {
    World& world = GetWorld();
    Entity* root = GameDate::homeMadeWeapon.Get();
    // The first piece creates the root and later strokes join it. Being a child of the builder, it
    // outlives scene loads along with it.
    if (!root) {
        root = world.CreateEntity("homeMadeWeapon");
        root->SetParent(GetEntity(), true);
        root->transform.SetLocalPosition(vec3(0));
        root->transform.SetLocalScale(vec3(1));
        GameDate::homeMadeWeapon = root;
    }
    Entity* piece = world.CreateEntity("piece");
    piece->SetParent(root, true);
    piece->SetLayer(kPieceLayer);
    MeshRenderer* renderer = piece->AddComponent<MeshRenderer>();
    meshRender = renderer;

    // Each piece needs a new mesh: the previous one is still shared with the piece built before,
    // and refilling it would change that piece.
    mesh = std::make_shared<Mesh>();
    mesh->name = "homeMadeWeapon piece";
    mesh->vertices = verticles;
    mesh->uv = uvs;
    SubMesh sub;
    sub.indices.reserve(triangles.size());
    for (int t : triangles) sub.indices.push_back(static_cast<std::uint32_t>(t));
    mesh->subMeshes.push_back(std::move(sub));
    // Normals are derived from the triangles, so the indices have to be in place by now.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    piece->AddComponent<MeshFilter>()->SetMesh(mesh);
    if (std::shared_ptr<Material> m = meshMat.Shared()) renderer->SetMaterials({m});
}

}  // namespace game
