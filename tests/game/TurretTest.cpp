#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/enemies/BallThrower.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/TankMovement.h"
#include "game/enemies/TrapThrowMissile.h"
#include "game/level/LevelManager.h"
#include "game/projectiles/BounceBall.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// A turret's body: a box at `at` facing +Z, with a barrel holding the muzzle (which carries the
// flash, and for the trap the loaded projectile's model).
template <class T>
T* MakeTurret(EnemyScene& s, const vec3& at, const std::function<void(T&)>& setup = {}) {
    Entity* root = s.world.CreateEntity("Turret");
    // Kept inactive until the fields are filled in and `setup` has run; the activation at the end
    // is what wakes the turret. `setup` comes after the defaults below, so a test can override
    // them.
    root->SetActive(false);
    root->transform.SetPosition(at);
    root->AddComponent<Rigidbody>()->isKinematic = true;
    root->AddComponent<BoxCollider>();
    Entity* barrel = s.world.CreateEntity("Barrel", root);
    barrel->transform.SetLocalPosition({0, 1, 0.5f});
    Entity* muzzle = s.world.CreateEntity("Muzzle", barrel);
    muzzle->transform.SetLocalPosition({0, 0, 0.8f});
    auto* flash = muzzle->AddComponent<ParticleSystem>();
    flash->playOnAwake = false;
    flash->looping = false;
    T* t = root->AddComponent<T>();
    t->launchProj = muzzle;
    t->muzzleFlash = flash;
    // Thirty units takes in the players placed 13 to 20 units away in the firing tests and leaves
    // out the one at 50 in the kill test.
    t->rangeDetectPlayer = 30;
    t->speedRotation = 50;
    t->timeBetweenAttack = 1;
    t->nbrMissileShootSameTime = 1;
    if (setup) setup(*t);
    root->SetActive(true);
    return t;
}

// At 0.01 units a second a shot barely leaves the muzzle, so it hits nothing during a test, and
// both its count and its heading can still be read seconds later.
std::shared_ptr<Template> Shot() {
    return EnemyScene::ProjectileTemplate<Missile>("Shot", 0, [](Missile& m) { m.speed = 0.01f; });
}

