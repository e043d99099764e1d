/*
 * Checks that cutting an entity's mesh with a plane given in world space yields two entities that
 * together fill the space the source filled. Slice gives a hull, or nothing when the plane misses
 * or the entity has no mesh; CreateLowerHull and CreateUpperHull then build the pieces from that
 * hull and the source entity, which is therefore still needed after the cut. The first test covers
 * placement and materials, the second a source under a scaled parent, and the last calls the
 * baking step directly with a mirrored and a flattened scale.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/geometry/EntitySlicer.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/PieceBake.h"
#include "engine/geometry/Primitives.h"

namespace engine {
namespace {

// The entity must have a MeshFilter with a mesh. Points are compared in world space because a
// piece and its source have different local frames.
std::vector<vec3> WorldVertices(const Entity& e) {
    std::vector<vec3> out;
    for (const vec3& v : e.GetComponent<MeshFilter>()->GetMesh()->vertices)
        out.push_back(e.transform.TransformPoint(v));
    return out;
}

// Starts from the first point, not from a default box, so the origin is not drawn into the result.
// An empty list throws from at(0).
Bounds BoundsOf(const std::vector<vec3>& points) {
    Bounds b = Bounds::FromMinMax(points.at(0), points.at(0));
    for (const vec3& p : points) b.Encapsulate(p);
    return b;
}

TEST(EntitySlicer, HullsCarryTheSourcePlacementAndTheCutMaterial) {
    World world;
    Entity* crate = world.CreateEntity("Crate");
    crate->transform.SetLocalPosition(vec3(3, 1, 5));
    crate->transform.SetLocalRotation(math::Euler(0, 30, 0));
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
        // The crate's scale is in the piece's mesh; the piece stands where the crate stands.
        EXPECT_NEAR(glm::length(piece->transform.Position() - crate->transform.Position()), 0, 1e-5f);
        EXPECT_NEAR(math::Angle(piece->transform.Rotation(), crate->transform.Rotation()), 0, 1e-3);
        EXPECT_EQ(piece->transform.LocalScale(), vec3(1));
        auto* r = piece->GetComponent<MeshRenderer>();
        ASSERT_EQ(r->materials.size(), 2u);
        // Submesh 0 is the source's own surface and keeps its material; submesh 1 is the cut face
        // and takes the one passed to Slice.
        EXPECT_EQ(r->MaterialFor(0), wood.get());
        EXPECT_EQ(r->MaterialFor(1), red.get());
    }
    const float total = MakePrimitive("cube")->Volume() * 2;  // scaled by (2, 1, 1)
    EXPECT_NEAR(lower->GetComponent<MeshFilter>()->GetMesh()->Volume() +
                    upper->GetComponent<MeshFilter>()->GetMesh()->Volume(),
                total, 1e-4);
    // The source is left as it was.
    EXPECT_EQ(crate->GetComponent<MeshFilter>()->GetMesh()->TriangleCount(),
              MakePrimitive("cube")->TriangleCount());
    EXPECT_TRUE(crate->ActiveSelf());

    // The crate is one unit high around y = 1, so it spans 0.5 to 1.5 and a plane at y = 10 cannot
    // touch it.
    EXPECT_FALSE(EntitySlicer::Slice(*crate, vec3(3, 10, 5), vec3(0, 1, 0), red)) << "a plane above misses";
    Entity* bare = world.CreateEntity("Bare");
    EXPECT_FALSE(EntitySlicer::Slice(*bare, vec3(0), vec3(0, 1, 0), red));
}

// A prop placed in a moved, turned, unevenly scaled group (a level's dressing, a turret's mount):
// its halves must fill exactly the space it filled in the world, each on its side of the cut.
TEST(EntitySlicer, HullsOfAPieceUnderAMovedScaledParentStandWhereItStood) {
    World world;
    Entity* group = world.CreateEntity("Group");
    group->transform.SetLocalPosition(vec3(-4, 2, 10));
    group->transform.SetLocalRotation(math::Euler(0, 40, 0));
    group->transform.SetLocalScale(vec3(3, 0.5f, 1.5f));
    Entity* crate = world.CreateEntity("Crate");
    crate->SetParent(group, false);
    crate->transform.SetLocalPosition(vec3(1, 2, -1));
    crate->transform.SetLocalRotation(math::Euler(0, 0, 25));  // turned inside the scaled group: sheared
    crate->transform.SetLocalScale(vec3(1, 2, 1));
    crate->AddComponent<MeshFilter>()->SetMesh(MakePrimitive("cube"));
    crate->AddComponent<MeshRenderer>();

    // An off-centre, tilted plane gives unequal halves and runs along no face of the crate.
    const vec3 planePoint = crate->transform.Position() + vec3(0.1f, 0.05f, 0);
    // Unit length makes the dot product below a distance in world units, which gives its tolerance
    // a meaning.
    const vec3 normal = glm::normalize(vec3(0.3f, 1, -0.2f));
    auto hull = EntitySlicer::Slice(*crate, planePoint, normal, nullptr);
    ASSERT_TRUE(hull);
    Entity* lower = EntitySlicer::CreateLowerHull(*hull, *crate);
    Entity* upper = EntitySlicer::CreateUpperHull(*hull, *crate);
    ASSERT_TRUE(lower && upper);

    const std::vector<vec3> source = WorldVertices(*crate);
    std::vector<vec3> pieces;
    double volume = 0;
    for (Entity* piece : {lower, upper}) {
        const std::vector<vec3> points = WorldVertices(*piece);
        const bool isUpper = piece == upper;
        for (const vec3& p : points) {
            const float side = glm::dot(p - planePoint, normal);
            // Points of the cut face lie on the plane itself, so both pieces are allowed a little
            // rounding past it.
            EXPECT_TRUE(isUpper ? side > -1e-4f : side < 1e-4f)
                << piece->Name() << " crosses the cut: " << side;
        }
        pieces.insert(pieces.end(), points.begin(), points.end());
        const Mesh& mesh = *piece->GetComponent<MeshFilter>()->GetMesh();
        // The sign follows the winding of the triangles, so a piece turned inside out would come
        // out negative.
        EXPECT_GT(mesh.SignedVolume(), 0) << piece->Name() << ": its faces keep facing out";
        volume += mesh.Volume();
    }
    // Equal bounds show that the outer extent is kept, but not a gap or overlap inside; the volume
    // check below covers that.
    const Bounds want = BoundsOf(source), got = BoundsOf(pieces);
    EXPECT_NEAR(glm::length(got.Min() - want.Min()), 0, 1e-4f);
    EXPECT_NEAR(glm::length(got.Max() - want.Max()), 0, 1e-4f);
    // The determinant is the factor by which the whole transform scales volume. Rotations add
    // nothing, so it is the group's 3 * 0.5 * 1.5 = 2.25 times the crate's 2, which is 4.5.
    const double worldVolume = MakePrimitive("cube")->Volume() *
                               std::abs(glm::determinant(glm::mat3(crate->transform.LocalToWorld())));
    EXPECT_NEAR(volume, worldVolume, 1e-4 * worldVolume);
}

TEST(PieceBake, BakingKeepsTheWorldShapeOfAMirroredSourceAndRefusesAFlatOne) {
    World world;
    Entity* e = world.CreateEntity("Mirrored");
    e->transform.SetLocalPosition(vec3(1, 2, 3));
    // A negative scale on one axis reverses the winding. Unless the triangles are turned round
    // while baking, the signed volume would be -2 instead of 2.
    e->transform.SetLocalScale(vec3(-2, 1, 1));
    const auto cube = MakePrimitive("cube");
    const PieceFrame frame = PieceFrame::Of(e->transform);
    auto baked = BakeIntoFrame(*cube, e->transform, frame);
    ASSERT_TRUE(baked);
    EXPECT_NEAR(baked->SignedVolume(), 2, 1e-5) << "the mirror keeps its faces outward";
    // The baked mesh goes through the piece's frame and the source through its full transform;
    // both must end in the same place. There is no rotation here, so the transformed boxes fit
    // tightly and can be compared.
    const Bounds world1 = baked->GetBounds().Transformed(frame.Matrix());
    const Bounds world2 = cube->GetBounds().Transformed(e->transform.LocalToWorld());
    EXPECT_NEAR(glm::length(world1.Min() - world2.Min()), 0, 1e-5f);
    EXPECT_NEAR(glm::length(world1.Max() - world2.Max()), 0, 1e-5f);
    // With no extent along y the cube has no volume left, so there is no solid to bake. The frame
    // is taken again because it is derived from the transform.
    e->transform.SetLocalScale(vec3(1, 0, 1));
    EXPECT_FALSE(BakeIntoFrame(*cube, e->transform, PieceFrame::Of(e->transform)));
}

}  // namespace
}  // namespace engine
