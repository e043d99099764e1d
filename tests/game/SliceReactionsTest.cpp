#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManager.h"
#include "game/effects/ActiveParticuleOnDestroy.h"
#include "game/effects/AddRigidbodyOnDestroy.h"

namespace game {
namespace {

using namespace engine;

// The prepared effect comes on when its entity is removed in play; not while quitting, not once
// the game manager is gone, and not when the effect itself is gone.
TEST(SliceReactions, EffectComesOnAtRemovalOnlyDuringPlay) {
    enum Ending { InPlay, Quitting, ManagerGone, EffectGone };
    for (Ending ending : {InPlay, Quitting, ManagerGone, EffectGone}) {
        SCOPED_TRACE(ending);
        World world;
        Entity* gmEntity = world.CreateEntity("GameManager");
        auto* gm = gmEntity->AddComponent<GameManager>();
        gm->SetEnabled(false);  // found, but its level loading is not under test
        Ref<Entity> fx = world.CreateEntity("Smoke");
        fx->SetActive(false);
        Entity* owner = world.CreateEntity("Barrel");
        auto* c = owner->AddComponent<ActiveParticuleOnDestroy>();
        c->particuleToActivateWhenDestroy = fx;
        world.Frame(0.02f);
        ASSERT_EQ(c->gm.Get(), gm);
        if (ending == Quitting) gm->quitting = true;
        if (ending == ManagerGone) world.DestroyImmediate(gmEntity);
        if (ending == EffectGone) world.DestroyImmediate(fx.Get());
        world.Destroy(owner);
        world.Frame(0.02f);
        if (fx) {
            EXPECT_EQ(fx->ActiveSelf(), ending == InPlay);
        }
        EXPECT_EQ(static_cast<bool>(fx), ending != EffectGone);
    }
}

TEST(SliceReactions, RemovalGivesTheOtherEntityOneBody) {
    World world;
    Entity* support = world.CreateEntity("Support");
    Entity* shelf = world.CreateEntity("Shelf");
    Entity* crate = world.CreateEntity("Crate");
    crate->AddComponent<Rigidbody>()->mass = 3;
    support->AddComponent<AddRigidbodyOnDestroy>()->objectAddRb = shelf;
    support->AddComponent<AddRigidbodyOnDestroy>()->objectAddRb = crate;
    support->AddComponent<AddRigidbodyOnDestroy>();  // nothing named: nothing to do
    world.Destroy(support);
    world.Frame(0.02f);
    EXPECT_EQ(shelf->GetComponents<Rigidbody>().size(), 1u);
    ASSERT_EQ(crate->GetComponents<Rigidbody>().size(), 1u);
    EXPECT_FLOAT_EQ(crate->GetComponent<Rigidbody>()->mass, 3);
}

}  // namespace
}  // namespace game