TEST(Turrets, ATankDrivesToRangeThenStopsAndFiresItsVolley) {
    struct Case {
        int count;
        std::vector<float> yaws;  // of the missiles, from straight ahead
    };
    // Neighbouring missiles are 20 degrees apart and the fan is centred on straight ahead: an odd
    // count has one at 0, an even count straddles it at -10 and 10, and a count of 0 fires
    // nothing.
    const Case cases[] = {{3, {0, -20, 20}}, {2, {-10, 10}}, {1, {0}}, {0, {}}};
    for (const Case& c : cases) {
        EnemyScene s;
        s.StartLevel();
        s.player->GetTransform().SetPosition({0, 0, 20});
        auto shot = Shot();
        TankMovement* tank = MakeTurret<TankMovement>(s, {0, 0, 0}, [&](TankMovement& t) {
            t.missileShoot = Asset<Template>(shot);
            t.nbrMissileShootSameTime = c.count;
            t.rangeToShoot = 8;
            t.speedRun = 6;
        });
        // Driving: closer every frame, nothing fired.
        s.Seconds(1);
        // One second at 6 units a second gives z = 6, still 14 units from the player and outside
        // the firing range of 8.
        const float z = tank->GetTransform().Position().z;
        EXPECT_NEAR(z, 6, 0.5f) << c.count;
        EXPECT_EQ(s.CountNamed("Shot"), 0);
        // In range it stops; the volley leaves after the 0.75 s wind-up.
        s.Seconds(2);
        // It halts 8 units short of the player, 20 - 8 = 12, reached after 2 s of driving. The
        // clock is now at 3 s, which leaves room for the wind-up and one volley but not for a
        // second one.
        EXPECT_NEAR(tank->GetTransform().Position().z, 12, 0.3f) << c.count;
        const auto shots = s.Named("Shot");
        ASSERT_EQ(shots.size(), c.yaws.size()) << c.count;
        std::vector<float> yaws;
        for (Entity* m : shots) {
            // Yaw is measured from +Z towards +X and rounded to whole degrees, so it can be
            // compared exactly.
            const vec3 f = m->transform.Forward();
            yaws.push_back(std::round(glm::degrees(std::atan2(f.x, f.z))));
        }
        std::vector<float> want = c.yaws;
        // Both lists are sorted because the order in which the missiles of a volley are created is
        // not part of the check.
        std::sort(yaws.begin(), yaws.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(yaws, want) << c.count;
    }
}

TEST(Turrets, AMissileTrapInRifleModeFiresFasterAndReloads) {
    struct Case {
        bool rifle;
        int fewest, most;  // shots in 6 s with a 1 s timer
    };
    for (const Case c : {Case{false, 2, 3}, Case{true, 5, 6}}) {
        EnemyScene s;
        s.StartLevel();
        s.player->GetTransform().SetPosition({0, 0, 15});
        auto shot = Shot();
        TrapThrowMissile* trap = MakeTurret<TrapThrowMissile>(s, {0, 0, 0}, [&](TrapThrowMissile& t) {
            t.missileShoot = Asset<Template>(shot);
            t.isRifle = c.rifle;
        });
        Entity* loaded = trap->launchProj.Get();
        s.Until([&] { return s.CountNamed("Shot") == 1; }, 3);
        // The loaded model left with the shot, and grows back over a second.
        s.Frames(1);
        EXPECT_LT(loaded->transform.LocalScale().x, 0.2f) << c.rifle;
        // (Probed before the rifle's next shot, which takes the loaded model away again.)
        s.Seconds(c.rifle ? 0.9f : 0.3f);
        if (c.rifle) {
            EXPECT_GT(loaded->transform.LocalScale().x, 0.8f);
        } else {
            EXPECT_LT(loaded->transform.LocalScale().x, 0.1f);  // still in its recovery
        }
        s.Seconds(6 - float(s.world.time.time));
        const int shots = s.CountNamed("Shot");
        EXPECT_GE(shots, c.fewest) << c.rifle;
        EXPECT_LE(shots, c.most) << c.rifle;
    }
}

TEST(Turrets, TheLoadedMissileAndTheBarrelComeBackToTheTemplatesScaleShotAfterShot) {
    struct Case {
        bool rifle;
        float every;  // the trap's timer: the rifle's is shorter than its recoil
    };
    const vec3 loadedRest(0.3f, 0.3f, 0.7f);  // the templates scale the loaded model
    for (const Case c : {Case{false, 1}, Case{true, 1}, Case{true, 0.2f}}) {
        EnemyScene s;
        s.StartLevel();
        s.player->GetTransform().SetPosition({0, 0, 15});
        auto shot = Shot();
        TrapThrowMissile* trap = MakeTurret<TrapThrowMissile>(s, {0, 0, 0}, [&](TrapThrowMissile& t) {
            t.missileShoot = Asset<Template>(shot);
            t.isRifle = c.rifle;
            t.timeBetweenAttack = c.every;
            t.launchProj->transform.SetLocalScale(loadedRest);
        });
        Entity* loaded = trap->launchProj.Get();
        Entity* barrel = loaded->Parent();
        vec3 loadedMost(0), barrelMost(0);
        for (int i = 0; i < 8 * 30; ++i) {
            s.Frames(1);
            loadedMost = glm::max(loadedMost, loaded->transform.LocalScale());
            barrelMost = glm::max(barrelMost, barrel->transform.LocalScale());
        }
        ASSERT_GE(s.CountNamed("Shot"), 3) << c.rifle << c.every;
        EXPECT_LE(loadedMost.x, loadedRest.x + 1e-4f) << c.rifle << c.every;
        EXPECT_LE(loadedMost.z, loadedRest.z + 1e-4f) << c.rifle << c.every;
        // The recoil swings the barrel by 0.2 at most about its own unit scale.
        EXPECT_LE(barrelMost.x, 1.2f + 1e-3f) << c.rifle << c.every;
        // Left alone for a while after its last shot, the trap shows its loaded model as made.
        s.player->GetTransform().SetPosition({0, 0, 80});
        s.Seconds(3);
        EXPECT_NEAR(loaded->transform.LocalScale().z, loadedRest.z, 1e-3f) << c.rifle << c.every;
        EXPECT_NEAR(barrel->transform.LocalScale().x, 1, 1e-3f) << c.rifle << c.every;
    }
}

TEST(Turrets, ABallThrowerThrowsOneBallLevelAndOnlyWithACountOfOne) {
    for (int count : {1, 2}) {
        EnemyScene s;
        s.StartLevel();
        // The player stands on a ledge above: the thrower still stays level.
        s.player->GetTransform().SetPosition({0, 5, 12});
        auto tpl = std::make_shared<Template>();
        tpl->name = tpl->path = "Ball";
        {
            auto root = std::make_unique<Entity>("Ball");
            auto* rb = root->AddComponent<Rigidbody>();
            // Without gravity the ball keeps its launch velocity, which is read a few frames after
            // the throw.
            rb->useGravity = false;
            root->AddComponent<SphereCollider>()->radius = 0.3f;
            root->AddComponent<BounceBall>();
            tpl->roots.push_back(std::move(root));
        }
        BallThrower* thrower = MakeTurret<BallThrower>(s, {0, 0, 0}, [&](BallThrower& t) {
            t.missileShoot = Asset<Template>(tpl);
            t.nbrMissileShootSameTime = count;
            t.rangeToShoot = 20;
            t.forceThrow = 8;
            t.firstAttackWithoutWait = true;
            // With the last attack dated 5 s before the start, the 1 s timer has already run out
            // and the throw fits in the 0.3 s that follow.
            t.lastTimeAttack = -5;
        });
        s.Seconds(0.3f);
        EXPECT_NEAR(thrower->GetTransform().Forward().y, 0, 1e-4f);
        const auto balls = s.Named("Ball");
        // A count of 2 gives no ball at all, not two and not one.
        ASSERT_EQ(balls.size(), count == 1 ? 1u : 0u) << count;
        if (count == 1) {
            const vec3 v = balls[0]->GetComponent<Rigidbody>()->Velocity();
            EXPECT_NEAR(v.z, 8, 0.5f);  // the impulse along its facing, on a body of mass 1
        }
    }
}

TEST(Turrets, ACutTurretCountsOneKillAndTheLevelGoingAwayNone) {
    enum class Kind { Tank, Trap, Thrower };
    for (Kind kind : {Kind::Tank, Kind::Trap, Kind::Thrower}) {
        EnemyScene s;
        s.StartLevel();
        // At 50 units the player is beyond the detection range, so the turrets stay idle and the
        // kill can only come from the cut.
        s.player->GetTransform().SetPosition({0, 0, 50});
        Component* t = nullptr;
        Entity* weapon = nullptr;
        switch (kind) {
            case Kind::Tank: t = MakeTurret<TankMovement>(s, {0, 0, 0}); break;
            case Kind::Trap: t = MakeTurret<TrapThrowMissile>(s, {0, 0, 0}); break;
            case Kind::Thrower: {
                auto* b = MakeTurret<BallThrower>(s, {0, 0, 0});
                // The weapon starts as a child of the thrower; it has to be detached before the
                // thrower goes, or it would be destroyed along with it.
                weapon = s.world.CreateEntity("Club", b->GetEntity());
                b->weaponMesh = weapon;
                t = b;
                break;
            }
        }
        s.Frames(2);
        Entity* e = t->GetEntity();
        e->SetActive(false);  // what the slicer does to what it cut
        s.Frames(2);
        s.world.Destroy(e);
        s.Frames(2);
        // Being switched off and then destroyed are two separate events for the same turret, yet
        // together they add one kill.
        EXPECT_EQ(s.player->nbrKill, 1) << int(kind);
        if (weapon) {
            EXPECT_EQ(weapon->Parent(), nullptr);
            EXPECT_TRUE(weapon->ActiveInHierarchy());
        }
    }
    EnemyScene s;
    s.StartLevel();
    TankMovement* tank = MakeTurret<TankMovement>(s, {0, 0, 0});
    s.Frames(1);
    // This flag marks the destruction as the level being torn down. Without it, removing the tank
    // would look like a kill.
    s.gm->quitting = true;
    s.world.Destroy(tank->GetEntity());
    s.Frames(1);
    EXPECT_EQ(s.player->nbrKill, 0);
}

// An enemy template that stands still: only what the base does is under test.
std::shared_ptr<Template> Newcomer() {
    auto tpl = std::make_shared<Template>();
    tpl->name = tpl->path = "Newcomer";
    auto root = std::make_unique<Entity>("Newcomer");
    auto* rb = root->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    root->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
    auto* e = root->AddComponent<EnnemyController>();
    // A nonzero turning rate, so that the test can tell the 0 held during growth from the
    // template's value put back afterwards.
    e->speedRotation = 4;
    tpl->roots.push_back(std::move(root));
    return tpl;
}

// A base with its spawn point 2 units in front of it, a detection range of 10 and a pause of
// `every` seconds. The player's position and StartLevel are left to the test.
struct BaseScene {
    EnemyScene s;
    std::shared_ptr<Template> tpl = Newcomer();
    EnemyBase* base = nullptr;
    explicit BaseScene(float every) {
        Entity* b = s.world.CreateEntity("Base");
        b->SetActive(false);
        Entity* spawn = s.world.CreateEntity("SpawnPos", b);
        spawn->transform.SetLocalPosition({0, 0, 2});
        base = b->AddComponent<EnemyBase>();
        base->ennemyToSpawn = Asset<Template>(tpl);
        base->spawnPos = spawn;
        base->timeBetweenSpawn = every;
        base->rangeDetect = 10;
        b->SetActive(true);
    }
    std::vector<Entity*> Spawned() { return s.Named("Newcomer"); }
    // Clears the spawn point: the newcomers walk off.
    void MoveAway() {
        // Places them at x = 5, 7, 9 and so on behind the base, clear of the spawn point and of
        // one another.
        int k = 0;
        for (Entity* e : Spawned()) e->transform.SetPosition({float(5 + 2 * k++), 0, -5});
    }
};

TEST(EnemyBases, ABaseSpawnsWhileThePlayerIsInRangeAndStopsWhenItLeaves) {
    BaseScene b(1);
    b.s.player->GetTransform().SetPosition({0, 0, 11});  // one unit beyond its range
    b.s.StartLevel();
    b.s.Seconds(3);
    EXPECT_TRUE(b.Spawned().empty());
    b.s.player->GetTransform().SetPosition({0, 0, 9});
    // At the next check, at most a pause later.
    EXPECT_LE(b.s.Until([&] { return !b.Spawned().empty(); }, 3), 1.05);
    auto spawned = b.Spawned();
    // The newcomer itself now occupies the spawn point, which holds back the next one until
    // MoveAway is called.
    ASSERT_EQ(spawned.size(), 1u);
    EnnemyController* first = spawned[0]->GetComponent<EnnemyController>();
    // It grows in with fixed facing, then turns at its template's rate.
    EXPECT_EQ(first->speedRotation, 0);
    b.s.Seconds(1);
    EXPECT_NEAR(spawned[0]->transform.LocalScale().x, EnemyBase::kGrownScale, 1e-3f);
    EXPECT_EQ(first->speedRotation, 4);
    b.MoveAway();
    b.s.Seconds(2.1f);
    // Two and not three, although 2.1 s covers two pauses: the second newcomer blocks the point as
    // the first one did.
    EXPECT_EQ(b.Spawned().size(), 2u);
    // Out of range: no more.
    b.MoveAway();
    // The point was cleared just before this, so the count can stay at 2 only because the player
    // is out of range.
    b.s.player->GetTransform().SetPosition({0, 0, 30});
    b.s.Seconds(5);
    EXPECT_EQ(b.Spawned().size(), 2u);
}

// The smallest distance on the floor between two of `es`.
float Closest(const std::vector<Entity*>& es) {
    float best = 1e9f;
    for (size_t i = 0; i < es.size(); ++i)
        for (size_t j = i + 1; j < es.size(); ++j) {
            vec3 d = es[i]->transform.Position() - es[j]->transform.Position();
            d.y = 0;
            best = std::min(best, glm::length(d));
        }
    return best;
}

TEST(EnemyBases, AnEnemyStandingOnTheSpawnPointMovesTheNextOneAsideAndAFullDoorWaits) {
    struct Case {
        float every;
        bool placedGuard;  // an enemy of the level stands on the point before the first spawn
    };
    for (const Case c : {Case{1, false}, Case{0, false}, Case{1, true}}) {
        BaseScene b(c.every);
        b.s.player->GetTransform().SetPosition({0, 0, -5});
        std::vector<Entity*> standing;
        if (c.placedGuard)
            standing.push_back(b.s.MakeEnemy("Guard", {0, 0, 2}, 0, [](EnnemyController& e) {
                                    e.rangeDetectPlayer = 0;
                                })->GetEntity());
        b.s.StartLevel();
        // Nobody walks off the point, and still the base goes on making newcomers.
        b.s.Seconds(c.every + 1.5f);
        auto spawned = b.Spawned();
        ASSERT_GE(spawned.size() + standing.size(), 2u) << c.every << c.placedGuard;
        auto everyone = spawned;
        everyone.insert(everyone.end(), standing.begin(), standing.end());
        EXPECT_GE(Closest(everyone), EnemyBase::kRoomNeeded) << c.every << c.placedGuard;
        // Long enough to fill every place in front of the door: none is ever put inside another,
        // and once all are taken the base waits.
        b.s.Seconds(30);
        everyone = b.Spawned();
        everyone.insert(everyone.end(), standing.begin(), standing.end());
        EXPECT_GE(Closest(everyone), EnemyBase::kRoomNeeded) << c.every << c.placedGuard;
        const size_t full = b.Spawned().size();
        b.s.Seconds(10);
        EXPECT_EQ(b.Spawned().size(), full) << c.every << c.placedGuard;
        // Room again: the next one comes out of the door.
        b.MoveAway();
        for (Entity* e : standing) e->transform.SetPosition({-8, 0, -8});
        b.s.Seconds(c.every + 1.2f);
        EXPECT_GT(b.Spawned().size(), full) << c.every << c.placedGuard;
    }
}

TEST(EnemyBases, ANewcomerGrowsOnlyWhileTheLevelRuns) {
    BaseScene b(5);
    b.s.player->GetTransform().SetPosition({0, 0, -5});
    b.s.StartLevel();
    b.s.Until([&] { return !b.Spawned().empty(); }, 2);
    ASSERT_FALSE(b.Spawned().empty());
    Entity* newcomer = b.Spawned()[0];
    const float before = newcomer->transform.LocalScale().x;
    EXPECT_LT(before, EnemyBase::kGrownScale / 2);
    // The thumb lifted for two seconds of real time.
    b.s.world.time.timeScale = 0;
    b.s.Frames(60);
    EXPECT_NEAR(newcomer->transform.LocalScale().x, before, 1e-4f);
    b.s.world.time.timeScale = 1;
    b.s.Seconds(EnemyBase::kGrowSeconds + 0.05f);
    EXPECT_NEAR(newcomer->transform.LocalScale().x, EnemyBase::kGrownScale, 1e-3f);
}

TEST(EnemyBases, SpawnedEnemiesHoldNoWaveOpen) {
    BaseScene b(0.5f);
    b.s.player->GetTransform().SetPosition({0, 0, 5});
    Entity* level = b.s.world.CreateEntity("Level");
    auto* lm = level->AddComponent<LevelManager>();
    EnnemyController* member =
        b.s.MakeEnemy("Member", {6, 0, 6}, 0, [](EnnemyController& e) { e.rangeDetectPlayer = 0; });
    // The wave has a single member, so its end depends on that enemy alone. A detection range of 0
    // keeps the member from reacting to the player.
    lm->wave1 = {member->GetEntity()};
    b.s.StartLevel();
    b.s.Seconds(2);
    ASSERT_FALSE(b.Spawned().empty());
    // Open because the member is alive; the next two lines show that its death closes the wave at
    // once, without a frame in between.
    EXPECT_FALSE(lm->IsWaveFinish());
    member->DieNotWithSlice();
    EXPECT_TRUE(lm->IsWaveFinish());
    // The newcomer is still alive, so the wave closed without waiting for it.
    EXPECT_FALSE(b.Spawned()[0]->GetComponent<EnnemyController>()->isDie);
}

}  // namespace
}  // namespace game
