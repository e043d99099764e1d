/*
 * Cuts meshes with planes and checks the geometry of both pieces. CheckClosedCut does most of the
 * work: it slices a closed mesh and tests sides, winding, cut faces and volumes, and it hands back
 * the hull for checks that belong to one case. The tests feed it chosen shapes, random planes and
 * damaged copies. Others cover planes that miss, open surfaces that get no cut face, material
 * slots and the step from world space to mesh space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <random>

#include "engine/core/Log.h"
#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry/Primitives.h"
#include "tests/engine/geometry/GeometryChecks.h"

namespace engine {
namespace {

using testing::FaceNormal;
using testing::IsClosed;

// A prism over an L-shaped outline (x, y in [0, 2], z in [0, 1]), volume 3. Cut at y = 1 or at
// x = 1 it has a face lying in the cutting plane.
std::shared_ptr<Mesh> MakeLPrism() {
    // The outline runs counter-clockwise seen from +Z, and the winding of the end faces and sides
    // below depends on that.
    const glm::vec2 outline[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "l-prism";
    mesh->subMeshes.resize(1);
    auto& idx = mesh->subMeshes[0].indices;
    auto add = [&](glm::vec3 p) {
        mesh->vertices.push_back(p);
        return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
    };
    for (float z : {0.0f, 1.0f}) {
        std::uint32_t v[6];
        for (int i = 0; i < 6; ++i) v[i] = add({outline[i], z});
        for (int i = 1; i < 5; ++i) {  // the fan from (0, 0) stays inside the L
            // The face at z = 1 keeps the outline's order and points to +Z. The face at z = 0
            // swaps two corners to point to -Z.
            if (z > 0)
                idx.insert(idx.end(), {v[0], v[i], v[i + 1]});
            else
                idx.insert(idx.end(), {v[0], v[i + 1], v[i]});
        }
    }
    for (int i = 0; i < 6; ++i) {
        glm::vec2 a = outline[i], b = outline[(i + 1) % 6];
        // Each side gets four vertices of its own, so the recalculated normals stay flat and do
        // not blend across the prism's edges.
        std::uint32_t a0 = add({a, 0}), b0 = add({b, 0}), b1 = add({b, 1}), a1 = add({a, 1});
        idx.insert(idx.end(), {a0, b0, b1, a0, b1, a1});
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// Turns a mesh inside out by swapping two corners of each triangle, which makes its signed volume
// negative. Vertices and their normals stay as they were.
Mesh Inverted(const Mesh& mesh) {
    Mesh out = mesh;
    for (SubMesh& s : out.subMeshes)
        for (std::size_t t = 0; t < s.indices.size(); t += 3) std::swap(s.indices[t + 1], s.indices[t + 2]);
    return out;
}

// Everything a cut of a closed mesh must give. Returns the hull for further checks.
std::optional<SlicedHull> CheckClosedCut(const Mesh& source, glm::vec3 point, glm::vec3 normal) {
    std::optional<SlicedHull> hull = MeshSlicer::Slice(source, point, normal);
    if (!hull) {
        ADD_FAILURE() << "no hull";
        return hull;
    }
    // Cases pass normals of any length, and the distances below need a unit normal.
    const glm::vec3 n = glm::normalize(normal);
    // The diagonal of the bounds makes the distance tolerances relative to the size of the mesh.
    const double scale = glm::length(source.GetBounds().Size());
    // An inside-out source must give inside-out pieces, so the checks on volume and on the facing
    // of the cut multiply by this sign.
    const double sign = source.SignedVolume() < 0 ? -1.0 : 1.0;
    struct Side {
        const char* name;
        const Mesh& mesh;
        double direction;  // +1 upper
    };
    for (const Side& side : {Side{"upper", *hull->upper, 1.0}, Side{"lower", *hull->lower, -1.0}}) {
        SCOPED_TRACE(side.name);
        const Mesh& m = side.mesh;
        std::string error;
        EXPECT_TRUE(m.Validate(&error)) << error;
        EXPECT_EQ(m.normals.size(), m.vertices.size());
        EXPECT_EQ(m.uv.size(), m.vertices.size());
        EXPECT_TRUE(IsClosed(m, &error)) << error;
        // The cut face is an extra sub-mesh at the end, so the source's sub-meshes keep their
        // indices.
        EXPECT_EQ(m.subMeshes.size(), source.subMeshes.size() + 1);
        EXPECT_GT(m.SignedVolume() * sign, 0.0);
        // Starts at 0 and only falls, so it ends as the greatest distance by which a vertex strays
        // over the plane. The direction of -1 turns the lower side's distances positive.
        double worstSide = 0.0;
        for (const glm::vec3& v : m.vertices)
            worstSide = std::min(worstSide, side.direction * glm::dot(v - point, n));
        EXPECT_GE(worstSide, -1e-5 * scale) << "vertex on the wrong side";
        // The cut face lies in the plane, faces out of its piece (unless the source is inside
        // out), carries the plane normal and uv inside the unit square.
        const SubMesh& cap = m.subMeshes.back();
        EXPECT_GT(cap.indices.size(), 0u);
        glm::dvec3 facing(0.0);
        // Sums the area-weighted normals of the cut's triangles. The upper piece lies on the side
        // of n, so its cut must face along -n: the dot product is negative and the factor of -1
        // makes it positive.
        for (std::size_t t = 0; t < cap.indices.size(); t += 3) facing += FaceNormal(m, cap, t);
        EXPECT_GT(glm::dot(facing, glm::dvec3(n)) * -side.direction * sign, 0.0);
        double offPlane = 0.0, normalError = 0.0, uvOutside = 0.0;
        for (std::uint32_t i : cap.indices) {
            offPlane = std::max(offPlane, std::abs(static_cast<double>(glm::dot(m.vertices[i] - point, n))));
            // The stored normal should be -n on the upper piece and +n on the lower one, so adding
            // n times the direction leaves zero. The sign of the source is not applied here, so
            // this holds for an inside-out mesh too.
            normalError = std::max(
                normalError,
                static_cast<double>(glm::length(m.normals[i] + n * static_cast<float>(side.direction))));
            glm::vec2 t = m.uv[i];
            // Measures how far a coordinate lies below 0 or above 1: a uv of (1.2, 0.5) gives 0.2.
            uvOutside = std::max({uvOutside, -static_cast<double>(std::min(t.x, t.y)),
                                  static_cast<double>(std::max(t.x, t.y)) - 1.0});
        }
        EXPECT_LE(offPlane, 1e-5 * scale);
        EXPECT_LE(normalError, 1e-6);
        EXPECT_LE(uvOutside, 1e-6);
    }
    const double total = source.Volume();
    EXPECT_NEAR(hull->upper->Volume() + hull->lower->Volume(), total, 1e-4 * total);
    EXPECT_EQ(hull->openChains, 0);
    return hull;
}

TEST(MeshSlicer, ClosedMeshesGiveClosedHullsWhoseVolumesAddUp) {
    auto cube = MakePrimitive("cube");
    auto torus = MakeTorus(1.0f, 0.3f, 48, 24);
    auto lPrism = MakeLPrism();
    const Mesh invertedCube = Inverted(*cube);
    auto sphere = MakePrimitive("sphere"), cylinder = MakePrimitive("cylinder"),
         capsule = MakePrimitive("capsule");
    struct Case {
        const char* name;
        const Mesh& mesh;
        glm::vec3 point, normal;
        int loops;           // per cut face
        double lowerVolume;  // < 0: not checked
    };
    // Lower is the side the normal points away from. The cube spans -0.5 to 0.5, so a cut at y =
    // 0.25 leaves 0.75 below. The riser case has its normal along -X, so its lower piece is the
    // part with x > 1, of volume 1. A level cut of the torus is a ring with two outlines, and a
    // cut across the middle gives two separate discs. The plane x = 1 lies past the hole's radius
    // of 0.7, so it gives one.
    const Case cases[] = {
        {"cube through the middle", *cube, {0, 0, 0}, {0, 1, 0}, 1, 0.5},
        {"cube off centre", *cube, {0, 0.25f, 0}, {0, 1, 0}, 1, 0.75},
        {"cube tilted", *cube, {0.1f, 0, 0}, {1, 2, 3}, 1, -1},
        {"cube through four edges", *cube, {0, 0, 0}, {1, 0, -1}, 1, 0.5},
        {"cube near a corner", *cube, {0.45f, 0.45f, 0.45f}, {1, 1, 1}, 1, -1},
        {"inside-out cube", invertedCube, {0, 0, 0}, {0, 1, 0.2f}, 1, -1},
        {"torus through its hole (vertices in the plane)", *torus, {0, 0, 0}, {0, 1, 0}, 2, -1},
        {"torus through its hole, tilted", *torus, {0, 0.05f, 0}, {0.2f, 1, 0.1f}, 2, -1},
        {"torus across both sides", *torus, {0, 0, 0}, {1, 0, 0}, 2, -1},
        {"torus across, off the axis", *torus, {0.3f, 0, 0}, {1, 0, 0.05f}, 2, -1},
        {"torus across one side only", *torus, {1.0f, 0, 0}, {1, 0, 0}, 1, -1},
        {"sphere", *sphere, {0.1f, -0.2f, 0}, {0.3f, 1, -0.4f}, 1, -1},
        {"cylinder lengthwise", *cylinder, {0, 0, 0}, {1, 0, 0}, 1, -1},
        {"capsule through a cap", *capsule, {0, 0.8f, 0}, {0.2f, 1, 0}, 1, -1},
        {"step face in the plane", *lPrism, {0, 1, 0}, {0, 1, 0}, 1, 2.0},
        {"riser face in the plane", *lPrism, {1, 0, 0}, {-1, 0, 0}, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SlicedHull> hull = CheckClosedCut(c.mesh, c.point, c.normal);
        // CheckClosedCut has already recorded this failure.
        if (!hull) continue;
        EXPECT_EQ(hull->lowerCapLoops, c.loops);
        EXPECT_EQ(hull->upperCapLoops, c.loops);
        if (c.lowerVolume >= 0) {
            EXPECT_NEAR(hull->lower->Volume(), c.lowerVolume, 1e-6);
        }
    }
}

TEST(MeshSlicer, RandomPlanesThroughClosedMeshes) {
    const std::shared_ptr<Mesh> meshes[] = {MakeTorus(1.0f, 0.4f, 40, 20), MakePrimitive("capsule"),
                                            MakePrimitive("cube"), MakeLPrism()};
    // A fixed seed gives the same sequence of planes on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const auto& mesh : meshes) {
        const Bounds b = mesh->GetBounds();
        for (int round = 0; round < 25; ++round) {
            SCOPED_TRACE(mesh->name + " round " + std::to_string(round));
            // The point stays within 0.8 of the half size from the centre of the bounds. For the
            // torus and the L-prism that can still be outside the solid, so a miss is possible.
            glm::vec3 point = b.center + 0.8f * b.extents * glm::vec3(unit(rng), unit(rng), unit(rng));
            glm::vec3 normal(unit(rng), unit(rng), unit(rng));
            // A very short vector gives a poorly defined direction, so the round is skipped.
            if (glm::length(normal) < 0.1f) continue;
            // Finds the lowest and highest signed distance of the vertices from the plane.
            // Vertices more than 1e-3 away on both sides mean that a full cut is expected, and
            // otherwise no hull at all.
            float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
            for (const glm::vec3& v : mesh->vertices) {
                float d = glm::dot(v - point, glm::normalize(normal));
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
            if (lo < -1e-3f && hi > 1e-3f)
                CheckClosedCut(*mesh, point, normal);
            else
                EXPECT_FALSE(MeshSlicer::Slice(*mesh, point, normal).has_value());
        }
    }
}

TEST(MeshSlicer, PlaneThatDoesNotCrossGivesNothing) {
    auto cube = MakePrimitive("cube");
    LogCapture cap;
    struct Case {
        const char* name;
        glm::vec3 point, normal;
    };
    // The cube ends at 0.5, so the last four planes touch a face, an edge or a corner without
    // parting the volume. Contact alone must not give a hull, whichever way the normal points.
    const Case cases[] = {
        {"above", {0, 2, 0}, {0, 1, 0}},
        {"below, tilted", {0, -3, 0}, {0.3f, 1, 0}},
        {"on the top face", {0, 0.5f, 0}, {0, 1, 0}},
        {"on the top face, facing down", {0, 0.5f, 0}, {0, -1, 0}},
        {"touching an edge", {0.5f, 0.5f, 0}, {1, 1, 0}},
        {"touching a corner", {0.5f, 0.5f, 0.5f}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(MeshSlicer::Slice(*cube, c.point, c.normal).has_value());
    }
    // A plane that misses is an ordinary result, so nothing may be logged.
    EXPECT_TRUE(cap.lines.empty());
}

TEST(MeshSlicer, SubMeshesAndMaterialsCarryOver) {
    // Two material slots: the +X, -X and +Y faces in the first, the rest in the second.
    auto cube = MakePrimitive("cube");
    std::vector<std::uint32_t> all = cube->subMeshes[0].indices;
    // 18 indices are six triangles, two for each of three faces.
    cube->subMeshes = {{{all.begin(), all.begin() + 18}}, {{all.begin() + 18, all.end()}}};
    auto wood = Material::Create("wood", {0.6f, 0.4f, 0.2f, 1});
    auto cut = Material::Create("cut", {1, 0, 0, 1});
    std::optional<SlicedHull> hull = MeshSlicer::Slice(*cube, {0, 0.1f, 0}, {0, 1, 0}, cut);
    ASSERT_TRUE(hull);
    for (const Mesh* m : {hull->upper.get(), hull->lower.get()}) {
        ASSERT_EQ(m->subMeshes.size(), 3u);
        for (int k = 0; k < 2; ++k)
            for (std::size_t t = 0; t < m->subMeshes[k].indices.size(); t += 3) {
                glm::dvec3 f = glm::normalize(FaceNormal(*m, m->subMeshes[k], t));
                // Tells the original slot from the direction of the face alone. It works after the
                // cut because splitting a flat face does not turn it.
                bool firstSlot = std::abs(f.x) > 0.99 || f.y > 0.99;
                EXPECT_EQ(firstSlot, k == 0) << "face (" << f.x << ", " << f.y << ", " << f.z << ")";
            }
    }
    // Each split side face leaves three triangles on either piece; the +Y face goes up whole.
    EXPECT_EQ(hull->lower->subMeshes[0].TriangleCount(), 2u * 3u);
    // The two X sides give 3 triangles each, and the whole +Y face adds its 2.
    EXPECT_EQ(hull->upper->subMeshes[0].TriangleCount(), 2u * 3u + 2u);
    EXPECT_EQ(hull->crossSectionMaterial, cut);
    // One material is passed for two slots. The gap is filled with null so that the cut material
    // lands at index 2, the sub-mesh of the cut face.
    std::vector<std::shared_ptr<Material>> materials = hull->Materials({wood});
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0], wood);
    EXPECT_EQ(materials[1], nullptr);
    EXPECT_EQ(materials[2], cut);
}

// A surface with a border cannot be closed by a cut face. The slicer must still divide it, report
// the open lines through openChains, leave the last sub-mesh empty and log nothing. As there is no
// volume to compare, the areas of the pieces must add up to the source's area.
TEST(MeshSlicer, OpenSurfacesAreCutWithoutCap) {
    auto openBox = MakePrimitive("cube");
    openBox->name = "open box";
    openBox->subMeshes[0].indices.resize(openBox->subMeshes[0].indices.size() - 6);  // no -Z face
    struct Case {
        std::shared_ptr<Mesh> mesh;
        glm::vec3 point, normal;
        int openChains;
    };
    const Case cases[] = {
        {MakePrimitive("plane"), {0.3f, 0, 0}, {1, 0, 0.2f}, 2},
        {MakePrimitive("quad"), {0, 0, 0}, {1, 1, 0}, 2},
        {openBox, {0, 0, 0}, {0, 1, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh->name);
        LogCapture cap;
        std::optional<SlicedHull> hull = MeshSlicer::Slice(*c.mesh, c.point, c.normal);
        ASSERT_TRUE(hull);
        EXPECT_EQ(hull->openChains, c.openChains);
        // The sub-mesh for the cut is still present, only empty, so slot numbers stay the same as
        // for a closed mesh.
        EXPECT_EQ(hull->lower->subMeshes.back().indices.size(), 0u);
        EXPECT_EQ(hull->upper->subMeshes.back().indices.size(), 0u);
        double area = testing::SurfaceArea(*c.mesh, c.mesh->subMeshes[0]);
        double pieces = testing::SurfaceArea(*hull->lower, hull->lower->subMeshes[0]) +
                        testing::SurfaceArea(*hull->upper, hull->upper->subMeshes[0]);
        EXPECT_NEAR(pieces, area, 1e-5 * area);
        EXPECT_TRUE(cap.lines.empty());
    }
}

// Damages copies of a cube in various ways and cuts each one. A hull must still come out with
// pieces that pass Validate, even where the damage is reported as an error. The cases marked
// closed go through the full CheckClosedCut as well.
TEST(MeshSlicer, DegenerateInputNeverCrashes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto cube = MakePrimitive("cube");
    struct Case {
        const char* name;
        std::function<void(Mesh&)> damage;
        bool closed;        // hulls still closed and volumes still add up
        const char* error;  // expected in the log, or nullptr for a silent cut
    };
    const Case cases[] = {
        {"every vertex duplicated",
         [](Mesh& m) {
             std::size_t n = m.vertices.size();
             for (std::size_t i = 0; i < n; ++i) {
                 m.vertices.push_back(m.vertices[i]);
                 m.normals.push_back(m.normals[i]);
                 m.uv.push_back(m.uv[i]);
             }
             auto& idx = m.subMeshes[0].indices;
             // Moves every second index to the copied vertices: with 24 vertices, a 5 at an even
             // position becomes 29. Triangles that meet at a corner may now use different indices
             // for it, so the cut outline can be joined up only by position.
             for (std::size_t k = 0; k < idx.size(); k += 2) idx[k] += static_cast<std::uint32_t>(n);
         },
         true, nullptr},
        {"zero-area triangles",
         [](Mesh& m) {
             auto& idx = m.subMeshes[0].indices;
             // Two triangles that repeat an index: (0, 0, 1) is a line and (2, 2, 2) a point.
             idx.insert(idx.end(), {0, 0, 1, 2, 2, 2});
             std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
             for (float t : {0.0f, 0.3f, 1.0f}) {  // three collinear points across the plane
                 // The heights are -0.5, -0.2 and 0.5. At x = -0.5 the plane passes y = 0.15, so
                 // this flat triangle is split even though it has no area.
                 m.vertices.push_back({-0.5f, -0.5f + t, -0.5f});
                 m.normals.push_back({0, 0, -1});
                 m.uv.push_back({0, 0});
             }
             idx.insert(idx.end(), {base, base + 1, base + 2});
         },
         false, nullptr},
        {"index past the vertices", [](Mesh& m) { m.subMeshes[0].indices[4] = 1000; }, false,
         "index past its 24 vertices"},
        {"vertex not a number", [&](Mesh& m) { m.vertices[3].x = nan; }, false, "not a finite number"},
        {"ragged index list", [](Mesh& m) { m.subMeshes[0].indices.push_back(2); }, true,
         "not a multiple of 3"},
        {"normals missing for some vertices", [](Mesh& m) { m.normals.resize(5); }, true, "5 normals for 24"},
        {"no texture coordinates", [](Mesh& m) { m.uv.clear(); }, true, nullptr},
        {"empty sub-mesh", [](Mesh& m) { m.subMeshes.insert(m.subMeshes.begin(), SubMesh{}); }, true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a copy of its own, so the shared cube stays whole for the next one.
        Mesh mesh = *cube;
        mesh.name = "crate";
        c.damage(mesh);
        LogCapture cap;
        std::optional<SlicedHull> hull = c.closed ? CheckClosedCut(mesh, {0, 0.1f, 0}, {0.1f, 1, 0})
                                                  : MeshSlicer::Slice(mesh, {0, 0.1f, 0}, {0.1f, 1, 0});
        ASSERT_TRUE(hull);
        if (c.error) {
            EXPECT_TRUE(cap.ContainsError(c.error));
            EXPECT_TRUE(cap.ContainsError("'crate'"));
        } else {
            EXPECT_EQ(cap.Count(LogLevel::Error), 0);
        }
        std::string error;
        EXPECT_TRUE(hull->upper->Validate(&error)) << error;
        EXPECT_TRUE(hull->lower->Validate(&error)) << error;
    }

    // Inputs that must give no hull. Unlike in the table above, a null error here means only that
    // the log is not checked.
    struct Nothing {
        const char* name;
        Mesh mesh;
        glm::vec3 normal;
        const char* error;
    };
    Mesh flat = *MakePrimitive("quad");
    Mesh empty;
    Mesh allNan = *cube;
    // With no vertex left to measure, neither side of the plane has anything in it.
    for (glm::vec3& v : allNan.vertices) v = glm::vec3(nan);
    const Nothing nothing[] = {
        {"empty mesh", empty, {0, 1, 0}, nullptr},
        {"flat mesh in the plane", flat, {0, 0, 1}, nullptr},
        {"zero normal", *cube, {0, 0, 0}, "no usable point or normal"},
        {"normal not a number", *cube, {nan, 1, 0}, "no usable point or normal"},
        {"no finite vertex", allNan, {0, 1, 0}, nullptr},
    };
    for (const Nothing& c : nothing) {
        SCOPED_TRACE(c.name);
        LogCapture cap;
        EXPECT_FALSE(MeshSlicer::Slice(c.mesh, {0, 0, 0}, c.normal).has_value());
        if (c.error) {
            EXPECT_TRUE(cap.ContainsError(c.error));
        }
    }
}

TEST(MeshSlicer, WorldPlaneMapsIntoMeshSpace) {
    // Move, turn and uneven scale together. Under an uneven scale a normal does not transform like
    // a direction, so a conversion that treated it as one would fail the distance checks below.
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(3, -1, 2)) *
                                glm::rotate(glm::mat4(1.0f), 0.7f, glm::normalize(glm::vec3(1, 2, 0.5f))) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(2, 0.5f, 1.5f));
    const glm::vec3 worldPoint(3.2f, -0.8f, 2.1f), worldNormal = glm::normalize(glm::vec3(0.3f, 1, -0.2f));
    glm::vec3 point = worldPoint, normal = worldNormal;
    // Rewrites point and normal in place, which is why the world values are kept in separate
    // constants.
    MeshSlicer::WorldPlaneToLocal(placement, point, normal);
    EXPECT_NEAR(glm::length(normal), 1.0f, 1e-6f);
    // Local points on the local plane land on the world plane, and the sides agree.
    glm::vec3 a = glm::normalize(glm::cross(normal, glm::vec3(1, 0, 0))), b = glm::cross(normal, a);
    for (glm::vec3 local : {point, point + a, point + 2.0f * b - a, point + normal * 0.5f}) {
        glm::vec3 world(placement * glm::vec4(local, 1.0f));
        // A flag for which check applies, not a distance: the scale changes lengths, so off the
        // plane only the side can be compared.
        float expected = glm::dot(local - point, normal) > 0.1f ? 1.0f : 0.0f;
        float distance = glm::dot(world - worldPoint, worldNormal);
        if (expected > 0)
            EXPECT_GT(distance, 0.0f);
        else
            EXPECT_NEAR(distance, 0.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace engine
