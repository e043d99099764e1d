/*
 * Turns collider descriptions into Bullet shapes and answers bounds, volume, containment and
 * overlap questions about them. BuildShape validates a description, builds it at unit scale and
 * hands it to ApplyScale, which records the scale that ScaledVolume later reads; capsules are
 * built at their final scale instead. A BuiltShape therefore carries the shape, its unscaled
 * offset, its unit volume and the scale in force, and these must stay in step. DescBounds works
 * from the description alone, without a Bullet shape, while Overlaps uses direct tests for simple
 * pairs and GJK for the rest.
 */
#include "engine/physics/ColliderShape.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

#include "engine/geometry/Mesh.h"
#include "engine/physics/HullShape.h"

namespace engine::physics_detail {

namespace {

// Bullet rounds convex shapes by a margin; a small one keeps resting objects close to their
// surfaces while leaving GJK the slack it needs.
constexpr float kHullMargin = 0.01f;
// Upper limit only: FitBoxMargin lowers it for thin boxes.
constexpr float kBoxMargin = 0.04f;
// Floor for half extents and radii, so a size of zero still gives a shape with some thickness.
constexpr float kMinExtent = 1e-4f;
// Contact tests walk every hull point: a half of a finely tessellated mesh has a couple of hundred,
// and the game's cut pieces are the bulk of the pairs tested. Above this many points the collision
// hull keeps only the points that lead in Bullet's fixed set of directions, plus the extremes along
// each axis, so its bounds (and the inertia taken from them) stay those of the full hull; volume,
// centre of mass and mass stay the full hull's too.
constexpr int kMaxHullPoints = 48;

// The points of the full hull (already centred) that the collision shape keeps.
std::vector<btVector3> ReducedHullPoints(const std::vector<btVector3>& full) {
    if (static_cast<int>(full.size()) <= kMaxHullPoints) return full;
    btConvexHullShape exact;
    // Passing false puts off the bounds update for each point; the single recalcLocalAabb below
    // does it once for all of them.
    for (const btVector3& p : full) exact.addPoint(p, false);
    exact.recalcLocalAabb();
    exact.setMargin(0);
    btShapeHull reduced(&exact);
    // If the reduction fails or leaves fewer than four points, which cannot enclose a volume, the
    // full hull is used.
    if (!reduced.buildHull(0) || reduced.numVertices() < 4) return full;
    std::vector<btVector3> kept(reduced.getVertexPointer(), reduced.getVertexPointer() + reduced.numVertices());
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            // The fixed directions can miss the farthest point along an axis, so the support
            // points along -X, +X, -Y, +Y, -Z and +Z are added by hand. Many of them repeat points
            // already kept.
            btVector3 dir(0, 0, 0);
            dir[axis] = sign;
            kept.push_back(exact.localGetSupportingVertexWithoutMargin(dir));
        }
    }
    // std::unique only drops neighbours, so equal points must first be brought together by a full
    // ordering on x, then y, then z.
    std::sort(kept.begin(), kept.end(), [](const btVector3& a, const btVector3& b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() != b.y() ? a.y() < b.y() : a.z() < b.z();
    });
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept.size() >= 4 ? kept : full;
}

// The two components across the axis: for axis 1 (Y) these are s[2] and s[0]. The larger wins
// because a capsule's cross-section has to stay round.
float CapsuleRadialScale(const vec3& s, int axis) {
    return std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
}

void FitBoxMargin(btBoxShape& box) {
    // Bullet keeps the margin inside the box; it must stay below the smallest half extent.
    const btVector3 half = box.getHalfExtentsWithMargin();
    // With a smallest half extent of 0.5 the margin is 0.04; with 0.05 it is 0.025. The outer size
    // does not change, since Bullet shrinks the inner box to match. Must run again after each
    // change of scale.
    const float smallest = std::min({half.x(), half.y(), half.z()});
    box.setMargin(std::min(kBoxMargin, smallest * 0.5f));
}

