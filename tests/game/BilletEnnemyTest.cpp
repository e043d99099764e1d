/*
 * Drives a two-part enemy through small scenes: a BilletEnnemy, and a separate BilletFollow body
 * that tracks an anchor on it. The tests build the pair with MakeBillet, step frames so that
 * follow, death and attack code can run, then read isDie, the player's nbrKill or a Ref to the
 * entity. Losing the body is what kills the enemy, so the cases differ in how the body goes away.
 * The others check that wave counting and missiles pass the enemy by, and whom its own missiles
 * kill.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/enemies/BilletFollow.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// Plain pointers into the scene's world, which owns the objects. They do not notice a destruction,
// so a test that expects the enemy to vanish takes a Ref to its entity first.
struct Billet {
    BilletEnnemy* enemy = nullptr;
    BilletFollow* body = nullptr;
    Entity* weapon = nullptr;
};

// A billet enemy and its body side by side under one root, as the templates pair them: the body
// follows an anchor of the enemy.
Billet MakeBillet(EnemyScene& s, const vec3& at, const std::function<void(BilletEnnemy&)>& setup = {}) {
    Billet b;
    Entity* root = s.world.CreateEntity("Billet");
    Entity* e = s.world.CreateEntity("Enemy", root);
    // The enemy stays inactive until its fields and the caller's setup are in place, so activation
    // sees the final values.
    e->SetActive(false);
    e->transform.SetPosition(at);
    Entity* anchor = s.world.CreateEntity("BodyAnchor", e);
    anchor->transform.SetLocalPosition({0, 1, 0});
    Entity* muzzle = s.world.CreateEntity("Muzzle", s.world.CreateEntity("Gun", e));
    muzzle->transform.SetLocalPosition({0, 1.2f, 0.6f});
    b.weapon = s.world.CreateEntity("Weapon", e);
    b.enemy = e->AddComponent<BilletEnnemy>();
    b.enemy->launchProj = muzzle;
    b.enemy->weaponMesh = b.weapon;
    b.enemy->rangeDetectPlayer = 30;
    b.enemy->speedRotation = 5;
    b.enemy->timeBetweenAttack = 2;
    // Runs after the defaults above, so a caller can override them, as the wave test does by
    // setting rangeDetectPlayer to 0.
    if (setup) setup(*b.enemy);
    e->SetActive(true);
    // A sibling of the enemy, not a child: its position comes through the anchor, not from the
    // hierarchy. An enemy at {2, 0, 0} puts the anchor, and so the body, at {2, 1, 0}.
    Entity* body = s.world.CreateEntity("Body", root);
    body->AddComponent<Rigidbody>()->isKinematic = true;
    body->AddComponent<BoxCollider>();
    b.body = body->AddComponent<BilletFollow>();
    b.body->billetTransformToFollow = anchor;
    return b;
}

TEST(BilletEnnemies, TheBodyFollowsAndItsCutKillsTheEnemyOnce) {
    // The mesh slicer switches the body off; a later destruction (or both) must not kill twice.
    enum class End { SwitchedOff, Destroyed, SwitchedOffThenDestroyed };
    for (End end : {End::SwitchedOff, End::Destroyed, End::SwitchedOffThenDestroyed}) {
        EnemyScene s;
        s.StartLevel();
        s.player->GetTransform().SetPosition({0, 0, 20});
        Billet b = MakeBillet(s, {2, 0, 0}, [](BilletEnnemy& e) {
            e.swordEnnemy = true;
            e.speedRun = 1;
        });
        s.Frames(3);
        // Computed from the enemy's present position, since speedRun lets it move from where it
        // was placed.
        const vec3 anchor = b.enemy->GetTransform().Position() + vec3(0, 1, 0);
        EXPECT_NEAR(glm::distance(b.body->GetTransform().Position(), anchor), 0, 0.05f);
        // Taken while the enemy still exists; Get() yields null once the entity is gone, where
        // b.enemy would dangle.
        Ref<Entity> enemy = b.enemy->GetEntity();
        Entity* body = b.body->GetEntity();
        // The two conditions overlap on purpose: SwitchedOff runs this line alone, Destroyed the
        // next one alone, and SwitchedOffThenDestroyed both within the same frame.
        if (end != End::Destroyed) body->SetActive(false);
        if (end != End::SwitchedOff) s.world.Destroy(body);
        s.Frames(1);
        EXPECT_FALSE(enemy.Get()) << int(end);
        EXPECT_EQ(s.player->nbrKill, 1) << int(end);
        EXPECT_EQ(b.weapon->Parent(), nullptr) << int(end);  // dropped as debris
        // Extra frames give a late second kill the chance to show up in the count.
        s.Frames(3);
        EXPECT_EQ(s.player->nbrKill, 1) << int(end);
    }
}

TEST(BilletEnnemies, NeitherAParentSwitchedOffNorTheLevelGoingAwayKills) {
    EnemyScene s;
    s.StartLevel();
    Billet b = MakeBillet(s, {2, 0, 0});
    s.Frames(2);
    Entity* root = b.enemy->GetEntity()->Parent();
    // The body goes inactive here through its parent, while its own switch is untouched. That is
    // the difference from a cut, which switches off the body itself.
    root->SetActive(false);
    root->SetActive(true);
    s.Frames(1);
    EXPECT_FALSE(b.enemy->isDie);
    EXPECT_EQ(s.player->nbrKill, 0);
    // The program's end: the destroy handlers see the quit and count nothing.
    s.gm->quitting = true;
    // Without the quitting flag set beforehand, this same call is a kill, as the Destroyed case of
    // the test above shows.
    s.world.Destroy(b.body->GetEntity());
    s.Frames(1);
    EXPECT_FALSE(b.enemy->isDie);
    EXPECT_EQ(s.player->nbrKill, 0);
}

TEST(BilletEnnemies, TheWaveTestAndProjectilesDoNotSeeIt) {
    EnemyScene s;
    s.StartLevel();
    s.player->GetTransform().SetPosition({0, 0, 30});
    Billet b = MakeBillet(s, {0, 0, 0}, [](BilletEnnemy& e) { e.rangeDetectPlayer = 0; });
    Entity* level = s.world.CreateEntity("Level");
    auto* lm = level->AddComponent<LevelManager>();
    // The wave holds just this living enemy, so a finished wave means that it was not counted.
    lm->wave1 = {b.enemy->GetEntity()};
    s.Frames(1);
    EXPECT_TRUE(lm->IsWaveFinish());
    // A missile flying through it neither kills it nor stops.
    auto tpl = EnemyScene::ProjectileTemplate<Missile>("Shot", 0, [](Missile& m) { m.speed = 8; });
    Entity* shot = s.world.Instantiate(tpl.get(), {0, 1, -3}, quat(1, 0, 0, 0));
    Ref<Entity> alive = shot;
    // At speed 8 the missile covers 6.4 units, from z = -3 to about 3.4, and so passes the enemy
    // at z = 0.
    s.Seconds(0.8f);
    EXPECT_FALSE(b.enemy->isDie);
    EXPECT_TRUE(alive.Get());
}

TEST(BilletEnnemies, ItsMissilesHaveNoLauncherSoOnlyHomingOnesKillEnemies) {
    struct Case {
        bool homing;
        bool victimDies;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        EnemyScene s;
        s.StartLevel();
        // The victim at z = 4 stands between the shooter at 0 and the player at 12, so a shot
        // aimed at the player crosses it.
        s.player->GetTransform().SetPosition({0, 0, 12});
        EnnemyController* victim =
            s.MakeEnemy("Victim", {0, 0, 4}, 180, [](EnnemyController& e) { e.rangeDetectPlayer = 0; });
        auto straight = EnemyScene::ProjectileTemplate<Missile>("Shot", 0, [](Missile& m) { m.speed = 8; });
        auto homing = EnemyScene::ProjectileTemplate<FollowerMissile>("Shot", 0, [](FollowerMissile& m) {
            m.speed = 8;
            // Five seconds outlast the 1.5 s run, so the homing missile flies straight too: the
            // cases differ in the kind of missile, not in its path.
            m.waitTimeBeforeFollowMin = m.waitTimeBeforeFollowMax = 5;
        });
        Billet b = MakeBillet(s, {0, 0, 0}, [&](BilletEnnemy& e) {
            e.gunEnnemy = true;
            e.nbrMissileShootSameTime = 1;
            e.firstAttackWithoutWait = true;
            e.attackInstantly = true;
            e.shootInstantly = true;
            e.missileShoot = Asset<Template>(c.homing ? homing : straight);
        });
        s.Seconds(1.5f);
        EXPECT_EQ(victim->isDie, c.victimDies) << c.homing;
        // Shows that an attack took place; otherwise the case where the victim survives would also
        // pass with no shot fired.
        EXPECT_TRUE(b.enemy->isAttacking || b.enemy->lastTimeAttack > 0) << c.homing;
    }
}

}  // namespace
}  // namespace game
