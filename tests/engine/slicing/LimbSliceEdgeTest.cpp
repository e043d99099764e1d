// The contact path: an edge touching a character runs the hit hook, cuts it and destroys it; the
// cases where a contact must cut nothing.

#include <functional>

#include "engine/core/Log.h"
#include "tests/engine/slicing/LimbFixture.h"

namespace engine::test {
namespace {

// Reads the volume off the mesh alone, without the piece's transform, so it equals the volume in
// the world only while the piece is unscaled. The piece must have a MeshFilter holding a mesh,
// since neither pointer is checked.
float Volume(Entity* piece) {
    return static_cast<float>(piece->GetComponent<MeshFilter>()->GetMesh()->Volume());
}

// Returns the first piece with exactly this name, or null when there is none. Callers must assert
// the result before passing it on, because the other helpers dereference it unchecked.
Entity* Named(const std::vector<Entity*>& pieces, const std::string& name) {
    for (Entity* p : pieces)
        if (p->Name() == name) return p;
    return nullptr;
}

// World box of a piece's vertices.
Bounds WorldBounds(Entity* piece) {
    const Mesh& mesh = *piece->GetComponent<MeshFilter>()->GetMesh();
    // An inverted, infinite box is what a mesh without vertices yields, so a comparison with real
    // corners then fails instead of passing by luck.
    Bounds b = Bounds::FromMinMax(vec3(INFINITY), vec3(-INFINITY));
    bool first = true;
    for (const vec3& v : mesh.vertices) {
        const vec3 w = piece->transform.TransformPoint(v);
        // The first vertex replaces the box outright, so the result does not depend on how Bounds
        // computes with infinities.
        if (first) b = Bounds::FromMinMax(w, w), first = false;
        b.Encapsulate(w);
    }
    return b;
}

TEST_F(LimbTest, CharacterTouchedByTheEdgeBecomesPiecesAndItsRootIsDestroyed) {
    // A Ref reads as false once its entity is gone, which lets the test ask about the character
    // after the cut. A plain pointer would dangle there.
    Ref<Entity> runner = Character();
    Entity* player = world.CreateEntity("Player");
    player->transform.SetPosition(vec3(0, 0, -3));
    auto* wielder = player->AddComponent<Wielder>();
    // The blade is 3 long and lies along Z, so centred at z -2 it spans -3.5 to -0.5. Being a
    // child of the player, it moves whenever the player does.
    Entity* edge = Edge(vec3(0, 1.1f, -2), quat(1, 0, 0, 0), player);
    auto* blade = edge->GetComponent<LimbSliceEdge>();
    auto red = Material::Create("Cut", vec4(1, 0, 0, 1));
    blade->cutMaterial = Asset<Material>(red);

    Steps(3);  // the blade ends 0.2 short of the character's box
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(blade->player.Get(), wielder)
        << "the owner is found among the ancestors before the first frame";

    // The player moves 1.6 forward and takes the blade's centre from z -2 to -0.4, so it now spans
    // -1.9 to 1.1.
    player->transform.SetPosition(vec3(0, 0, -1.4f));  // the blade now crosses the whole character
    Steps(1);
    // The root box and the Body's bone box enter in the same step: one hook call, one cut.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].character, "Runner");
    EXPECT_EQ(hits[0].edge, "Edge");
    // The edge's centre at z -0.4 still lies in front of the root box, whose front face is at
    // -0.3. The nearest point therefore keeps x 0 and y 1.1 and only moves to that face.
    EXPECT_NEAR(glm::length(hits[0].closest - vec3(0, 1.1f, -0.3f)), 0, 1e-4f)
        << "the point of the root collider's bounds nearest the edge";
    EXPECT_FALSE(runner) << "the uncut character is gone at the end of the frame";
    EXPECT_EQ(destroyed, 1) << "its destroy handler ran";

    const std::vector<Entity*> pieces = Pieces();
    // The count is an ASSERT, as are the names below, because the rest of the test dereferences
    // both pieces.
    ASSERT_EQ(pieces.size(), 2u);
    Entity* lower = Named(pieces, "Runner_lower");
    Entity* upper = Named(pieces, "Runner_upper");
    ASSERT_TRUE(lower && upper);
    // Lower: half the Body (0.7 x 0.8 x 0.45) and both legs (0.28 x 0.7 x 0.35); upper: the other
    // half and the Head, whose size is its own scale times the Body's.
    const float body = 0.7f * 0.8f * 0.45f, leg = 0.28f * 0.7f * 0.35f, head = 0.49f * 0.6f * 0.495f;
    // The Body reaches from y 0.7 to 1.5, so the cut at 1.1 halves its 0.252. Lower is 0.126 + 2 *
    // 0.0686 = 0.2632, and upper is 0.126 + 0.1455 = 0.2715.
    EXPECT_NEAR(Volume(lower), body / 2 + 2 * leg, 1e-4f);
    EXPECT_NEAR(Volume(upper), body / 2 + head, 1e-4f);
    // Both boxes are taken before the next Steps call, because the pieces start to fly apart once
    // the world runs on.
    const Bounds lowBox = WorldBounds(lower), highBox = WorldBounds(upper);
    EXPECT_NEAR(glm::length(lowBox.Min() - vec3(-0.35f, 0, -0.225f)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(lowBox.Max() - vec3(0.35f, 1.1f, 0.225f)), 0, 1e-4f);
    EXPECT_NEAR(highBox.Min().y, 1.1f, 1e-4f);
    EXPECT_NEAR(highBox.Max().y, 1.1f + 0.72f + 0.3f, 1e-4f);
    for (Entity* piece : {lower, upper}) {
        EXPECT_EQ(piece->Parent(), nullptr);
        EXPECT_EQ(piece->Layer(), 10) << "a whole side takes the character's layer by default";
        auto* renderer = piece->GetComponent<MeshRenderer>();
        const Mesh& mesh = *piece->GetComponent<MeshFilter>()->GetMesh();
        // Each submesh needs its own material slot, or the lookup by index below would not tell
        // cut faces from skin.
        ASSERT_EQ(renderer->materials.size(), mesh.subMeshes.size());
        int cutFaces = 0;
        for (size_t i = 0; i < mesh.subMeshes.size(); ++i) {
            EXPECT_TRUE(renderer->MaterialFor(i) == red.get() || renderer->MaterialFor(i) == skin.get());
            // Counts the submeshes drawn with the cut material. The legs end at 0.7 and the Head
            // begins above 1.5, so the plane at 1.1 opens one face on each side.
            cutFaces += renderer->MaterialFor(i) == red.get();
        }
        EXPECT_EQ(cutFaces, 1) << piece->Name() << ": only the Body was crossed";
        auto* collider = piece->GetComponent<MeshCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->convex);
        EXPECT_TRUE(collider->InWorld());
        auto* rb = piece->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_FALSE(rb->isKinematic);
    }

    // They fly apart along the plane normal (up) at twice the separation speed.
    const float gapBefore = upper->GetComponent<Rigidbody>()->WorldCenterOfMass().y -
                            lower->GetComponent<Rigidbody>()->WorldCenterOfMass().y;
    Steps(10);
    const float gapAfter = upper->GetComponent<Rigidbody>()->WorldCenterOfMass().y -
                           lower->GetComponent<Rigidbody>()->WorldCenterOfMass().y;
    // One piece goes up at 2.0 and the other down at 2.0, so ten steps widen the gap by 40 *
    // kStep. The tolerance is wide because the simulation may disturb the motion a little.
    EXPECT_NEAR(gapAfter - gapBefore, 2 * 2.0f * 10 * kStep, 0.1f);
    EXPECT_EQ(hits.size(), 1u) << "pieces are not characters: the blade passing through them cuts nothing";
}

// Each case lets the scene run one frame with the blade out of reach, applies its change, and only
// then moves the blade into the character. The change thus meets components that are already
// running, and the contact begins after it.
TEST_F(LimbTest, ContactsThatMustNotCut) {
    struct Case {
        const char* name;
        std::function<void(Entity& character, Entity& edge)> setup;
    };
    // The two cases that call world.Destroy leave the removal pending when the blade is moved, so
    // they cover a contact with something already marked to go.
    const Case cases[] = {
        {"edge suppressed", [](Entity&, Entity& e) { e.GetComponent<LimbSliceEdge>()->Suppress(); }},
        {"slicer removed this frame",
         [this](Entity& c, Entity&) { world.Destroy(c.GetComponent<LimbSliceable>()); }},
        {"slicer disabled", [](Entity& c, Entity&) { c.GetComponent<LimbSliceable>()->SetEnabled(false); }},
        {"edge disabled", [](Entity&, Entity& e) { e.GetComponent<LimbSliceEdge>()->SetEnabled(false); }},
        {"character being destroyed", [this](Entity& c, Entity&) { world.Destroy(&c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* character = Character();
        Entity* edge = Edge(vec3(0, 1.1f, -3));
        Steps(1);
        c.setup(*character, *edge);
        // The count is taken after the setup and before the contact, so a rise in between can only
        // come from the steps with the blade inside.
        const int destroyedBefore = destroyed;
        edge->transform.SetPosition(vec3(0, 1.1f, 0));
        Steps(2);
        EXPECT_TRUE(hits.empty());
        EXPECT_TRUE(Pieces().empty());
        // In the last case the setup itself destroys the character, so the count may rise and the
        // pointer is no longer valid after the steps. It must be neither compared nor destroyed
        // again.
        if (std::string(c.name) != "character being destroyed") {
            EXPECT_EQ(destroyed, destroyedBefore);
            world.DestroyImmediate(character);
        }
        world.DestroyImmediate(edge);
        // Cleaning up can run the destroy handler too, so the counter starts from zero for the
        // next case.
        destroyed = 0;
    }
}

TEST_F(LimbTest, SuppressionLastsUntilReleasedAndANewContactCuts) {
    Ref<Entity> character = Character();
    Entity* edge = Edge(vec3(0, 1.1f, -3));
    auto* blade = edge->GetComponent<LimbSliceEdge>();
    // Suppression is counted, not switched: after two calls the first Release leaves one
    // outstanding, and the edge cuts again only after the second.
    blade->Suppress();
    blade->Suppress();
    edge->transform.SetPosition(vec3(0, 1.1f, 0));
    Steps(2);
    blade->Release();
    EXPECT_TRUE(blade->Suppressed()) << "one Release per Suppress";
    blade->Release();
    Steps(2);
    EXPECT_TRUE(character) << "a contact that began while suppressed is not cut later: the pair has begun";
    // The blade has to spend a step away from the character, reaching only to z -1.5, so that the
    // pair ends. Moving it out and back without a step between would look like the same lasting
    // contact.
    edge->transform.SetPosition(vec3(0, 1.1f, -3));
    Steps(1);
    edge->transform.SetPosition(vec3(0, 1.1f, 0));
    Steps(1);
    EXPECT_FALSE(character);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(LimbTest, EdgeNeverCutsItsOwnWielderAndEachTouchedCharacterOnce) {
    Entity* wielder = Character("Wielder");
    Entity* edge = Edge(vec3(0, 1.1f, 0), quat(1, 0, 0, 0), wielder->Find("Body"));
    // Touch is called directly and no step is run, so the false comes from the edge's own refusal
    // and not from a contact that failed to happen. The edge hangs below Body, which makes the
    // character its ancestor.
    EXPECT_FALSE(edge->GetComponent<LimbSliceEdge>()->Touch(*wielder->GetComponent<BoxCollider>()));
    world.DestroyImmediate(wielder);
    // Clears what removing the wielder may have counted, so that the 2 expected below stands for A
    // and B alone.
    destroyed = 0;

    // Two characters side by side, one blade through both.
    Ref<Entity> a = Character("A", vec3(-1, 0, 0));
    Ref<Entity> b = Character("B", vec3(1, 0, 0));
    // The quarter turn about Y lays the blade from x -1.5 to 1.5, which covers both characters at
    // -1 and 1.
    Entity* blade = Edge(vec3(0, 1.1f, -3), math::Euler(0, 90, 0));  // now 3 units long along X
    Steps(1);
    blade->transform.SetPosition(vec3(0, 1.1f, 0));
    Steps(1);
    ASSERT_EQ(hits.size(), 2u);
    // The order in which the two contacts arrive is left open; only a second hit on the same
    // character would be wrong.
    EXPECT_NE(hits[0].character, hits[1].character);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(Pieces().size(), 4u);
}

TEST_F(LimbTest, EdgeOwnHookComesBeforeTheGlobalOneAndMaySpareTheCharacter) {
    Ref<Entity> character = Character();
    Entity* edge = Edge(vec3(0, 1.1f, -3));
    auto* blade = edge->GetComponent<LimbSliceEdge>();
    int own = 0;
    // The hook runs before the cut and may change the scene, so the edge has to look at the
    // character's state again after calling it.
    blade->onHit = [&](LimbSliceEdge& e, Entity& c, vec3) {
        ++own;
        EXPECT_EQ(&e, blade);
        // Feedback that makes the character a corpse first: the cut must not happen.
        world.Destroy(c.GetComponent<LimbSliceable>());
    };
    Steps(1);
    edge->transform.SetPosition(vec3(0, 1.1f, 0));
    Steps(1);
    // The hook still counts the contact although no cut follows, which shows that it ran first.
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(hits.empty()) << "the global hook does not run when the edge has its own";
    EXPECT_TRUE(character);
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(LimbTest, EdgeWithoutColliderIsReportedAndOwnerlessEdgeStillCuts) {
    {
        // The capture lives in its own block, so it covers only the edge without a collider and
        // ends before the second half begins.
        LogCapture cap;
        Entity* lonely = world.CreateEntity("Lonely");
        lonely->AddComponent<LimbSliceEdge>();
        Steps(1);
        EXPECT_TRUE(cap.ContainsError("LimbSliceEdge on Lonely: no collider on its entity"));
    }
    // The filter is static and applies to edges in general. It is cleared before the edge is
    // created, because the owner is looked up before the edge's first frame.
    LimbSliceEdge::SetOwnerFilter(nullptr);
    Ref<Entity> character = Character();
    Entity* edge = Edge(vec3(0, 1.1f, -3));
    Steps(1);
    EXPECT_FALSE(edge->GetComponent<LimbSliceEdge>()->player);
    edge->transform.SetPosition(vec3(0, 1.1f, 0));
    Steps(1);
    EXPECT_FALSE(character);
}

}  // namespace
}  // namespace engine::test