// Expects a scale already passed through SafeScale, as the scale along the axis is used with its
// sign. Radius 0.5 and height 2 at scale 1 give a cylinder of 2 - 2 * 0.5 = 1 between the caps. A
// height below the diameter clamps the cylinder to 0 and leaves a sphere.
std::unique_ptr<btCollisionShape> MakeCapsule(float radius, float height, int axis, const vec3& scale) {
    const float r = std::max(kMinExtent, std::abs(radius) * CapsuleRadialScale(scale, axis));
    const float cylinder = std::max(0.0f, std::abs(height) * scale[axis] - 2 * r);
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

bool BuildHull(const std::vector<vec3>& points, BuiltShape& out, std::string& error) {
    // Works on a sorted copy so that repeated vertices, common along seams and hard edges, neither
    // count towards the minimum of four nor reach the hull computer.
    std::vector<vec3> distinct = points;
    std::sort(distinct.begin(), distinct.end(), [](const vec3& a, const vec3& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() < 4) {
        error = "a convex mesh needs at least four distinct points (it has " +
                std::to_string(distinct.size()) + ")";
        return false;
    }
    btConvexHullComputer hull;
    // Reads the vectors as raw floats, one vec3 apart; the two zeros ask for no shrinking of the
    // hull.
    hull.compute(&distinct[0].x, sizeof(vec3), static_cast<int>(distinct.size()), 0, 0);
    if (hull.vertices.size() < 4 || hull.faces.size() < 4) {
        error = "the mesh points are flat: a convex mesh needs a volume";
        return false;
    }
    // Volume and centroid from tetrahedra between a point inside the hull and each face's fan.
    btVector3 inner(0, 0, 0);
    // The mean of the corners lies inside a convex hull, so the tetrahedra built from it all have
    // the same sign and their volumes add up without cancelling. Staying near the points also
    // keeps rounding small for meshes far from their origin.
    for (int i = 0; i < hull.vertices.size(); ++i) inner += hull.vertices[i];
    inner /= btScalar(hull.vertices.size());
    double volume = 0;
    btVector3 weighted(0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        btVector3 b = hull.vertices[e->getSourceVertex()];
        // Faces may have more than three corners. A face a, b, c, d is walked as the triangles (a,
        // b, c) and (a, c, d), with b moving on to the last corner used.
        for (e = e->getNextEdgeOfFace(); e != first; e = e->getNextEdgeOfFace()) {
            const btVector3& c = hull.vertices[e->getSourceVertex()];
            const double v = (a - inner).dot((b - inner).cross(c - inner)) / 6.0;
            volume += v;
            // A tetrahedron's centroid is the mean of its four corners, weighted here by its
            // signed volume; the division by 4 is folded into the weight.
            weighted += (inner + a + b + c) * btScalar(v / 4.0);
            b = c;
        }
    }
    btVector3 mn = hull.vertices[0], mx = hull.vertices[0];
    for (int i = 1; i < hull.vertices.size(); ++i) {
        mn.setMin(hull.vertices[i]);
        mx.setMax(hull.vertices[i]);
    }
    const double extent = (mx - mn).length();
    // The limit grows with the cube of the bounding diagonal, so flatness is judged alike for tiny
    // and huge meshes. A unit cube has volume 1 against a limit of about 5.2e-7. Written as a
    // negated comparison so that a NaN volume is refused as well.
    if (!(std::abs(volume) > 1e-7 * extent * extent * extent)) {
        error = "the mesh points are flat: a convex mesh needs a volume";
        return false;
    }
    // Both sums carry the sign of the face winding, so it cancels here; only the stored volume
    // needs abs.
    const btVector3 centroid = weighted / btScalar(volume);
    std::vector<btVector3> centred;
    centred.reserve(hull.vertices.size());
    // Bullet takes a shape's origin as its centre of mass, so the points are moved there and
    // out.offset remembers the shift in unscaled mesh space.
    for (int i = 0; i < hull.vertices.size(); ++i) centred.push_back(hull.vertices[i] - centroid);
    auto shape = std::make_unique<HullShape>(ReducedHullPoints(centred));
    shape->setMargin(kHullMargin);
    out.shape = std::move(shape);
    out.offset = ToGlm(centroid);
    out.unitVolume = static_cast<float>(std::abs(volume));
    return true;
}

// Joins the indices of all submeshes into one list and checks it completely before writing to
// `out`, so a refused mesh leaves `out` without partial buffers.
bool BuildTriangles(const Mesh& mesh, BuiltShape& out, std::string& error) {
    std::vector<uint32_t> idx;
    for (const SubMesh& sub : mesh.subMeshes) idx.insert(idx.end(), sub.indices.begin(), sub.indices.end());
    if (idx.size() < 3 || idx.size() % 3 != 0) {
        error = "a non-convex mesh needs a triangle list (three indices per triangle, " +
                std::to_string(idx.size()) + " given)";
        return false;
    }
    bool anyArea = false;
    for (size_t i = 0; i < idx.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k)
            if (idx[i + k] >= mesh.vertices.size()) {
                error = "triangle index " + std::to_string(idx[i + k]) + " is beyond the " +
                        std::to_string(mesh.vertices.size()) + " vertices";
                return false;
            }
        const vec3& a = mesh.vertices[idx[i]];
        const vec3 n = glm::cross(mesh.vertices[idx[i + 1]] - a, mesh.vertices[idx[i + 2]] - a);
        // The cross product is twice the triangle's area long, so this compares a squared length.
        // One triangle with an area is enough; degenerate ones beside it are kept.
        if (glm::dot(n, n) > 1e-20f) anyArea = true;
    }
    if (!anyArea) {
        error = "no triangle of the mesh has an area";
        return false;
    }
    out.vertices.reserve(mesh.vertices.size() * 3);
    for (const vec3& p : mesh.vertices) out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z});
    out.indices.assign(idx.begin(), idx.end());
    // Bullet keeps pointers into these arrays rather than copying them. The vertices, indices and
    // interface must live as long as the shape, and neither array may be resized afterwards.
    out.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(idx.size() / 3), out.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.vertices.size()), out.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshInterface.get(), true);
    out.concave = true;
    return true;
}

}  // namespace

