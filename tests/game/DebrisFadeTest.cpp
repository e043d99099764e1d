// Cut pieces and limbs leave the floor once they have lain still a while: a piece at rest sinks
// out of sight and is removed after its time, one still moving stays, frozen time keeps them all,
// and every way a game makes debris (cuts, limbs, dropped weapons, fallen helmets) gives it the fade.

#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/Collider.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbSliceable.h"
#include "game/effects/AddRigidbodyOnDestroy.h"
#include "game/effects/DebrisFade.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "tests/game/SliceTestScene.h"

namespace game {
namespace {

using namespace engine;

class DebrisFadeTest : public SliceScene {
protected:
    // A cube of debris made the way a cut makes it, 0.8 on a side (a volume the blast throws).
    Entity* Piece(const std::string& name, vec3 pos) {
        Entity* piece = world->CreateEntity(name);
        piece->transform.SetLocalPosition(pos);
        piece->transform.SetLocalScale(vec3(0.8f));
        piece->AddComponent<MeshFilter>()->SetMesh(MakePrimitive("cube"));
        piece->AddComponent<MeshRenderer>();
        player->AddHullComponents(piece);
        return piece;
    }
    void Ground(float halfWidth) {
        Entity* ground = world->CreateEntity("Ground");
        ground->transform.SetLocalPosition(vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = vec3(2 * halfWidth, 1, 2 * halfWidth);
    }
};

TEST_F(DebrisFadeTest, APieceAtRestSinksAndGoesAfterItsTimeWhileAMovingOneStays) {
    Ground(10);
    Ref<Entity> resting = Piece("Resting", vec3(4, 0.6f, 4));
    // Past the ground's edge: it falls for the whole test.
    Ref<Entity> falling = Piece("Falling", vec3(40, 0.6f, 4));
    DebrisFade* fade = resting->GetComponent<DebrisFade>();
    ASSERT_TRUE(fade) << "a cut gives its pieces the fade";
    ASSERT_TRUE(falling->GetComponent<DebrisFade>());

    // It flies and lands first: nothing counts as rest while the blast carries it.
    world->Frame(0.02f);
    EXPECT_GT(glm::length(resting->GetComponent<Rigidbody>()->Velocity()), fade->restSpeed);
    EXPECT_EQ(fade->StillFor(), 0);

    // Let it settle, then freeze the level: a lifted thumb keeps it however long.
    while (fade->StillFor() < 1 && world->time.time < 10) world->Frame(0.02f);
    ASSERT_GE(fade->StillFor(), 1) << "the piece never came to rest on the ground";
    const float settledAt = world->time.time - fade->StillFor();
    const float stillBefore = fade->StillFor();
    world->time.timeScale = 0;
    for (int i = 0; i < 300; ++i) world->Frame(0.02f);
    EXPECT_EQ(fade->StillFor(), stillBefore);
    EXPECT_FALSE(fade->Sinking());
    world->time.timeScale = 1;

    // Not a moment before its rest time is up.
    RunUntil(settledAt + fade->restTime - 0.1f);
    ASSERT_TRUE(resting);
    EXPECT_FALSE(fade->Sinking());
    const vec3 lying = resting->transform.Position();

    RunUntil(settledAt + fade->restTime + 0.1f);
    ASSERT_TRUE(resting);
    ASSERT_TRUE(fade->Sinking());
    EXPECT_FALSE(resting->GetComponent<Rigidbody>()) << "out of the physics world while it sinks";
    EXPECT_FALSE(resting->GetComponent<Collider>());
    const vec3 sinking = resting->transform.Position();
    EXPECT_LT(sinking.y, lying.y);
    EXPECT_NEAR(sinking.x, lying.x, 1e-3f) << "straight down";

    // Down by its height at the end of the sink, then removed.
    RunUntil(settledAt + fade->restTime + fade->sinkTime - 0.1f);
    ASSERT_TRUE(resting);
    EXPECT_LT(resting->transform.Position().y, lying.y - 0.5f);
    RunUntil(settledAt + fade->restTime + fade->sinkTime + 0.1f);
    EXPECT_FALSE(resting) << "removed after its sink";

    // The one still falling was never at rest and is still there.
    ASSERT_TRUE(falling);
    EXPECT_FALSE(falling->GetComponent<DebrisFade>()->Sinking());
    EXPECT_EQ(falling->GetComponent<DebrisFade>()->StillFor(), 0);
    EXPECT_LT(falling->transform.Position().y, -10);
}

TEST_F(DebrisFadeTest, AKinematicPieceIsHeldAndASliverWithoutABodyGetsNoFade) {
    Ground(10);
    Ref<Entity> held = Piece("Held", vec3(4, 0.4f, 4));
    held->GetComponent<Rigidbody>()->isKinematic = true;  // impaled, carried
    RunUntil(held->GetComponent<DebrisFade>()->restTime + 1);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->GetComponent<DebrisFade>()->Sinking());

