/*
 * Builds gunners, throwers, billets, turrets and traps in a small scene and compares what each one
 * answers for its wind-up with the time its routine really takes to let the first projectile go.
 * Enemy, Billet and Turret set up the shooter and hand back a Shooter, two closures that hide the
 * concrete class, so that one loop can drive every kind. For each case the loop asks for the
 * wind-up, starts the level, steps until an attack or a projectile shows, and steps on until the
 * projectile exists. Both clock readings come from the scene's world, so the result does not
 * depend on real time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/BallThrower.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/enemies/TankMovement.h"
#include "game/enemies/TrapThrowMissile.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

// The bot times a shot still to leave by the shooter's `ShotWindUp`: here each kind of shooter's
// routine is played and its first shot must leave that long after its attack starts, so a routine
// whose waits change without its query (or the other way round) fails.

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// The closures keep a bare pointer to the component, so a Shooter may be called only while the
// scene that made it is alive.
struct Shooter {
    std::function<bool()> attacking;
    std::function<float()> windUp;
};

// Works for any class that has an `isAttacking` member and a `ShotWindUp()`; the shooters need no
// common base for it.
template <class C>
Shooter Of(C* c) {
    return {[c] { return c->isAttacking; }, [c] { return c->ShotWindUp(); }};
}

// The test counts entities by the name "Shot", so the name here and the one in `fired` must stay
// equal. The very low speed keeps the projectile from getting far while the test looks for it.
std::shared_ptr<Template> Shot() {
    return EnemyScene::ProjectileTemplate<Missile>("Shot", 0, [](Missile& m) { m.speed = 0.01f; });
}

Shooter Enemy(EnemyScene& s, const std::shared_ptr<Template>& shot,
              const std::function<void(EnnemyController&)>& kind) {
    return Of(s.MakeEnemy("Enemy", {0, 0, 0}, 0, [&](EnnemyController& x) {
        x.missileShoot = Asset<Template>(shot);
        x.attackInstantly = true;
        x.shootInstantly = true;
        x.nbrMissileShootSameTime = 1;
        x.timeBetweenAttack = 20;
        // Runs after the shared values, so a case can override any of them.
        kind(x);
    }));
}

Shooter Billet(EnemyScene& s, const std::shared_ptr<Template>& shot,
               const std::function<void(BilletEnnemy&)>& kind) {
    Entity* e = s.world.CreateEntity("Billet");
    // Kept inactive while it is put together, so the billet goes live with its launch point,
    // projectile and case flags already set.
    e->SetActive(false);
    // The inner call makes Gun under the billet and the outer one Muzzle under Gun, so the muzzle
    // follows both.
    Entity* muzzle = s.world.CreateEntity("Muzzle", s.world.CreateEntity("Gun", e));
    muzzle->transform.SetLocalPosition({0, 1.2f, 0.6f});
    auto* b = e->AddComponent<BilletEnnemy>();
    b->launchProj = muzzle;
    b->rangeDetectPlayer = 30;
    b->speedRotation = 5;
    b->timeBetweenAttack = 20;
    b->missileShoot = Asset<Template>(shot);
    b->attackInstantly = true;
    b->shootInstantly = true;
    b->nbrMissileShootSameTime = 1;
    kind(*b);
    e->SetActive(true);
    return Of(b);
}

// T must be named at the call, because it cannot be deduced from a lambda passed as a
// std::function.
template <class T>
Shooter Turret(EnemyScene& s, const std::shared_ptr<Template>& shot,
               const std::function<void(T&)>& kind = {}) {
    Entity* root = s.world.CreateEntity("Turret");
    root->SetActive(false);
    // Kinematic, so neither gravity nor contacts move the turret while it is timed.
    root->AddComponent<Rigidbody>()->isKinematic = true;
    root->AddComponent<BoxCollider>();
    Entity* muzzle = s.world.CreateEntity("Muzzle", s.world.CreateEntity("Barrel", root));
    muzzle->transform.SetLocalPosition({0, 1, 1.3f});
    T* t = root->AddComponent<T>();
    t->launchProj = muzzle;
    t->rangeDetectPlayer = 30;
    t->speedRotation = 50;
    t->timeBetweenAttack = 20;
    // Far enough back that the interval does not hold up the first attack: at time 0 the last one
    // lies 100 behind, against an interval of 20.
    t->lastTimeAttack = -100;
    t->attackInstantly = true;
    t->nbrMissileShootSameTime = 1;
    t->missileShoot = Asset<Template>(shot);
    // Being in a template, the assignment is dropped for a T without this member instead of
    // failing to compile. The 20 covers the player, who stands 8 away.
    if constexpr (requires { t->rangeToShoot; }) t->rangeToShoot = 20;
    // Calling an empty std::function throws, and cases without settings of their own leave it
    // empty.
    if (kind) kind(*t);
    root->SetActive(true);
    return Of(t);
}

TEST(ShotWindUps, EveryShootersFirstShotLeavesItsWindUpAfterItsAttackStarts) {
    // Holds a maker instead of a finished shooter, since the scene it belongs to is created only
    // inside the loop.
    struct Case {
        std::string what;
        std::function<Shooter(EnemyScene&, const std::shared_ptr<Template>&)> make;
        float expected;  // the wind-up the query is to give for this set-up
    };
    const Case cases[] = {
        {"gun", [](auto& s, auto& t) { return Enemy(s, t, [](EnnemyController& x) { x.gunEnnemy = true; }); },
         EnnemyController::kGunWindUp},
        {"gun, first attack without wait",
         [](auto& s, auto& t) {
             return Enemy(s, t, [](EnnemyController& x) {
                 x.gunEnnemy = true;
                 x.firstAttackWithoutWait = true;
             });
         },
         0},
        {"shuriken thrower",
         [](auto& s, auto& t) {
             return Enemy(s, t, [](EnnemyController& x) {
                 x.shurikenMode = true;
                 x.timeLaunch = 0.9f;
             });
         },
         0.9f},
        {"thrower, whatever its first-attack flag",
         [](auto& s, auto& t) {
             return Enemy(s, t, [](EnnemyController& x) {
                 x.throwObject = true;
                 x.firstAttackWithoutWait = true;
             });
         },
         EnnemyController::kThrowWindUp},
        {"billet gunner",
         [](auto& s, auto& t) { return Billet(s, t, [](BilletEnnemy& x) { x.gunEnnemy = true; }); },
         BilletEnnemy::kGunWindUp},
        {"billet shuriken thrower",
         [](auto& s, auto& t) {
             return Billet(s, t, [](BilletEnnemy& x) {
                 x.shurikenMode = true;
                 x.timeLaunch = 0.4f;
             });
         },
         0.4f},
        {"tank", [](auto& s, auto& t) { return Turret<TankMovement>(s, t); }, turret::kWindUp},
        {"tank, first attack without wait",
         [](auto& s, auto& t) {
             return Turret<TankMovement>(s, t, [](TankMovement& x) { x.firstAttackWithoutWait = true; });
         },
         0},
        {"missile trap", [](auto& s, auto& t) { return Turret<TrapThrowMissile>(s, t); }, turret::kWindUp},
        {"rifle turret",
         [](auto& s, auto& t) {
             return Turret<TrapThrowMissile>(s, t, [](TrapThrowMissile& x) { x.isRifle = true; });
         },
         0},
        {"ball thrower", [](auto& s, auto& t) { return Turret<BallThrower>(s, t); }, turret::kWindUp},
    };
    for (const Case& c : cases) {
        EnemyScene s;
        // Straight ahead of the shooters on +Z, within the detection range of 30 set for billets
        // and turrets.
        s.player->GetTransform().SetPosition({0, 0, 8});
        const std::shared_ptr<Template> shot = Shot();
        const Shooter shooter = c.make(s, shot);
        // Read as the bot reads it before the attack: a first attack without wait spends its flag.
        const float windUp = shooter.windUp();
        EXPECT_FLOAT_EQ(windUp, c.expected) << c.what;
        s.StartLevel();
        // An attack without a wind-up may start and end within its frame.
        auto fired = [&] { return s.CountNamed("Shot") > 0; };
        s.Until([&] { return shooter.attacking() || fired(); }, 3);
        // Until can also end because its limit ran out, so the condition is checked again before
        // the start time is taken.
        ASSERT_TRUE(shooter.attacking() || fired()) << c.what;
        const double started = s.world.time.time;
        s.Until(fired, 5);
        ASSERT_TRUE(fired()) << c.what;
        const double left = s.world.time.time;
        // The routine resumes on the first frame its wait has run out.
        EXPECT_GE(left - started, windUp - 1e-3) << c.what;
        // With the shuriken thrower's 0.9 the measured time must lie between 0.899 and 0.901 plus
        // one frame step. The 0.001 on either side absorbs rounding in the clock.
        EXPECT_LT(left - started, windUp + EnemyScene::kDt + 1e-3) << c.what;
    }
}

}  // namespace
}  // namespace game