// Drops the sign and raises small components to kMinScale, so mirrored or flattened entities do
// not give Bullet a negative or zero scale.
vec3 SafeScale(const vec3& scale) {
    vec3 s = glm::abs(scale);
    for (int i = 0; i < 3; ++i) s[i] = std::max(s[i], kMinScale);
    return s;
}

btTransform ToBt(const vec3& position, const quat& rotation) {
    // btQuaternion takes w last, whereas glm's component constructor takes it first by default.
    return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBt(position));
}

bool BuildShape(const ShapeDesc& desc, bool allowConcave, const vec3& scale, BuiltShape& out,
                std::string& error) {
    // Clears the previous result first, so a failed build does not leave an old shape behind.
    out = BuiltShape{};
    out.type = desc.type;
    if (!math::IsFinite(desc.center) || !math::IsFinite(desc.size) || !math::IsFinite(desc.radius) ||
        !math::IsFinite(desc.height)) {
        error = "its centre or size is not a finite number";
        return false;
    }
    const vec3 s = SafeScale(scale);
    switch (desc.type) {
        case ShapeType::Box: {
            // A negative size counts as its absolute value. Size (1, 1, 1) gives half extents of
            // 0.5 and a unit volume of 8 * 0.125 = 1.
            const vec3 half = glm::max(glm::abs(desc.size) * 0.5f, vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            FitBoxMargin(*box);
            out.shape = std::move(box);
            out.offset = desc.center;
            out.unitVolume = 8 * half.x * half.y * half.z;
            break;
        }
        case ShapeType::Sphere: {
            const float r = std::max(kMinExtent, std::abs(desc.radius));
            out.shape = std::make_unique<btSphereShape>(r);
            out.offset = desc.center;
            out.unitVolume = 4.0f / 3.0f * math::kPi * r * r * r;
            break;
        }
        case ShapeType::Capsule: {
            if (desc.axis < 0 || desc.axis > 2) {
                error = "its direction " + std::to_string(desc.axis) + " is not an axis (0, 1 or 2)";
                return false;
            }
            out.shape = MakeCapsule(desc.radius, desc.height, desc.axis, s);
            out.offset = desc.center;
            // Returns before ApplyScale because the scale is already in the radius and length.
            // unitVolume is not filled in, as ScaledVolume measures a capsule from the shape
            // itself.
            out.builtScale = s;
            return true;
        }
        case ShapeType::Mesh: {
            // Returns false without touching `error`, which sets this case apart from invalid
            // data.
            if (!desc.mesh || desc.mesh->vertices.empty()) return false;  // waits for a mesh
            for (const vec3& p : desc.mesh->vertices)
                if (!math::IsFinite(p)) {
                    error = "a mesh vertex is not a finite number";
                    return false;
                }
            // Where concave shapes are not allowed, a mesh marked non-convex is built as its
            // convex hull.
            const bool ok = (!desc.convex && allowConcave) ? BuildTriangles(*desc.mesh, out, error)
                                                           : BuildHull(desc.mesh->vertices, out, error);
            if (!ok) return false;
            break;
        }
    }
    ApplyScale(out, s);
    return true;
}

// Returns false when the shape cannot take the new scale and has to be rebuilt. That happens only
// for capsules, whose caps would not stay round under uneven scaling. Signs are dropped before the
// comparison, so mirroring a capsule needs no rebuild.
bool ApplyScale(BuiltShape& built, const vec3& scale) {
    const vec3 s = SafeScale(scale);
    switch (built.type) {
        case ShapeType::Capsule:
            return s == built.builtScale;
        case ShapeType::Sphere: {
            // A sphere stays a sphere by following the largest component: scale (1, 3, 2) triples
            // its radius.
            const float m = std::max({s.x, s.y, s.z});
            built.shape->setLocalScaling(btVector3(m, m, m));
            break;
        }
        case ShapeType::Box:
            built.shape->setLocalScaling(ToBt(s));
            // Scaling changes the half extents, and a margin fitted to the old ones could exceed a
            // box that has become thin.
            FitBoxMargin(static_cast<btBoxShape&>(*built.shape));
            break;
        case ShapeType::Mesh:
            built.shape->setLocalScaling(ToBt(s));
            break;
    }
    built.builtScale = s;
    return true;
}

float ScaledVolume(const BuiltShape& built) {
    const vec3& s = built.builtScale;
    switch (built.type) {
        case ShapeType::Box:
        case ShapeType::Mesh:
            // A triangle surface encloses no defined volume and counts as 0. Boxes and hulls grow
            // by the product of the three scales.
            return built.concave ? 0.0f : built.unitVolume * s.x * s.y * s.z;
        case ShapeType::Sphere: {
            const float m = std::max({s.x, s.y, s.z});
            return built.unitVolume * m * m * m;
        }
        case ShapeType::Capsule: {
            const auto& c = static_cast<const btCapsuleShape&>(*built.shape);
            const float r = c.getRadius();
            // Cylinder plus the two caps as one sphere. Radius 0.5 with a half height of 0.5 gives
            // about 0.785 + 0.524 = 1.309.
            return math::kPi * r * r * (2 * c.getHalfHeight()) + 4.0f / 3.0f * math::kPi * r * r * r;
        }
    }
    return 0;
}

Bounds DescBounds(const ShapeDesc& desc, const vec3& position, const quat& rotation, const vec3& scale) {
    // Extents use the absolute scale, while centres below use the signed one, so mirroring moves
    // an off-centre shape to the other side.
    const vec3 s = glm::abs(scale);
    const glm::mat3 r = glm::mat3_cast(rotation);
    // Multiplying half extents by the absolute rotation matrix gives the reach of the rotated box
    // along each world axis. A box with half extents of 1 turned 45 degrees about Y reaches 0.707
    // + 0.707 = 1.414 along X.
    const glm::mat3 absR(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    auto box = [&](const vec3& localCenter, const vec3& half) {
        return Bounds{position + rotation * (scale * localCenter), absR * (s * half)};
    };
    switch (desc.type) {
        case ShapeType::Box:
            return box(desc.center, glm::abs(desc.size) * 0.5f);
        case ShapeType::Sphere: {
            const float rad = std::abs(desc.radius) * std::max({s.x, s.y, s.z});
            return Bounds{position + rotation * (scale * desc.center), vec3(rad)};
        }
        case ShapeType::Capsule: {
            const int axis = std::clamp(desc.axis, 0, 2);
            const float rad = std::abs(desc.radius) * CapsuleRadialScale(s, axis);
            vec3 dir(0);
            dir[axis] = 1;
            // Half the length of the segment between the cap centres: height 2 and radius 0.5 give
            // 2 * 0.5 - 0.5 = 0.5. Upright, the reach is then 0.5 + 0.5 = 1 along Y and 0.5
            // sideways.
            const float half = std::max(0.0f, std::abs(desc.height) * s[axis] * 0.5f - rad);
            const vec3 a = glm::abs(rotation * dir) * half;
            return Bounds{position + rotation * (scale * desc.center), a + vec3(rad)};
        }
        case ShapeType::Mesh: {
            if (!desc.mesh || desc.mesh->vertices.empty()) return Bounds{position, vec3(0)};
            // Only the local box of the vertices is rotated, not each vertex, so the result can be
            // larger than the tightest box around a turned mesh.
            vec3 mn = desc.mesh->vertices[0], mx = mn;
            for (const vec3& p : desc.mesh->vertices) {
                mn = glm::min(mn, p);
                mx = glm::max(mx, p);
            }
            return box((mn + mx) * 0.5f, (mx - mn) * 0.5f);
        }
    }
    return Bounds{position, vec3(0)};
}

bool ContainsPoint(const btCollisionShape& shape, const btTransform& pose, const btVector3& point) {
    // Triangle meshes have no inside here, and the cast below is valid only for convex shapes.
    if (!shape.isConvex()) return false;
    btGjkEpaSolver2::sResults results;
    return btGjkEpaSolver2::SignedDistance(point, 0, static_cast<const btConvexShape*>(&shape), pose,
                                           results) < 0;
}

namespace {

// Separating-axis test of two oriented boxes.
bool BoxBox(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    // Two boxes are apart exactly when a gap shows along one of 15 axes: three face normals of
    // each box and the nine cross products of their edges. The first gap found ends the test.
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    btVector3 axA[3] = {ra.getColumn(0), ra.getColumn(1), ra.getColumn(2)};
    btVector3 axB[3] = {rb.getColumn(0), rb.getColumn(1), rb.getColumn(2)};
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    float c[3][3], absC[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            c[i][j] = axA[i].dot(axB[j]);
            // For nearly parallel edges the cross product shrinks towards zero and rounding could
            // look like a gap; the small addition tips such cases towards overlap.
            absC[i][j] = std::abs(c[i][j]) + 1e-6f;
        }
    float da[3];
    for (int i = 0; i < 3; ++i) {
        da[i] = d.dot(axA[i]);
        // Half the width of B seen along A's axis. For two unit cubes, one turned 45 degrees about
        // Z, it is about 0.707 along X, so centres up to 1.207 apart show no gap there.
        const float rB = hb[0] * absC[i][0] + hb[1] * absC[i][1] + hb[2] * absC[i][2];
        if (std::abs(da[i]) > ha[i] + rB) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float rA = ha[0] * absC[0][j] + ha[1] * absC[1][j] + ha[2] * absC[2][j];
        if (std::abs(d.dot(axB[j])) > rA + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The axis is A's edge i crossed with B's edge j. It is perpendicular to both, so
            // those two edges add nothing and only the other two of each box count. It is not
            // normalised, which is harmless because both sides of the comparison scale alike.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float rA = ha[i1] * absC[i2][j] + ha[i2] * absC[i1][j];
            const float rB = hb[j1] * absC[i][j2] + hb[j2] * absC[i][j1];
            const float t = std::abs(da[i2] * c[i1][j] - da[i1] * c[i2][j]);
            if (t > rA + rB) return false;
        }
    return true;
}

bool SphereBox(const btVector3& centre, float radius, const btTransform& tb, const btVector3& hb) {
    // In the box's own frame the nearest point is found by clamping each coordinate. With half
    // extents of 0.5, a centre at (1, 0, 0) clamps to (0.5, 0, 0), so a radius of 0.5 just
    // touches. A centre inside clamps to itself, giving distance 0.
    const btVector3 local = tb.invXform(centre);
    btVector3 closest = local;
    closest.setMax(-hb);
    closest.setMin(hb);
    return (local - closest).length2() <= radius * radius;
}

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const float len2 = ab.length2();
    // Clamping holds the result between the ends. A segment of no length, as in a capsule without
    // a cylinder, gives `a` instead of dividing by zero.
    const float t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

bool Gjk(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    // A false return from Distance() means it found no separation, as when the cores already
    // intersect, and is taken as an overlap.
    btGjkEpaSolver2::sResults results;
    // Distance() measures between the shapes without their margins: add them back.
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), results)) return true;
    return results.distance <= a.getMargin() + b.getMargin();
}

// Receives triangles from Bullet's mesh walk, which cannot be stopped early, so triangles after
// the first hit are skipped. `query` must be set before the walk.
struct TriangleOverlap : btTriangleCallback {
    const QueryShape* query;
    btTransform queryInMesh;
    bool hit = false;
    void processTriangle(btVector3* tri, int, int) override {
        if (hit) return;
        btTriangleShape t(tri[0], tri[1], tri[2]);
        // Leaves the triangle without thickness, so only the query shape's margin widens the test.
        t.setMargin(0);
        hit = Gjk(*query->bullet, queryInMesh, t, btTransform::getIdentity());
    }
};

}  // namespace

