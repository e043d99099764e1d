/*
 * Cuts a placed, turned and stretched entity with a world-space plane and checks the two entities
 * made from the halves. EntitySlicer::Slice gives a hull holding both meshes, and CreateLowerHull
 * and CreateUpperHull turn it into new root entities that copy the source's placement. The source
 * must stay unchanged.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/geometry/EntitySlicer.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/Primitives.h"

namespace engine {
namespace {

TEST(EntitySlicer, HullsCarryTheSourcePlacementAndTheCutMaterial) {
    World world;
    Entity* crate = world.CreateEntity("Crate");
    crate->transform.SetLocalPosition(vec3(3, 1, 5));
    crate->transform.SetLocalRotation(math::Euler(0, 30, 0));
    // An uneven scale together with the rotation makes a piece that lost either one show up in the
    // comparisons below.
    crate->transform.SetLocalScale(vec3(2, 1, 1));
    crate->AddComponent<MeshFilter>()->SetMesh(MakePrimitive("cube"));
    auto wood = Material::Create("Wood", vec4(0.6f, 0.4f, 0.2f, 1));
    crate->AddComponent<MeshRenderer>()->SetMaterials({wood});
    auto red = Material::Create("Cut", vec4(1, 0, 0, 1));

    // A horizontal plane through the crate's centre, in world space.
    auto hull = EntitySlicer::Slice(*crate, vec3(3, 1, 5), vec3(0, 1, 0), red);
    ASSERT_TRUE(hull);
    Entity* lower = EntitySlicer::CreateLowerHull(*hull, *crate);
    Entity* upper = EntitySlicer::CreateUpperHull(*hull, *crate);
    ASSERT_TRUE(lower && upper);
    for (Entity* piece : {lower, upper}) {
        EXPECT_TRUE(piece->ActiveInHierarchy());
        EXPECT_EQ(piece->Parent(), nullptr);
        EXPECT_EQ(piece->transform.LocalPosition(), crate->transform.LocalPosition());
        EXPECT_EQ(piece->transform.LocalScale(), crate->transform.LocalScale());
        EXPECT_NEAR(math::Angle(piece->transform.LocalRotation(), crate->transform.LocalRotation()), 0, 1e-3);
        auto* r = piece->GetComponent<MeshRenderer>();
        // The source's one material comes first and the cut material last, matching the extra
        // sub-mesh that holds the cut face.
        ASSERT_EQ(r->materials.size(), 2u);
        EXPECT_EQ(r->MaterialFor(0), wood.get());
        EXPECT_EQ(r->MaterialFor(1), red.get());
    }
    // Volumes are taken in mesh space, so the entity's scale plays no part: the halves must add up
    // to the plain cube.
    const float total = MakePrimitive("cube")->Volume();
    EXPECT_NEAR(lower->GetComponent<MeshFilter>()->GetMesh()->Volume() +
                    upper->GetComponent<MeshFilter>()->GetMesh()->Volume(), total, 1e-4);
    // The source is left as it was.
    EXPECT_EQ(crate->GetComponent<MeshFilter>()->GetMesh()->TriangleCount(), MakePrimitive("cube")->TriangleCount());
    EXPECT_TRUE(crate->ActiveSelf());

    EXPECT_FALSE(EntitySlicer::Slice(*crate, vec3(3, 10, 5), vec3(0, 1, 0), red)) << "a plane above misses";
    // An entity without a mesh gives no hull.
    Entity* bare = world.CreateEntity("Bare");
    EXPECT_FALSE(EntitySlicer::Slice(*bare, vec3(0), vec3(0, 1, 0), red));
}

}  // namespace
}  // namespace engine
