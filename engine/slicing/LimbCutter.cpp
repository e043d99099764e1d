/*
 * Builds the physical pieces of a character from its limb meshes and a world plane. Cut works in
 * two stages: it first bakes the parts into rigid frames and sorts or splits them into fragments
 * marked upper or lower, then turns the fragments into entities, either one per fragment or merged
 * into one per side. Upper means the side the plane normal points to, and that flag later decides
 * the separation direction and whether a piece topples. A part that cannot be used is logged and
 * skipped, so the rest of the cut still goes ahead.
 */
#include "engine/slicing/LimbCutter.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry/PieceBake.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/LimbPart.h"

namespace engine {

namespace {

using Materials = std::vector<std::shared_ptr<Material>>;

// Pieces stand in frames by the one placement rule of cut pieces (engine/geometry/PieceBake.h).
using Frame = PieceFrame;

// One whole part or one half of a split part, baked into its frame.
struct Fragment {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    Materials materials;  // one per sub-mesh
    Frame frame;
    int layer = 0;
    bool upper = false;
};

// The renderer draws sub-meshes past the end of the list with the last material; the pieces get
// an explicit entry per sub-mesh so appending the cut face (or merging parts) keeps that look.
Materials PerSubMesh(const MeshRenderer* renderer, size_t subMeshes) {
    Materials out;
    if (renderer)
        for (const auto& m : renderer->materials) out.push_back(m.Shared());
    // With materials A and B, one sub-mesh keeps A, while four get A, B, B, B. Without a renderer
    // or materials the entries are null.
    if (out.size() > subMeshes) out.resize(subMeshes);
    while (out.size() < subMeshes) out.push_back(out.empty() ? nullptr : out.back());
    return out;
}

bool AllFinite(const std::vector<vec3>& points) {
    for (const vec3& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
}

// Signed distances of the mesh's vertices to the plane: lowest and highest.
void Extremes(const Mesh& mesh, vec3 point, vec3 normal, float& lo, float& hi) {
    // An empty mesh would leave these infinities in place, so Cut skips empty meshes before
    // calling this.
    lo = INFINITY;
    hi = -INFINITY;
    for (const vec3& v : mesh.vertices) {
        const float d = glm::dot(v - point, normal);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Appends `part` (placed by `toTarget`, a rigid motion) to `target`, sub-meshes after the existing ones.
void Append(Mesh& target, Materials& targetMaterials, const Fragment& part, const glm::mat4& toTarget) {
    // The part's mesh is shared, so missing normals are computed on a copy. The copy stays empty
    // when the normals already match the vertices, and src below then refers to the original.
    Mesh withNormals;
    if (part.mesh->normals.size() != part.mesh->vertices.size()) {
        withNormals = *part.mesh;
        withNormals.RecalculateNormals();
    }
    const Mesh& src = withNormals.vertices.empty() ? *part.mesh : withNormals;
    // Must be read before any vertex is added: with 100 vertices already in the target, the part's
    // index 3 becomes 103.
    const auto base = static_cast<uint32_t>(target.vertices.size());
    // Rotating normals by the plain upper 3x3 is right because toTarget has no scale or shear;
    // otherwise they would need the inverse transpose.
    const glm::mat3 rotation(toTarget);
    for (size_t i = 0; i < src.vertices.size(); ++i) {
        target.vertices.push_back(vec3(toTarget * glm::vec4(src.vertices[i], 1)));
        target.normals.push_back(rotation * src.normals[i]);
        // Missing coordinates are filled with zero so that uv stays as long as vertices.
        target.uv.push_back(i < src.uv.size() ? src.uv[i] : glm::vec2(0));
    }
    for (const SubMesh& sub : src.subMeshes) {
        SubMesh out;
        out.indices.reserve(sub.indices.size());
        for (uint32_t i : sub.indices) out.indices.push_back(base + i);
        target.subMeshes.push_back(std::move(out));
    }
    // The part brings one material per sub-mesh, so both lists grow by the same count and stay
    // aligned.
    targetMaterials.insert(targetMaterials.end(), part.materials.begin(), part.materials.end());
}

Entity* BuildPiece(World& world, const std::string& name, const std::shared_ptr<Mesh>& mesh,
                   const Materials& materials, const Frame& frame, int layer, const LimbCutSettings& s,
                   vec3 velocity, vec3 blastCentre) {
    Entity* e = world.CreateEntity(name);
    e->SetLayer(layer);
    e->transform.SetPositionAndRotation(frame.position, frame.rotation);
    e->AddComponent<MeshFilter>()->SetMesh(mesh);
    e->AddComponent<MeshRenderer>()->SetMaterials(materials);
    if (LimbCutter::HullUsable(mesh->vertices)) {
        auto* collider = e->AddComponent<MeshCollider>();
        collider->convex = true;
        collider->SetMesh(mesh->vertices);
    } else {
        // A sliver: a thin box over its extent stands in for a hull Bullet could not build.
        const Bounds& b = mesh->GetBounds();
        // Keeps a flat box from having zero thickness: extents of 1, 1 and 0 have a diagonal of
        // about 1.41, so the thin side becomes about 0.014. The 1e-3 minimum takes over for
        // diagonals below 0.1.
        const float floor = std::max(1e-3f, 0.01f * glm::length(b.Size()));
        auto* box = e->AddComponent<BoxCollider>();
        box->center = b.center;
        box->size = glm::max(b.Size(), vec3(floor));
    }
    auto* body = e->AddComponent<Rigidbody>();
    body->mass = s.pieceMass;
    // The velocity is set before the impulse, so the blast adds to it instead of being
    // overwritten.
    body->SetVelocity(velocity);
    if (s.explosionForce > 0)
        body->AddExplosionForce(s.explosionForce, blastCentre, 0, 0, ForceMode::Impulse);
    if (s.pieceLifetime > 0) world.Destroy(e, s.pieceLifetime);
    return e;
}

}  // namespace

bool LimbCutter::HullUsable(const std::vector<vec3>& positions) {
    // Fewer than four points cannot enclose a volume, and one NaN or infinity would spoil the
    // measurements below.
    if (positions.size() < 4 || !AllFinite(positions)) return false;
    // Spread along a line, then off that line, then off that plane, each against the size.
    auto farthest = [&](auto&& measure, vec3& at) {
        // Starts below any distance, so the first point is taken even when its measure is 0.
        float best = -1;
        for (const vec3& p : positions)
            if (const float d = measure(p); d > best) best = d, at = p;
        return best;
    };
    vec3 a(0), b(0), c(0), d(0);
    farthest([&](const vec3& p) { return glm::length(p - positions[0]); }, a);
    // The point farthest from a lies at least half the cloud's diameter away, so two passes give a
    // usable size without comparing every pair.
    const float size = farthest([&](const vec3& p) { return glm::length(p - a); }, b);
    // Written as a negated comparison so that NaN is rejected too. Passing also makes the division
    // below valid.
    if (!(size > 1e-6f)) return false;
    const vec3 axis = (b - a) / size;
    const float offLine = farthest([&](const vec3& p) { return glm::length(glm::cross(p - a, axis)); }, c);
    // Nearly collinear points stop here; the cross product below would be close to zero and could
    // not be normalised reliably.
    if (!(offLine > 0.01f * size)) return false;
    const vec3 normal = glm::normalize(glm::cross(axis, c - a));
    // The corners of a 2 x 1 x 0.01 slab give a size of about 2.24 and an off-plane distance of
    // about 0.01, under the limit of 0.022, so the slab is refused.
    return farthest([&](const vec3& p) { return std::abs(glm::dot(p - a, normal)); }, d) > 0.01f * size;
}

std::vector<Entity*> LimbCutter::Cut(Entity& character, const std::vector<LimbPart*>& parts, vec3 planePoint,
                                     vec3 planeNormal, const LimbCutSettings& s) {
    std::vector<Fragment> fragments;
    for (LimbPart* part : parts) {
        Entity& e = *part->GetEntity();
        auto* filter = e.GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->GetMesh() : nullptr;
        if (!mesh) {
            Log::Warning("LimbPart on " + e.Path() + ": no mesh to cut; the part is left out of the pieces");
            continue;
        }
        std::string problem;
        if (!mesh->Validate(&problem)) {
            Log::Error("LimbPart on " + e.Path() + ": " + problem + "; the part is left out of the pieces");
            continue;
        }
        const Frame frame = PieceFrame::Of(e.transform);
        std::shared_ptr<Mesh> baked = BakeIntoFrame(*mesh, e.transform, frame);
        if (!baked) {
            Log::Error("LimbPart on " + e.Path() +
                       ": its world scale is zero or not a number; the part is left out of "
                       "the pieces");
            continue;
        }
        if (baked->vertices.empty()) continue;
        if (!AllFinite(baked->vertices)) {
            // Finite vertices and a finite matrix can still overflow.
            Log::Error("LimbPart on " + e.Path() + ": its placement takes a vertex of mesh \"" + mesh->name +
                       "\" out of range; the part is left out of the pieces");
            continue;
        }
        const Materials materials = PerSubMesh(e.GetComponent<MeshRenderer>(), baked->subMeshes.size());
        // The point takes the full inverse of the frame, while the normal is a direction and takes
        // just the inverse rotation. The frame has no scale, so n keeps unit length and distances
        // stay in world units.
        const vec3 p = vec3(frame.Inverse() * glm::vec4(planePoint, 1));
        const vec3 n = glm::conjugate(frame.rotation) * planeNormal;
        float lo = 0, hi = 0;
        Extremes(*baked, p, n, lo, hi);
        // The tolerance grows with the part: a diagonal of 5 gives 5e-5, and anything up to 1
        // gives 1e-5.
        const float eps = 1e-5f * std::max(1.0f, glm::length(baked->GetBounds().Size()));
        std::optional<SlicedHull> hull;
        // The plane must pass the tolerance on both sides, so a part it merely grazes is not
        // sliced into a whole and an empty half.
        if (part->cuttable && lo < -eps && hi > eps) hull = MeshSlicer::Slice(*baked, p, n, s.crossSection);
        // If the slicer does not return both halves, the part falls through and is kept whole.
        if (hull && hull->lower && hull->upper) {
            const Materials withCut = hull->Materials(materials);
            fragments.push_back({e.Name() + "_lower", hull->lower, withCut, frame, e.Layer(), false});
            fragments.push_back({e.Name() + "_upper", hull->upper, withCut, frame, e.Layer(), true});
            continue;
        }
        // Wholly on one side, or kept whole on purpose: the side of its centre decides.
        const bool above = lo >= -eps, below = hi <= eps;
        // When exactly one test holds, it decides. Both hold for a part lying flat in the plane,
        // and neither for a crossed part kept whole: with lo -0.3, hi 0.5 and the centre at 0.1,
        // it goes up. A centre exactly on the plane also counts as upper.
        const bool upper = above != below ? above : glm::dot(baked->GetBounds().center - p, n) >= 0;
        fragments.push_back({e.Name(), baked, materials, frame, e.Layer(), upper});
    }

    World& world = character.GetWorld() ? *character.GetWorld() : World::Current();
    const Frame rootFrame = PieceFrame::Of(character.transform);
    // A kinematic body's velocity is not passed on; its pieces start with the separation velocity
    // alone.
    vec3 inherited(0);
    if (auto* body = character.GetComponent<Rigidbody>(); body && !body->isKinematic)
        inherited = body->Velocity();
    vec3 centre = rootFrame.position;
    if (auto* collider = character.GetComponent<Collider>(); collider && collider->InWorld())
        centre = collider->GetBounds().center;
    // Projects the centre onto the plane, which relies on the unit normal: for an upward plane at
    // height 1 and a centre at 0.9, the blast sits at height 1.
    const vec3 blastCentre = centre - glm::dot(centre - planePoint, planeNormal) * planeNormal;
    auto layerFor = [&](int own) { return s.pieceLayer >= 0 && s.pieceLayer < 32 ? s.pieceLayer : own; };
    // With an inherited velocity of (3, 0, 0), an upward normal and speed 2, upper pieces get (3,
    // 2, 0) and lower ones (3, -2, 0).
    auto velocityFor = [&](bool upper) {
        return inherited + planeNormal * (upper ? s.separationSpeed : -s.separationSpeed);
    };

    // A lower piece falls over away from the blade; one cut straight down through its middle
    // falls backwards, away from where the character faced.
    const vec3 backwards = -character.transform.Forward();
    auto topple = [&](Entity* piece, bool upper, const Mesh& mesh, const Frame& frame) {
        if (upper || !(s.toppleSpeed > 0)) return piece;
        if (auto* body = piece->GetComponent<Rigidbody>())
            Topple(*body, mesh.GetBounds().Transformed(frame.Matrix()), planePoint, backwards, s.toppleSpeed);
        return piece;
    };

    std::vector<Entity*> pieces;
    if (s.ragdollPieces) {
        // Pieces follow the order of the parts, a split part giving its lower half and then its
        // upper.
        for (const Fragment& f : fragments)
            pieces.push_back(topple(BuildPiece(world, f.name, f.mesh, f.materials, f.frame, layerFor(f.layer), s,
                                               velocityFor(f.upper), blastCentre),
                                    f.upper, *f.mesh, f.frame));
        return pieces;
    }
    // One rigid piece per side, in the character's frame: lower side first, as the mesh slicer orders hulls.
    const glm::mat4 toRoot = rootFrame.Inverse();
    for (bool upper : {false, true}) {
        auto merged = std::make_shared<Mesh>();
        merged->name = character.Name() + (upper ? "_upper" : "_lower");
        Materials materials;
        // The matrix goes from the part's frame to the world and on into the character's frame.
        // Both steps are rigid, as Append requires.
        for (const Fragment& f : fragments)
            if (f.upper == upper) Append(*merged, materials, f, toRoot * f.frame.Matrix());
        // A side that received no fragments yields no piece, so the result may hold fewer than
        // two.
        if (merged->vertices.empty()) continue;
        // Vertices were appended directly, and both the sliver box and the topple read these
        // bounds.
        merged->RecalculateBounds();
        pieces.push_back(topple(BuildPiece(world, merged->name, merged, materials, rootFrame,
                                           layerFor(character.Layer()), s, velocityFor(upper), blastCentre),
                                upper, *merged, rootFrame));
    }
    return pieces;
}

}  // namespace engine