// Touching counts as overlap in every branch. The specific types must be tested before the general
// convex case, which would also accept them.
bool Overlaps(const QueryShape& q, const btCollisionShape& shape, const btTransform& pose) {
    const int type = shape.getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return q.sphere ? SphereBox(q.pose.getOrigin(), q.radius, pose, half)
                        : BoxBox(q.pose, q.halfExtents, pose, half);
    }
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        const float r = static_cast<const btSphereShape&>(shape).getRadius();
        if (q.sphere) return (q.pose.getOrigin() - pose.getOrigin()).length() <= q.radius + r;
        // The same test with the roles exchanged: the query is now the box.
        return SphereBox(pose.getOrigin(), r, q.pose, q.halfExtents);
    }
    if (type == CAPSULE_SHAPE_PROXYTYPE && q.sphere) {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        // Half the segment between the cap centres, in world space. Box queries against capsules
        // skip this branch and go to GJK.
        const btVector3 axis = pose.getBasis().getColumn(c.getUpAxis()) * c.getHalfHeight();
        const btVector3 p =
            ClosestOnSegment(q.pose.getOrigin(), pose.getOrigin() - axis, pose.getOrigin() + axis);
        return (p - q.pose.getOrigin()).length() <= q.radius + c.getRadius();
    }
    if (shape.isConvex()) return Gjk(*q.bullet, q.pose, static_cast<const btConvexShape&>(shape), pose);
    if (shape.isConcave()) {
        TriangleOverlap cb;
        cb.query = &q;
        // The query is moved into the mesh's space once, so the triangles can be tested as they
        // are stored.
        cb.queryInMesh = pose.inverse() * q.pose;
        btVector3 mn, mx;
        // The query's bounds in that space limit the walk to triangles near it.
        q.bullet->getAabb(cb.queryInMesh, mn, mx);
        static_cast<const btConcaveShape&>(shape).processAllTriangles(&cb, mn, mx);
        return cb.hit;
    }
    // Reached by shapes that are neither convex nor concave in Bullet's terms, such as compounds.
    return false;
}

}  // namespace engine::physics_detail