    // A sliver stays where the slicer left it, with no body: nothing to fade.
    Entity* sliver = world->CreateEntity("Sliver");
    sliver->transform.SetLocalScale(vec3(0.1f, 1, 1));
    sliver->AddComponent<MeshFilter>()->SetMesh(MakePrimitive("cube"));
    player->AddHullComponents(sliver);
    EXPECT_FALSE(sliver->GetComponent<DebrisFade>());
}

TEST_F(DebrisFadeTest, EveryWayOfMakingDebrisGivesItTheFade) {
    const Asset<engine::Material> red(std::string("Materials/CutRed"));
    // The mesh slicer's variants, a weapon dropped from a hand, what a removed entity lets fall.
    struct Case {
        const char* name;
        std::function<void(Entity&)> make;
    };
    const Case cases[] = {
        {"generic", [&](Entity& e) { player->AddHullComponents(&e); }},
        {"mass", [&](Entity& e) { player->AddHullComponentsAddMass(&e, 3); }},
        {"material", [&](Entity& e) { player->AddHullComponentsAndMaterial(&e, red); }},
        {"grass", [&](Entity& e) { player->AddHullGrassComponents(&e); }},
        {"missile", [&](Entity& e) { player->AddHullComponentsMissile(&e, vec3(0, 0, 1)); }},
        {"dropped weapon", [&](Entity& e) { WeaponFollowPosAndRot::MakeLooseDebris(e, 0.01f, false); }},
        {"fallen helmet",
         [&](Entity& e) {
             Entity* owner = world->CreateEntity("Owner");
             owner->AddComponent<AddRigidbodyOnDestroy>()->objectAddRb = &e;
             world->DestroyImmediate(owner);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* piece = world->CreateEntity(c.name);
        piece->transform.SetLocalScale(vec3(0.8f));
        piece->AddComponent<MeshFilter>()->SetMesh(MakePrimitive("cube"));
        piece->AddComponent<MeshRenderer>();
        c.make(*piece);
        ASSERT_TRUE(piece->GetComponent<Rigidbody>());
        EXPECT_EQ(piece->GetComponents<DebrisFade>().size(), 1u);
    }

    // The limb slicer's pieces, through the hook the game wires with the edge.
    Entity* root = world->CreateEntity("Runner");
    root->AddComponent<LimbSliceable>();
    for (const char* name : {"Body", "Legs"}) {
        Entity* part = world->CreateEntity(name, root);
        part->transform.SetLocalPosition(vec3(0, name[0] == 'B' ? 1.2f : 0.4f, 0));
        part->transform.SetLocalScale(vec3(0.6f, 0.8f, 0.4f));
        part->AddComponent<MeshFilter>()->SetMesh(MakePrimitive("cube"));
        part->AddComponent<MeshRenderer>();
        part->AddComponent<LimbPart>();
    }
    const std::vector<Entity*> pieces = root->GetComponent<LimbSliceable>()->Cut(vec3(0, 1.2f, 0), vec3(0, 1, 0));
    ASSERT_FALSE(pieces.empty());
    for (Entity* piece : pieces) EXPECT_TRUE(piece->GetComponent<DebrisFade>()) << piece->Name();
}

}  // namespace
}  // namespace game
