/*
 * Checks volumes, normals, bounds and validation against values that can be worked out by hand.
 * The volume and normal tests start from the cube primitive, so they also depend on its size,
 * winding and stored normals. The last test builds one valid mesh and breaks copies of it, so the
 * mesh has to pass validation before the faults mean anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/geometry/Mesh.h"
#include "engine/geometry/Primitives.h"

namespace engine {
namespace {

TEST(Mesh, VolumeOfUnitCubeFollowsScaleWhicheverWayItIsWound) {
    struct Case {
        glm::vec3 scale;
        double volume;
    };
    // The scale {-1, 1, 1} mirrors the cube, which turns its winding inside out, yet the volume
    // must stay 1. {1, 3, 0.5} gives 1 * 3 * 0.5 = 1.5.
    const Case cases[] = {{{1, 1, 1}, 1.0}, {{2, 1, 1}, 2.0}, {{1, 3, 0.5f}, 1.5}, {{-1, 1, 1}, 1.0}};
    auto cube = MakePrimitive("cube");
    Mesh inverted = *cube;
    // Swapping two corners of a triangle reverses its winding without touching the vertices, so
    // only the sign of the volume sum changes.
    for (std::size_t t = 0; t < inverted.subMeshes[0].indices.size(); t += 3)
        std::swap(inverted.subMeshes[0].indices[t + 1], inverted.subMeshes[0].indices[t + 2]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_NEAR(cube->Volume(c.scale), c.volume, 1e-12);
        EXPECT_NEAR(inverted.Volume(c.scale), c.volume, 1e-12);
    }
    EXPECT_NEAR(cube->SignedVolume(), 1.0, 1e-12);
    EXPECT_NEAR(inverted.SignedVolume(), -1.0, 1e-12);
    // The divergence sum does not depend on where the origin is.
    Mesh moved = *cube;
    for (glm::vec3& v : moved.vertices) v += glm::vec3(10, -4, 7);
    EXPECT_NEAR(moved.SignedVolume(), 1.0, 1e-9);
}

TEST(Mesh, RecalculateNormalsWeightsFacesByAreaAndKeepsHardEdges) {
    auto cube = MakePrimitive("cube");
    std::vector<glm::vec3> expected = cube->normals;
    // Emptied first, so that a match can only come from the recalculation.
    cube->normals.clear();
    cube->RecalculateNormals();
    ASSERT_EQ(cube->normals.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(glm::length(cube->normals[i] - expected[i]), 0.0f, 1e-6f);

    // A shared corner between a large face (+Y) and a small one (+X): the larger one pulls harder.
    Mesh corner;
    // The triangle 0, 1, 2 has area 8 and faces +Y; 0, 4, 3 has area 0.5 and faces +X. Weighted by
    // area, the corner normal is about (0.06, 0.998, 0). Equal weights would give 0.707 for y and
    // fail the 0.9 check.
    corner.vertices = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0, -1, 0}, {0, 0, 1}, {9, 9, 9}};
    corner.subMeshes = {{{0, 1, 2, 0, 4, 3}}};
    corner.RecalculateNormals();
    glm::vec3 n = corner.normals[0];
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
    EXPECT_GT(n.y, 0.9f);
    EXPECT_GT(n.x, 0.0f);
    EXPECT_EQ(corner.normals[5], glm::vec3(0, 1, 0));  // on no face
}

TEST(Mesh, BoundsCountsAndValidation) {
    Mesh mesh;
    mesh.name = "rock";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mesh.vertices = {{-1, 2, 3}, {4, -5, 6}, {0, 0, 0}};
    mesh.subMeshes = {{{0, 1, 2}}, {{2, 1, 0, 0, 1, 2}}};
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds().Min(), glm::vec3(-1, -5, 0));
    EXPECT_EQ(mesh.GetBounds().Max(), glm::vec3(4, 2, 6));
    // The point is clamped on each axis: x 10 to 4, z -3 to 0, while y 0 already lies between -5
    // and 2.
    EXPECT_EQ(mesh.GetBounds().ClosestPoint({10, 0, -3}), glm::vec3(4, 0, 0));
    EXPECT_EQ(mesh.TriangleCount(), 3u);
    std::string error;
    EXPECT_TRUE(mesh.Validate(&error)) << error;

    struct Fault {
        const char* what;
        void (*apply)(Mesh&);
        const char* message;
    };
    // Each fault goes into a fresh copy, so one cannot hide another. Index 3 is the first value
    // out of range for three vertices.
    const Fault faults[] = {
        {"normals", [](Mesh& m) { m.normals.resize(2); }, "2 normals for 3 vertices"},
        {"uv", [](Mesh& m) { m.uv.resize(4); }, "4 texture coordinates"},
        {"index", [](Mesh& m) { m.subMeshes[1].indices[4] = 3; }, "sub-mesh 1 index 4 is 3"},
        {"count", [](Mesh& m) { m.subMeshes[0].indices.push_back(1); }, "not a multiple of 3"},
        {"nan", [](Mesh& m) { m.vertices[1].y = std::numeric_limits<float>::infinity(); },
         "vertex 1 is not a finite"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        Mesh broken = mesh;
        f.apply(broken);
        error.clear();
        EXPECT_FALSE(broken.Validate(&error));
        EXPECT_NE(error.find(f.message), std::string::npos) << error;
        EXPECT_NE(error.find("'rock'"), std::string::npos) << error;
    }
    // Bounds skip vertices that are not numbers.
    mesh.vertices.push_back({nan, 100, 100});
    // The new vertex is dropped whole: its y and z of 100 are valid numbers but must not raise the
    // maximum.
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds().Max(), glm::vec3(4, 2, 6));
}

}  // namespace
}  // namespace engine
