// Cut points welded in the grid cell just below the plane's origin on both axes: that cell's key
// once equalled the weld map's empty mark, and the cut read nodes that did not exist (found by
// the mesh slicer fuzz target).

#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry/Primitives.h"

namespace engine {
namespace {

TEST(MeshSlicerWeld, CutPointsJustBelowThePlaneOriginWeldLikeAnyOther) {
    // The cube's corner edge crosses the plane at (x, 0, z) = (-d, 0, -d): the weld cell (-1, -1)
    // for every d within the weld tolerance, and its neighbour cells for the larger ones.
    for (float d : {1e-7f, 3e-6f, 9e-6f, 2e-5f}) {
        SCOPED_TRACE(d);
        auto cube = MakePrimitive("Cube");
        ASSERT_TRUE(cube);
        for (glm::vec3& v : cube->vertices) v += glm::vec3(0.5f - d, 0.0f, 0.5f - d);
        const double volume = cube->Volume();
        auto hull = MeshSlicer::Slice(*cube, glm::vec3(0), glm::vec3(0, 1, 0));
        ASSERT_TRUE(hull);
        EXPECT_EQ(hull->upperCapLoops, 1);
        EXPECT_EQ(hull->lowerCapLoops, 1);
        EXPECT_EQ(hull->openChains, 0);
        EXPECT_TRUE(hull->upper->Validate());
        EXPECT_TRUE(hull->lower->Validate());
        EXPECT_NEAR(hull->upper->Volume() + hull->lower->Volume(), volume, 1e-4);
    }
}

TEST(MeshSlicerWeld, EdgesBetweenFarApartVerticesAreCutWithoutOverflow) {
    // The edge's length overflows a float although both ends fit: the cut point must still be
    // the finite point on it (also found by the fuzz target).
    Mesh tri;
    tri.vertices = {{0, -3.4e38f, 0}, {1, 5e37f, 0}, {0, 5e37f, 1}};
    tri.subMeshes.push_back({{0, 1, 2}});
    auto hull = MeshSlicer::Slice(tri, glm::vec3(0), glm::vec3(0, 1, 0));
    ASSERT_TRUE(hull);
    for (const Mesh* piece : {hull->upper.get(), hull->lower.get()})
        for (const glm::vec3& v : piece->vertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                << v.x << " " << v.y << " " << v.z;
}

}  // namespace
}  // namespace engine
