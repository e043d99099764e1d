/*
 * Loads the game's own sword, skin, player and prop templates, checks that they carry the parts
 * the cutting code relies on, and then makes real cuts with them. The fixture reads the project
 * settings before the base scene is set up, because the tests look layers up by name. A cut
 * switches the original off and leaves two new root entities whose names start with the original's
 * name and an underscore, which is how the tests find the pieces.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/slicing/LimbSliceEdge.h"
#include "game/drawing/SwordMesh.h"
#include "game/player/AddMassOnDestroy.h"
#include "game/player/FxInstantiateAfterSlice.h"
#include "game/player/FxWhenSlice.h"
#include "game/player/SetMaterialWhenCut.h"
#include "tests/game/SliceTestScene.h"

namespace game {
namespace {

using namespace engine;

class SliceContent : public SliceScene {
protected:
    void SetUp() override {
        // The layer names the templates use, whatever another test of this program read first.
        ASSERT_TRUE(ProjectSettings::Get().Load(std::string(STILLCUT_ASSETS_DIR) + "/ProjectSettings.json"));
        // A failed load above returns from SetUp before this call, and the test framework then
        // skips the test body.
        SliceScene::SetUp();
    }
};

// Every catalogue sword and the drawn-weapon holder carry one edge that cuts props and enemies.
TEST_F(SliceContent, EverySwordAndTheDrawnWeaponHolderCarryACuttingEdge) {
    for (int w = 0; w < 40; ++w) {
        SCOPED_TRACE(w);
        auto tpl = Template::Load("Weapons/Sword" + std::to_string(w));
        ASSERT_TRUE(tpl);
        const auto edges = tpl->Root()->GetComponentsInChildren<SliceDetection>(true);
        ASSERT_EQ(edges.size(), 1u);
        const Entity* e = edges[0]->GetEntity();
        EXPECT_EQ(edges[0]->swordNumber, 0);
        EXPECT_NE(e->GetComponent<LimbSliceEdge>(), nullptr);
        auto* box = e->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        // A trigger reports touches without pushing bodies away, so the blade can pass into what
        // it cuts.
        EXPECT_TRUE(box->isTrigger);
    }
    auto skin = Template::Load("Player/Skins/Skin0");
    ASSERT_TRUE(skin);
    // Find follows the names link by link, so renaming any entity on this path makes it return
    // null.
    const Entity* drawnHolder = skin->Root()->Find("Body/ArmR/HandR/HomeMadeWeapon");
    ASSERT_NE(drawnHolder, nullptr);
    EXPECT_NE(drawnHolder->GetComponent<SliceDetection>(), nullptr);
    EXPECT_NE(drawnHolder->GetComponent<LimbSliceEdge>(), nullptr);
    ASSERT_NE(drawnHolder->GetComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(drawnHolder->GetComponent<BoxCollider>()->isTrigger);
}

// The real character with sword 7 in hand cuts a crate through the edge of the sword it shows.
TEST_F(SliceContent, PlayerCutsWithTheEdgeOfTheSelectedSword) {
    // The choice has to be stored before LoadDate, and both come before the player is created, so
    // that it appears with sword 7.
    store.SetInt("weaponSelect", 7);
    DateManager::Instance().LoadDate();
    // Put 20 units aside, away from the fixture's own player at the origin.
    Entity* root =
        world->Instantiate(Template::Load("Player/Player").get(), vec3(20, 0, 0), quat(1, 0, 0, 0));
    ASSERT_TRUE(root);
    // One frame lets the new player set itself up, so that its current weapon can be read below.
    world->Frame(1 / 30.f);
    auto* p = root->GetComponent<PlayerController>();
    EXPECT_TRUE(p->cuttableLayer.Contains(ProjectSettings::Get().LayerFromName("Cuttable")));
    // Large pieces are moved to layer 9, so the player must search it too if they are to be cut
    // again.
    EXPECT_TRUE(p->cuttableLayer.Contains(9));
    Entity* sword = p->swordMesh.at(0)->currentWeapon.Get();
    ASSERT_EQ(sword->Name(), "Sword7");
    // Read from the sword in its present pose, so the crate lands at the blade wherever the hand
    // holds it.
    const vec3 at = sword->Find("Edge")->transform.Position();
    Ref<Entity> crate =
        world->Instantiate(Template::Load("Props/Crate").get(), at + vec3(0, 0.2f, 0), quat(1, 0, 0, 0));
    // No frame runs between placing the crate and the cut, so the physics has to be told of the
    // new position here.
    Physics::SyncTransforms();
    p->Slice(0);
    ASSERT_EQ(p->cutPlane.size(), 1u);
    // The edge used must belong to the sword on show, not to another one under the same player.
    EXPECT_TRUE(p->cutPlane[0]->GetEntity()->IsChildOf(sword));
    EXPECT_FALSE(crate->ActiveSelf());
    EXPECT_EQ(RootsNamed("Crate_").size(), 2u);
}

// Each prop kind reacts to a cut in its own way.
TEST_F(SliceContent, PropsAreCuttableAndReactByKind) {
    const int cuttable = ProjectSettings::Get().LayerFromName("Cuttable");
    // The fixture works with the constant and the templates with the settings file; the two
    // numbers must agree.
    ASSERT_EQ(cuttable, kCuttable);
    for (const char* name : {"Crate", "Barrel", "Pillar", "Fence", "Grass01"}) {
        SCOPED_TRACE(name);
        auto tpl = Template::Load(std::string("Props/") + name);
        ASSERT_TRUE(tpl);
        Ref<Entity> prop = world->Instantiate(tpl.get(), vec3(0, 0, 1.3f), quat(1, 0, 0, 0));
        EXPECT_TRUE(prop->CompareTag("Cuttable"));
        EXPECT_EQ(prop->Layer(), cuttable);
        // Lift it so the edge's plane (y = 1) runs through it.
        const Bounds b = prop->GetComponent<Collider>()->GetBounds();
        // Aligns the middle of the bounds, wherever the prop has its origin: a centre at 0.4 is
        // raised by 0.6.
        prop->transform.SetPosition(prop->transform.Position() + vec3(0, 1 - b.center.y, 0));
        Physics::SyncTransforms();
        player->Slice(0);
        EXPECT_FALSE(prop->ActiveSelf());
        const auto pieces = RootsNamed(std::string(name) + "_");
        ASSERT_EQ(pieces.size(), 2u);
        for (Entity* piece : pieces) {
            auto* rb = piece->GetComponent<Rigidbody>();
            const std::string kind = name;
            if (kind == "Pillar") {
                ASSERT_NE(rb, nullptr);
                // Plain debris has a mass of 1, so anything above that shows the pillar's own mass
                // was applied.
                EXPECT_GT(rb->mass, 1) << "heavy";
            }
            if (kind == "Fence") {
                auto* mark = piece->GetComponent<SetMaterialWhenCut>();
                ASSERT_NE(mark, nullptr);
                // The mark on the piece carries the cut material over to later cuts.
                EXPECT_EQ(mark->matCut.path, "Materials/CutWood");
            }
            if (kind == "Grass01") {
                EXPECT_NE(piece->Layer(), 9);
            }
        }
        if (std::string(name) == "Barrel") {
            const auto blasts = RootsNamed("Blast");
            // The blast is a root of its own; under the barrel it would be switched off along with
            // it.
            ASSERT_EQ(blasts.size(), 1u);
            auto* fx = blasts[0]->GetComponent<FxInstantiateAfterSlice>();
            ASSERT_NE(fx, nullptr);
            ASSERT_TRUE(fx->fxChild);
            EXPECT_FALSE(fx->fxChild->ActiveSelf());
            // 40 frames of 0.02 make 0.8 s.
            for (int i = 0; i < 40; ++i) world->Frame(0.02f);
            EXPECT_TRUE(fx->fxChild->ActiveSelf()) << "the blast goes off after its delay";
            // Spent, it removes itself: a cut barrel leaves only its pieces behind.
            const Ref<Entity> spent(blasts[0]);
            // Ends at 1.6 s after the cut, or sooner if the blast has gone too early; the last
            // loop goes on to 2.4 s.
            for (int i = 0; i < 40 && spent; ++i) world->Frame(0.02f);
            EXPECT_TRUE(spent) << "not before its flash has played out";
            for (int i = 0; i < 40; ++i) world->Frame(0.02f);
            EXPECT_FALSE(spent) << "gone two seconds after the cut";
        }
        // Removed at once, so that the next prop is cut with nothing left over from this one
        // within reach of the edge.
        for (Entity* piece : pieces) world->DestroyImmediate(piece);
        world->DestroyImmediate(prop.Get());
    }
}

}  // namespace
}  // namespace game
