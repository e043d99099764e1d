// The cut itself: which pieces a character becomes, that they keep its world shape, what the
// settings change, and how bad parts are reported.

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/geometry/PieceBake.h"
#include "engine/slicing/LimbCutter.h"
#include "tests/engine/slicing/LimbFixture.h"

namespace engine::test {
namespace {

// Mesh vertices are in the entity's own space; taking them through its transform lets parts and
// pieces be compared wherever they hang.
std::vector<vec3> WorldVertices(Entity* e) {
    std::vector<vec3> out;
    for (const vec3& v : e->GetComponent<MeshFilter>()->GetMesh()->vertices)
        out.push_back(e->transform.TransformPoint(v));
    return out;
}

Bounds BoundsOf(const std::vector<vec3>& points) {
    // Starting from the first point keeps the origin out of the box. An empty list makes at()
    // throw.
    Bounds b = Bounds::FromMinMax(points.at(0), points.at(0));
    for (const vec3& p : points) b.Encapsulate(p);
    return b;
}

std::vector<std::string> Names(const std::vector<Entity*>& pieces) {
    std::vector<std::string> out;
    for (Entity* p : pieces) out.push_back(p->Name());
    // Sorted, so that comparisons do not depend on the order in which Cut returns its pieces.
    // Expected lists must therefore be in alphabetical order.
    std::sort(out.begin(), out.end());
    return out;
}

Entity* Named(const std::vector<Entity*>& pieces, const std::string& name) {
    for (Entity* p : pieces)
        if (p->Name() == name) return p;
    return nullptr;
}

// Measured in the mesh's own space, so it equals the world volume only for a piece whose transform
// does not scale.
double MeshVolume(Entity* e) {
    return e->GetComponent<MeshFilter>()->GetMesh()->Volume();
}

// Measures the parts in world space before the cut and the pieces after it, then compares total
// volume and bounding box. Between them these notice lost, doubled, shifted or wrongly scaled
// geometry.
TEST_F(LimbTest, PiecesKeepTheCharactersWorldShapeWhereverItStands) {
    struct Case {
        const char* name;
        vec3 scale;
        vec3 euler;
        vec3 planePoint;
        vec3 planeNormal;
        bool ragdoll;
        size_t pieces;  // 0: not checked
        bool underMovedParent = false;  // the character below a moved, turned, unevenly scaled parent
    };
    // In the cut between the legs, the plane x = 0 halves Body and Head into four pieces and
    // leaves the two legs whole, which makes 6. The carrier cases cut at y 2.8, which is 0.9 in
    // the carrier's space: 1 + 2 × 0.9.
    const Case cases[] = {
        {"upright, waist cut", vec3(1), vec3(0), vec3(0, 1.1f, 0), vec3(0, 1, 0), false, 2},
        {"giant, turned, tilted cut", vec3(2.5f), vec3(0, 90, 0), vec3(0, 2.6f, 0), vec3(0.3f, 1, 0.2f),
         false, 2},
        {"upright cut between the legs", vec3(1), vec3(0), vec3(0, 1, 0), vec3(1, 0, 0), true, 6},
        {"mirrored and leaning", vec3(-1, 1, 1), vec3(10, 0, 5), vec3(0, 1.3f, 0), vec3(0.2f, 1, -0.4f), true,
         0},
        {"plane above the head", vec3(1), vec3(0), vec3(0, 5, 0), vec3(0, 1, 0), false, 1},
        {"under a moved, scaled parent, one piece a side", vec3(1), vec3(0, 20, 0), vec3(4, 2.8f, -6),
         vec3(0.2f, 1, 0), false, 2, true},
        {"under a moved, scaled parent, loose parts", vec3(1), vec3(0, 20, 0), vec3(4, 2.8f, -6),
         vec3(0.2f, 1, 0), true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* character = Character();
        character->transform.SetLocalScale(c.scale);
        character->transform.SetEulerAngles(c.euler);
        if (c.ragdoll) character->AddComponent<LimbRagdoll>();
        Entity* parent = nullptr;
        if (c.underMovedParent) {
            parent = world.CreateEntity("Carrier");
            parent->transform.SetLocalPosition(vec3(4, 1, -6));
            parent->transform.SetEulerAngles(vec3(0, 35, 0));
            // An uneven scale above a character turned by 20 degrees shears its parts. Position,
            // rotation and scale alone cannot express that shape, so the vertices of the pieces
            // have to carry it.
            parent->transform.SetLocalScale(vec3(1.5f, 2, 0.75f));
            character->SetParent(parent, false);
        }
        double partsVolume = 0;
        std::vector<vec3> partPoints;
        for (LimbPart* part : character->GetComponentsInChildren<LimbPart>()) {
            // The determinant is the factor by which the transform changes volume, and so the
            // volume itself for a cube of side 1. A mirrored character has a negative one, hence
            // the abs.
            partsVolume += std::abs(glm::determinant(glm::mat3(part->GetEntity()->transform.LocalToWorld())));
            for (const vec3& p : WorldVertices(part->GetEntity())) partPoints.push_back(p);
        }
        // A unit normal makes the dot products below distances from the plane in world units.
        const vec3 n = glm::normalize(c.planeNormal);
        const std::vector<Entity*> pieces = character->GetComponent<LimbSliceable>()->Cut(c.planePoint, n);
        if (c.pieces) {
            EXPECT_EQ(pieces.size(), c.pieces);
        }
        double piecesVolume = 0;
        std::vector<vec3> piecePoints;
        for (Entity* piece : pieces) {
            const Mesh& mesh = *piece->GetComponent<MeshFilter>()->GetMesh();
            // Signed volume is positive only while the triangles wind outward. Mirroring reverses
            // the winding, so the mirrored case fails here unless the triangles are turned back.
            EXPECT_GT(mesh.SignedVolume(), 0) << piece->Name() << ": its faces keep facing out";
            piecesVolume += mesh.Volume();
            const std::vector<vec3> points = WorldVertices(piece);
            float lo = INFINITY, hi = -INFINITY;
            for (const vec3& p : points) {
                // The signed distances of the lowest and highest vertex from the plane. A piece is
                // on one side when either stays within 0.0001 of it, which leaves room for the
                // rounding of points on the cut face.
                lo = std::min(lo, glm::dot(p - c.planePoint, n));
                hi = std::max(hi, glm::dot(p - c.planePoint, n));
            }
            EXPECT_TRUE(lo > -1e-4f || hi < 1e-4f)
                << piece->Name() << " lies on both sides: " << lo << " " << hi;
            piecePoints.insert(piecePoints.end(), points.begin(), points.end());
        }
        // The tolerance is relative because the volumes differ widely: the giant at scale 2.5 has
        // 2.5³ = 15.625 times the upright character's.
        EXPECT_NEAR(piecesVolume, partsVolume, 1e-4 * partsVolume);
        // Volume alone would not notice a piece that was moved, so the corners of the two boxes
        // must agree as well.
        const Bounds want = BoundsOf(partPoints), got = BoundsOf(piecePoints);
        EXPECT_NEAR(glm::length(got.Min() - want.Min()), 0, 1e-4f);
        EXPECT_NEAR(glm::length(got.Max() - want.Max()), 0, 1e-4f);
        world.DestroyImmediate(parent ? parent : character);
        for (Entity* piece : pieces) world.DestroyImmediate(piece);
    }
}

// One table covers what decides the pieces: whether an active LimbRagdoll keeps the parts loose or
// each side is merged into one, which entities count as parts, and where the plane lies.
TEST_F(LimbTest, RagdollDeciderAndPartsChooseThePieces) {
    // Part volumes at scale 1: body 0.252, each leg 0.0686, head about 0.1455. A cut at 1.1 halves
    // the body, so the merged lower side is 0.126 + 0.1372 = 0.2632.
    const float body = 0.7f * 0.8f * 0.45f, leg = 0.28f * 0.7f * 0.35f, head = 0.49f * 0.6f * 0.495f;
    struct Case {
        const char* name;
        std::function<void(Entity&)> setup;
        float planeY;
        std::vector<std::string> pieces;
        float lowerVolume;  // of the whole lower side when merged; < 0: not checked
    };
    auto ragdoll = [](bool on) {
        // The flag is captured by value because the returned function outlives this call.
        return [on](Entity& c) { c.AddComponent<LimbRagdoll>()->ragdollPieces = on; };
    };
    const std::vector<std::string> merged{"Runner_lower", "Runner_upper"};
    const std::vector<std::string> loose{"Body_lower", "Body_upper", "Head", "LegL", "LegR"};
    const std::vector<std::string> whole{"Body", "Head", "LegL", "LegR"};
    const Case cases[] = {
        {"no decider", [](Entity&) {}, 1.1f, merged, body / 2 + 2 * leg},
        {"decider on", ragdoll(true), 1.1f, loose, -1},
        {"decider off", ragdoll(false), 1.1f, merged, body / 2 + 2 * leg},
        {"decider removed this frame",
         [&](Entity& c) {
             ragdoll(true)(c);
             // A decider already marked for destruction must not count, so the result is the
             // merged pair, as with no decider at all.
             world.Destroy(c.GetComponent<LimbRagdoll>());
         },
         1.1f, merged, -1},
        {"head no longer a part",
         [&](Entity& c) {
             ragdoll(true)(c);
             // An entity without its LimbPart gives no piece, whole or cut, so Head is missing
             // from the expected names.
             world.Destroy(c.Find("Body/Head")->GetComponent<LimbPart>());
         },
         1.1f,
         {"Body_lower", "Body_upper", "LegL", "LegR"},
         -1},
        {"body kept whole goes below with its centre",
         [](Entity& c) { c.Find("Body")->GetComponent<LimbPart>()->cuttable = false; }, 1.2f, merged,
         body + 2 * leg},
        {"loose parts, plane above them all", ragdoll(true), 3.0f, whole, -1},
        {"one side only", [](Entity&) {}, 3.0f, {"Runner_lower"}, body + 2 * leg + head},
    };
    // The planes at 3.0 clear the top of the head. Loose parts then keep their plain names, and a
    // merged character becomes a single lower piece with no empty upper one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* character = Character();
        c.setup(*character);
        const std::vector<Entity*> pieces =
            character->GetComponent<LimbSliceable>()->Cut(vec3(0, c.planeY, 0), vec3(0, 1, 0));
        EXPECT_EQ(Names(pieces), c.pieces);
        if (c.lowerVolume >= 0) {
            Entity* lower = Named(pieces, "Runner_lower");
            ASSERT_NE(lower, nullptr);
            EXPECT_NEAR(MeshVolume(lower), c.lowerVolume, 1e-4);
        }
        for (Entity* piece : pieces) world.DestroyImmediate(piece);
        world.DestroyImmediate(character);
    }
}

TEST_F(LimbTest, SettingsShapeThePieces) {
    // Without gravity, and with separationSpeed at 0 below, the explosion is the one source of
    // speed, so it can be checked as impulse over mass: 6 / 3 = 2.
    Physics::SetGravity(vec3(0));
    Entity* character = Character();
    character->AddComponent<LimbRagdoll>();
    character->Find("Body/Head")->SetLayer(14);
    auto* slicer = character->GetComponent<LimbSliceable>();
    slicer->pieceMass = 3;
    slicer->separationSpeed = 0;
    slicer->explosionForce = 6;
    slicer->pieceLifetime = 0.1f;
    auto bone = Material::Create("Bone", vec4(1));
    // Cut is also handed the material "Other" below; this one, set on the character, has to win.
    slicer->cutMaterial = Asset<Material>(bone);
    const std::vector<Entity*> cut =
        slicer->Cut(vec3(0, 1.1f, 0), vec3(0, 1, 0), Material::Create("Other", vec4(0)));
    // The raw pointers in cut are of no use once the pieces are destroyed. A Ref turns false
    // instead, which the lifetime checks depend on.
    std::vector<Ref<Entity>> pieces(cut.begin(), cut.end());
    ASSERT_EQ(pieces.size(), 5u);
    // The blast centre is the point of the plane nearest the middle of the root's box.
    const vec3 blast(0, 1.1f, 0);
    for (Entity* piece : cut) {
        SCOPED_TRACE(piece->Name());
        EXPECT_EQ(piece->Layer(), piece->Name() == "Head" ? 14 : 10) << "loose parts keep their own layer";
        auto* body = piece->GetComponent<Rigidbody>();
        EXPECT_FLOAT_EQ(body->mass, 3);
        // The speed must point away from the blast centre, so its dot product with this direction
        // is positive.
        const vec3 away = body->WorldCenterOfMass() - blast;
        EXPECT_NEAR(glm::length(body->Velocity()), 2, 1e-3f) << "impulse 6 on 3 kg";
        EXPECT_GT(glm::dot(body->Velocity(), away), 0);
        // Only halves have an underscore in their names. They carry the cut material last in their
        // list, while the uncut Head and legs must not have it there.
        const bool sliced = piece->Name().find('_') != std::string::npos;
        const auto& materials = piece->GetComponent<MeshRenderer>()->materials;
        EXPECT_EQ(!materials.empty() && materials.back().Get() == bone.get(), sliced)
            << "the character's own cut face wins over the edge's";
    }
    // Six steps make 0.12 s, so a step is 0.02 s. After four, at 0.08 s, the lifetime of 0.1 s is
    // not over yet.
    Steps(4);
    for (const auto& p : pieces) EXPECT_TRUE(p);
    Steps(2);  // 0.12 s
    for (const auto& p : pieces) EXPECT_FALSE(p) << "gone after their lifetime";

    // The piece hook sees every piece once it is complete: its body already has its mass.
    std::vector<Entity*> hooked;
    // The hook is set on the class, not on one character, so it also covers the second character,
    // made afterwards. That one leaves pieceMass alone, hence the mass of 1.
    LimbSliceable::SetPieceHook([&hooked](Entity& piece) {
        EXPECT_TRUE(piece.GetComponent<Collider>() && piece.GetComponent<Rigidbody>()) << piece.Name();
        EXPECT_FLOAT_EQ(piece.GetComponent<Rigidbody>()->mass, 1);
        hooked.push_back(&piece);
    });
    Entity* other = Character();
    other->GetComponent<LimbSliceable>()->pieceLayer = 9;
    const std::vector<Entity*> more = other->GetComponent<LimbSliceable>()->Cut(vec3(0, 1.1f, 0), vec3(0, 1, 0));
    ASSERT_FALSE(more.empty());
    // The hook must have seen the very entities that Cut returns, once each and in the same order.
    EXPECT_EQ(hooked, more);
    for (Entity* piece : more) EXPECT_EQ(piece->Layer(), 9);
}

// Each part but the body is spoiled in its own way: LegL has no mesh, LegR no height, Head is a
// flat quad and Tail has a vertex that is not a number. One bad part must not stop the others from
// being cut.
TEST_F(LimbTest, BadPartsAndSettingsAreReportedAndTheRestIsCut) {
    Entity* character = Character();
    character->AddComponent<LimbRagdoll>();
    world.DestroyImmediate(character->Find("LegL")->GetComponent<MeshFilter>());
    character->Find("LegR")->transform.SetLocalScale(vec3(0.28f, 0, 0.35f));
    character->Find("Body/Head")->GetComponent<MeshFilter>()->SetMesh(MakePrimitive("quad"));
    // The NaN goes into a copy, so the cube mesh it was made from keeps its good vertices.
    auto broken = std::make_shared<Mesh>(*MakePrimitive("cube"));
    broken->name = "broken";
    broken->vertices[0] = vec3(NAN);
    Part("Tail", character, vec3(0, 1.8f, -0.3f), vec3(0.1f))->GetComponent<MeshFilter>()->SetMesh(broken);
    auto* slicer = character->GetComponent<LimbSliceable>();
    slicer->pieceMass = 0;
    slicer->pieceLayer = 40;

    LogCapture cap;
    // A zero normal gives the plane no direction, so the cut is refused before the character is
    // used up and the same slicer can cut again below.
    EXPECT_TRUE(slicer->Cut(vec3(0, 1.1f, 0), vec3(0)).empty());
    EXPECT_TRUE(cap.ContainsError("LimbSliceable on Runner: the cut plane is not usable"));
    EXPECT_TRUE(slicer->CanBeCut()) << "a refused cut leaves the character whole and cuttable";

    // Through the Body and the flat head, which spans y 1.52..2.12.
    const std::vector<Entity*> pieces = slicer->Cut(vec3(0, 1.8f, 0), vec3(0, 1, 0));
    EXPECT_TRUE(cap.Contains("LimbPart on Runner/LegL: no mesh to cut; the part is left out of the pieces"));
    EXPECT_TRUE(cap.ContainsError("LimbPart on Runner/LegR: its world scale is zero"));
    EXPECT_TRUE(cap.ContainsError("LimbPart on Runner/Tail: mesh 'broken': vertex 0 is not a finite number"));
    EXPECT_TRUE(cap.ContainsError("LimbSliceable on Runner: pieceMass must be a number above 0; 1 is used"));
    EXPECT_TRUE(cap.ContainsError("LimbSliceable on Runner: pieceLayer 40 is not a layer"));
    // The five are the plane, LegR, Tail, pieceMass and pieceLayer. LegL's missing mesh is logged
    // too, but not as an error.
    EXPECT_EQ(cap.Count(LogLevel::Error), 5) << "a flat part is no error: it gets a box";
    // The body ends at 1.5, below the plane at 1.8, so it stays whole, while the head is cut in
    // two. Both legs and the tail are left out.
    EXPECT_EQ(Names(pieces), (std::vector<std::string>{"Body", "Head_lower", "Head_upper"}));
    for (Entity* piece : pieces) {
        SCOPED_TRACE(piece->Name());
        const bool flat = piece->Name() != "Body";
        // The head's halves are flat and have no volume for a convex hull, so they get a box
        // collider; the body keeps a mesh collider.
        EXPECT_EQ(piece->GetComponent<BoxCollider>() != nullptr, flat);
        EXPECT_EQ(piece->GetComponent<MeshCollider>() != nullptr, !flat);
        EXPECT_FLOAT_EQ(piece->GetComponent<Rigidbody>()->mass, 1);
    }
    // Stepping lets physics build the colliders and bodies, which is when an unusable shape would
    // add to the error count.
    Steps(2);
    EXPECT_EQ(cap.Count(LogLevel::Error), 5) << "the pieces' colliders and bodies build without complaint";

    Entity* empty = world.CreateEntity("Empty");
    empty->AddComponent<LimbSliceable>();
    empty->AddComponent<DestroyCounter>()->count = &destroyed;
    EXPECT_TRUE(empty->GetComponent<LimbSliceable>()->Cut(vec3(0), vec3(0, 1, 0)).empty());
    EXPECT_TRUE(cap.Contains("LimbSliceable on Empty: no LimbPart below it"));
    // Read after Cut has returned, so the rise by 1 shows that the character goes during the next
    // step and not inside the call.
    const int before = destroyed;
    Steps(1);
    EXPECT_EQ(destroyed, before + 1) << "cut without parts still removes the character";
}

// HullUsable must refuse points that span no real volume. The cases place its limit for a sheet of
// side 1 between a thickness of 0.001, refused, and 0.05, accepted.
TEST(LimbCutter, HullNeedsAVolume) {
    auto box = [](vec3 size) {
        const auto cube = MakePrimitive("cube");
        std::vector<vec3> out;
        for (const vec3& v : cube->vertices) out.push_back(v * size);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<vec3> points;
        bool usable;
    };
    // The list with a NaN has four points, enough for a solid, so it has to be refused for the
    // value and not for the count.
    const Case cases[] = {
        {"cube", box(vec3(1)), true},
        {"flat quad", MakePrimitive("quad")->vertices, false},
        {"three points", {vec3(0), vec3(1, 0, 0), vec3(0, 1, 0)}, false},
        {"sheet a thousandth thick", box(vec3(1, 1, 0.001f)), false},
        {"slab a twentieth thick", box(vec3(1, 1, 0.05f)), true},
        {"needle", box(vec3(1, 0.001f, 0.001f)), false},
        {"not a number", {vec3(NAN), vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(LimbCutter::HullUsable(c.points), c.usable) << c.name;
}

TEST(LimbCutter, BakingKeepsFacesOutwardAndRefusesAFlatScale) {
    const auto cube = MakePrimitive("cube");
    // The scale applies first and the translation second. The determinant is -2, so the cube of
    // volume 1 is doubled and turned inside out; a signed volume of +2 shows that the winding was
    // reversed to make up for it.
    const glm::mat4 mirror =
        glm::translate(glm::mat4(1), vec3(1, 2, 3)) * glm::scale(glm::mat4(1), vec3(-2, 1, 1));
    auto baked = BakeMesh(*cube, mirror);
    ASSERT_TRUE(baked);
    EXPECT_NEAR(baked->SignedVolume(), 2, 1e-5);
    // The cube is centred on the origin, so its centre lands exactly on the translation.
    EXPECT_NEAR(glm::length(baked->GetBounds().center - vec3(1, 2, 3)), 0, 1e-5f);
    for (const SubMesh& sub : baked->subMeshes)
        for (size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
            const vec3 a = baked->vertices[sub.indices[i]], b = baked->vertices[sub.indices[i + 1]],
                       c = baked->vertices[sub.indices[i + 2]];
            // The cross product of two edges points to the side from which the triangle winds
            // outward. A positive dot product means the stored normal points to that side too.
            const vec3 face = glm::cross(b - a, c - a);
            EXPECT_GT(glm::dot(face, baked->normals[sub.indices[i]]), 0)
                << "vertex normals agree with the winding";
            EXPECT_NEAR(glm::length(baked->normals[sub.indices[i]]), 1, 1e-5f);
        }
    // A scale of 0 in y flattens the cube and has no inverse, so BakeMesh must return no mesh.
    EXPECT_FALSE(BakeMesh(*cube, glm::scale(glm::mat4(1), vec3(1, 0, 1))));
}

}  // namespace
}  // namespace engine::test
