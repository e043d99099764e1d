#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManager.h"
#include "game/effects/ActiveParticuleOnDestroy.h"
#include "game/effects/AddRigidbodyOnDestroy.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/FxInstantiateAfterSlice.h"
#include "tests/game/SliceTestScene.h"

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

// The blast waits its scaled delay, then frees and throws every body around it but the player's,
// and kills the living enemies it reaches, walls or not.
TEST_F(SliceScene, DelayedBlastThrowsBodiesAndKillsEnemiesButSparesThePlayer) {
    auto* playerBody = player->GetEntity()->AddComponent<Rigidbody>();
    playerBody->useGravity = false;
    player->GetEntity()->AddComponent<BoxCollider>();

    Entity* blast = world->CreateEntity("Blast");
    blast->transform.SetLocalPosition(vec3(0, 0, 4));
    Ref<Entity> fx = world->CreateEntity("Flash", blast);
    fx->SetActive(false);
    Entity* wall = world->CreateEntity("Wall");
    wall->transform.SetLocalPosition(vec3(2, 1, 4));
    wall->AddComponent<BoxCollider>()->size = vec3(0.2f, 3, 3);
    Entity* crate = Crate("Crate", vec3(-2, 1, 4));
    auto* crateBody = crate->AddComponent<Rigidbody>();
    crateBody->useGravity = false;
    crateBody->SetConstraints(RigidbodyConstraints::FreezePosition | RigidbodyConstraints::FreezeRotation);
    auto tpl = Template::Load("Enemies/SwordRunner");
    ASSERT_TRUE(tpl);
    Ref<Entity> enemy = world->Instantiate(tpl.get(), vec3(3.5f, 0, 4), quat(1, 0, 0, 0));  // behind the wall
    ASSERT_TRUE(enemy);
    auto* ennemy = enemy->GetComponent<EnnemyController>();

    auto* c = blast->AddComponent<FxInstantiateAfterSlice>();
    c->delay = 0.5f;
    c->fxChild = fx;
    c->radius = 5;
    c->power = 500;
    world->time.timeScale = 0;  // the thumb is lifted: the fuse does not burn
    for (int i = 0; i < 40; ++i) world->Frame(0.02f);
    EXPECT_FALSE(fx->ActiveSelf());
    world->time.timeScale = 1;
    const double lit = world->time.time;
    while (world->time.time < lit + 0.45) world->Frame(0.02f);
    EXPECT_FALSE(fx->ActiveSelf());
    EXPECT_FALSE(ennemy->isDie);
    while (world->time.time < lit + 0.55) world->Frame(0.02f);
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_EQ(crateBody->Constraints(), RigidbodyConstraints::None);
    world->Frame(0.02f);
    EXPECT_LT(crateBody->Velocity().x, -0.5f) << "thrown away from the blast";
    EXPECT_GT(crateBody->Velocity().y, 3) << "and mostly up";
    EXPECT_EQ(playerBody->Velocity(), vec3(0)) << "the player's body never moves";
    EXPECT_TRUE(ennemy->isDie);
}

}  // namespace
}  // namespace game
