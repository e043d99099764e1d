/*
 * Checks that a mesh and materials made at run time are used by pointer and shared, not
 * duplicated, when their entity is instantiated. It also covers how a slot index finds its
 * material, including an empty list and an index past the end.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/Primitives.h"

using namespace engine;

TEST(MeshRenderer, RunTimeMeshAndMaterialsAreSharedByCopies) {
    World world;
    Entity* e = world.CreateEntity("Piece");
    auto* filter = e->AddComponent<MeshFilter>();
    auto* renderer = e->AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer->MaterialFor(0), nullptr);
    auto cube = MakePrimitive("cube");
    filter->SetMesh(cube);
    auto surface = Material::Create("Surface", glm::vec4(1, 0, 0, 1));
    auto cut = Material::Create("Cut", glm::vec4(0, 1, 0, 1));
    renderer->SetMaterials({surface, cut});
    EXPECT_EQ(filter->GetMesh(), cube.get());
    EXPECT_EQ(renderer->MaterialFor(0), surface.get());
    EXPECT_EQ(renderer->MaterialFor(1), cut.get());
    EXPECT_EQ(renderer->MaterialFor(5), cut.get());  // beyond the list: the last one

    // The comparisons are by address, so a copy holding an equal but separate mesh or material
    // would fail.
    Entity* copy = world.Instantiate(e);
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->GetMesh(), cube.get());
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->MaterialFor(1), cut.get());
}
