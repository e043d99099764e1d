/*
 * Builds the named primitives and the torus and sphere builders, then checks their size, winding,
 * closedness and volume. Volume is compared with the ideal solid under a relative tolerance,
 * because flat facets only approximate a curved surface. The winding check comes before the volume
 * check, and volume is tested only on closed shapes, where it has a meaning.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/geometry/Primitives.h"
#include "tests/engine/geometry/GeometryChecks.h"

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Primitives, ShapesBySizeWindingAndVolume) {
    struct Case {
        const char* name;
        glm::vec3 size;
        bool closed;
        double volume;     // of the ideal shape
        double tolerance;  // relative, for the faceted approximation
    };
    // The sizes are full extents, so the round shapes have radius 0.5. The capsule's height of 2
    // includes its caps: a cylinder of height 1 (pi / 4) plus one whole sphere (pi / 6), about
    // 1.309.
    const Case cases[] = {
        {"cube", {1, 1, 1}, true, 1.0, 1e-12},
        {"sphere", {1, 1, 1}, true, kPi / 6.0, 0.05},
        {"cylinder", {1, 2, 1}, true, kPi * 0.25 * 2.0, 0.02},
        {"capsule", {1, 2, 1}, true, kPi * 0.25 + kPi / 6.0, 0.05},
        {"plane", {10, 0, 10}, false, 0.0, 0.0},
        {"Quad", {1, 1, 0}, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = MakePrimitive(c.name);
        ASSERT_NE(mesh, nullptr);
        std::string error;
        ASSERT_TRUE(mesh->Validate(&error)) << error;
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
        EXPECT_GT(mesh->TriangleCount(), 0u);
        EXPECT_NEAR(glm::length(mesh->GetBounds().Size() - c.size), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(mesh->GetBounds().center), 0.0f, 1e-5f);
        // Every triangle faces the way its vertex normals say, and normals are unit length.
        for (const SubMesh& s : mesh->subMeshes)
            for (std::size_t t = 0; t < s.indices.size(); t += 3) {
                glm::dvec3 face = testing::FaceNormal(*mesh, s, t);
                ASSERT_GT(glm::length(face), 0.0);
                for (int k = 0; k < 3; ++k) {
                    glm::dvec3 n(mesh->normals[s.indices[t + k]]);
                    ASSERT_NEAR(glm::length(n), 1.0, 1e-5);
                    // Smooth normals lean away from the flat face, so only the same side is
                    // required, not the same direction.
                    ASSERT_GT(glm::dot(face, n), 0.0) << "triangle " << t / 3;
                }
            }
        EXPECT_EQ(testing::IsClosed(*mesh, &error), c.closed) << error;
        if (c.closed) {
            EXPECT_GT(mesh->SignedVolume(), 0.0);
            EXPECT_NEAR(mesh->SignedVolume(), c.volume, c.volume * c.tolerance);
        }
    }
    EXPECT_EQ(MakePrimitive("plane")->normals[0], glm::vec3(0, 1, 0));
    // This name is in lower case while the table has "Quad": the lookup must accept both.
    EXPECT_EQ(MakePrimitive("quad")->normals[0], glm::vec3(0, 0, -1));
}

TEST(Primitives, UnknownNameIsReported) {
    // Has to exist before the call, so that the error is caught.
    LogCapture cap;
    EXPECT_EQ(MakePrimitive("teapot"), nullptr);
    EXPECT_TRUE(cap.ContainsError("'teapot'"));
}

TEST(Primitives, TorusAndSphereBuildersAreClosedAtAnyResolution) {
    struct Case {
        std::shared_ptr<Mesh> mesh;
        std::size_t triangles;
        double volume;
        double tolerance;
    };
    // A torus grid has two triangles per cell. In the sphere the cells at the poles shrink to one
    // triangle, which takes 40 off at each end: 1600 - 80 = 1520. The 3 by 3 torus is too coarse
    // to compare with the ideal volume, so -1 skips that check, but its signed volume must still
    // be positive.
    const Case cases[] = {
        {MakeTorus(1.0f, 0.25f, 64, 32), 2 * 64 * 32, 2.0 * kPi * kPi * 1.0 * 0.25 * 0.25, 0.01},
        {MakeTorus(2.0f, 1.0f, 3, 3), 18, -1.0, 0.0},
        {MakeUvSphere(2.0f, 40, 20), 2 * 40 * 20 - 2 * 40, 4.0 / 3.0 * kPi * 8.0, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        EXPECT_EQ(c.mesh->TriangleCount(), c.triangles);
        std::string error;
        EXPECT_TRUE(testing::IsClosed(*c.mesh, &error)) << error;
        EXPECT_GT(c.mesh->SignedVolume(), 0.0);
        if (c.volume > 0) {
            EXPECT_NEAR(c.mesh->SignedVolume(), c.volume, c.volume * c.tolerance);
        }
    }
}

}  // namespace
}  // namespace engine
