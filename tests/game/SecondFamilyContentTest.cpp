/*
 * Loads enemy, projectile and prop templates by path into a test scene and checks them through
 * their components. The first test walks a table of paths, runs two frames on each and applies
 * whichever checks match the components it finds, so one loop body serves quite different kinds.
 * The second starts a level around one thrower and inspects the missiles it spawns. Both place
 * objects through a shared helper that turns them half round, so they face down negative z, where
 * the player stands.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/BallThrower.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/enemies/BilletFollow.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/TankMovement.h"
#include "game/enemies/TrapThrowMissile.h"
#include "game/projectiles/BounceBall.h"
#include "game/projectiles/BouncyMissile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// Returns null when the template does not load, so callers assert on the result before using it.
Entity* Place(EnemyScene& s, const std::string& path, const vec3& at) {
    auto tpl = Template::Load(path);
    if (!tpl) return nullptr;
    return s.world.Instantiate(tpl.get(), at, math::Euler(0, 180, 0));
}

// Every new template loads cleanly and gives its component what it needs to act.
TEST(SecondFamilyContent, EveryTemplateLoadsWithItsReferencesInPlace) {
    const char* const paths[] = {"Projectiles/Shuriken", "Projectiles/Ball", "Enemies/Tank", "Enemies/MissileTrap",
                                 "Enemies/RifleTurret", "Enemies/BallThrower", "Enemies/BilletGunner",
                                 "Enemies/BilletShuriken", "Enemies/BilletFireBreather", "Enemies/EnemyBase",
                                 "Props/ArenaWall"};
    for (const char* path : paths) {
        // A new scene for each path keeps one template's entities out of the next one's checks.
        EnemyScene s;
        s.player->GetTransform().SetPosition({0, 0, -40});
        // Capture starts before the template is loaded, so errors from loading and from the two
        // frames after it are counted together.
        LogCapture cap;
        Entity* e = Place(s, path, {0, 0, 10});
        ASSERT_NE(e, nullptr) << path;
        s.Frames(2);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0) << path << ": " << (cap.lines.empty() ? "" : cap.lines.front().text);
        if (auto* m = e->GetComponent<BouncyMissile>()) {
            EXPECT_TRUE(m->colliderShuriken) << path;
            // The spinner is the root's first grandchild. The conditional keeps a root without
            // children from being dereferenced, and the assert then reports it.
            Entity* spinner = e->Child(0) ? e->Child(0)->Child(0) : nullptr;
            ASSERT_NE(spinner, nullptr) << path;
            EXPECT_GE(spinner->ChildCount(), 2) << path << ": the two blades";
            EXPECT_FALSE(e->CompareTag("Cuttable"));
        }
        // Generic because the three turret kinds are separate types that share these field names.
        // A null argument means the template is not of that kind, and nothing is checked.
        auto turret = [&](auto* t) {
            if (!t) return;
            EXPECT_TRUE(t->launchProj && t->launchProj->Parent()) << path;
            EXPECT_TRUE(t->muzzleFlash) << path;
            EXPECT_TRUE(t->missileShoot.Get()) << path;
            EXPECT_FALSE(e->CompareTag("Cuttable")) << path << ": its own shots would explode on it";
            EXPECT_EQ(e->Layer(), 12) << path << ": the blade cuts it";
        };
        turret(e->GetComponent<TankMovement>());
        turret(e->GetComponent<TrapThrowMissile>());
        turret(e->GetComponent<BallThrower>());
        if (auto* b = e->GetComponent<BallThrower>()) {
            EXPECT_TRUE(b->weaponMesh) << path;
            ASSERT_TRUE(b->missileShoot.Get() && b->missileShoot->Root());
            EXPECT_NE(b->missileShoot->Root()->GetComponent<BounceBall>(), nullptr);
        }
        if (auto* billet = e->GetComponentInChildren<BilletEnnemy>()) {
            auto bodies = e->GetComponentsInChildren<BilletFollow>();
            ASSERT_EQ(bodies.size(), 1u) << path;
            ASSERT_TRUE(bodies[0]->billetTransformToFollow) << path;
            // Climbing from the followed transform must lead back to this same billet, which
            // proves the body is tied to its own figure.
            EXPECT_EQ(bodies[0]->billetTransformToFollow->GetComponentInParent<BilletEnnemy>(), billet) << path;
            EXPECT_TRUE(billet->anim) << path;
            EXPECT_TRUE(billet->launchProj && billet->launchProj->Parent()) << path;
            EXPECT_TRUE(billet->muzzleFlash) << path;
            // Nothing of the figure can be touched: only the log is solid.
            for (Collider* c : billet->GetEntity()->GetComponentsInChildren<Collider>()) ADD_FAILURE() << c->GetEntity()->Path();
            EXPECT_EQ(bodies[0]->GetEntity()->Layer(), 12) << path;
        }
        if (auto* base = e->GetComponent<EnemyBase>()) {
            EXPECT_TRUE(base->spawnPos) << path;
            ASSERT_TRUE(base->ennemyToSpawn.Get() && base->ennemyToSpawn->Root());
            EXPECT_NE(base->ennemyToSpawn->Root()->GetComponent<EnnemyController>(), nullptr);
            EXPECT_GT(base->timeBetweenSpawn, 0);
        }
    }
}

// The shuriken thrower's attack throws real shurikens: each flies from its first physics step
// along the thrower's facing at its floor speed.
TEST(SecondFamilyContent, TheShurikenThrowerThrowsShurikensThatFlyAtOnce) {
    EnemyScene s;
    s.player->GetTransform().SetPosition({0, 0, 0});
    Entity* e = Place(s, "Enemies/ShurikenThrower", {0, 0, 14});
    ASSERT_NE(e, nullptr);
    auto* thrower = e->GetComponent<EnnemyController>();
    thrower->firstAttackWithoutWait = true;
    thrower->nbrMissileShootSameTime = 3;
    s.StartLevel();
    // Puts the last attack far in the past, so that no waiting time is left over from it.
    thrower->lastTimeAttack = -100;
    // The wait ends at the first shuriken. Finding three straight afterwards shows that they are
    // thrown together, not one after another.
    s.Until([&] { return !s.world.FindObjectsOfType<BouncyMissile>().empty(); }, 3);
    auto shurikens = s.world.FindObjectsOfType<BouncyMissile>();
    ASSERT_EQ(shurikens.size(), 3u);
    s.Frames(1);
    for (BouncyMissile* m : shurikens) {
        EXPECT_EQ(m->ennemyLauncher.Get(), thrower);
        const vec3 v = m->GetEntity()->GetComponent<Rigidbody>()->Velocity();
        EXPECT_NEAR(glm::length(v), m->minVelocity, 1e-3f);
        EXPECT_LT(v.z, 0);  // toward the player
    }
}

}  // namespace
}  // namespace game
