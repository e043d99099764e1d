/*
 * Drives the gun, shuriken, flame and throw attacks of EnnemyController in a small simulated scene
 * and checks how many shots appear, where they head and when the attack begins and ends. Attacker
 * builds an enemy whose projectile template is named "Shot", so the tests find what was fired by
 * that name. The order is fixed: configure the enemy, call StartLevel, step time with Frames,
 * Seconds or Until, then read the world back. State such as isAttacking, lastTimeAttack and
 * firstAttackWithoutWait is read straight from the controller between steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Random.h"
#include "game/level/Hostage.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// Heading around the vertical axis in degrees, from -180 to 180: 0 looks along +Z and a forward of
// (1, 0, 0) gives 90. Height is ignored, so a pitched entity still reports its heading.
float YawOf(const Entity& e) {
    const vec3 f = e.transform.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Keeps the order of the input, which matters because the expected tables are compared index by
// index.
std::vector<float> Yaws(const std::vector<Entity*>& es) {
    std::vector<float> out;
    for (Entity* e : es) out.push_back(YawOf(*e));
    return out;
}

// The size check comes first because the loop indexes both vectors. A failed ASSERT returns only
// from this helper, so the calling test carries on with its other checks.
void ExpectYaws(const std::vector<float>& got, const std::vector<float>& expected, const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-3f) << what << " #" << i;
}

// An attacker at the origin facing the player 10 units ahead, its timer already run out.
template <class P = Missile>
EnnemyController* Attacker(EnemyScene& s, const std::function<void(EnnemyController&)>& setup,
                           const std::function<void(P&)>& projectile = {}) {
    s.player->GetTransform().SetPosition({0, 0, 10});
    // The zero makes the projectile still, so a plain missile can be compared with the muzzle
    // after the frame that spawned it.
    auto shot = EnemyScene::ProjectileTemplate<P>("Shot", 0, projectile);
    return s.MakeEnemy("Enemy", {0, 0, 0}, 0, [&](EnnemyController& x) {
        x.missileShoot = Asset<Template>(shot);
        x.attackInstantly = true;
        x.shootInstantly = true;
        // Runs last so that a test can override the defaults above; an empty function is skipped.
        if (setup) setup(x);
    });
}

TEST(EnnemyAttacks, MissileVolleysSpreadByTheirTable) {
    struct Case {
        int count;
        std::vector<float> yaws;
    };
    // Yaws stand in spawn order, the middle shot of three first. Counts 0 and 4 have no spread, so
    // they must fire nothing, yet the attack still has to start and finish normally.
    const Case cases[] = {{3, {0, -20, 20}}, {2, {-10, 10}}, {1, {0}}, {0, {}}, {4, {}}};
    for (const Case& c : cases) {
        EnemyScene s;
        EnnemyController* e = Attacker(s, [&](EnnemyController& x) {
            x.gunEnnemy = true;
            x.nbrMissileShootSameTime = c.count;
            x.firstAttackWithoutWait = true;
        });
        e->anim->SetEnabled(false);  // the aiming pose would move the muzzle after the spawn
        s.StartLevel();
        s.Frames(1);
        const std::vector<Entity*> shots = s.Named("Shot");
        ExpectYaws(Yaws(shots), c.yaws, "count " + std::to_string(c.count));
        for (Entity* shot : shots) {
            EXPECT_EQ(shot->transform.Position(), e->launchProj->transform.Position());
            EXPECT_EQ(shot->GetComponent<Missile>()->ennemyLauncher.Get(), e);
        }
        // Flash and recoil whatever the count, then the 0.5 s recovery.
        EXPECT_TRUE(e->muzzleFlash->IsPlaying()) << c.count;
        Entity* gun = e->launchProj->Parent();
        // The recoil is an animated scale on the muzzle's parent, so it needs a couple of frames
        // before it can be measured.
        s.Frames(2);
        EXPECT_GT(gun->transform.LocalScale().x, 1.01f) << c.count;
        EXPECT_TRUE(e->isAttacking);
        // Two frames have already passed since the shot, so another half second surely reaches
        // past the recovery.
        s.Seconds(0.5f);
        EXPECT_FALSE(e->isAttacking);
        EXPECT_FALSE(e->anim->GetBool("Attack"));
    }
}

TEST(EnnemyAttacks, BossPairSpreadsByOneRandomAngleToEitherSide) {
    std::set<int> angles;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        // Seeding before the scene is built makes each run repeatable, including any random draw
        // made during setup.
        Random::InitState(seed);
        EnemyScene s;
        Attacker(s, [](EnnemyController& x) {
            x.gunEnnemy = true;
            x.nbrMissileShootSameTime = 2;
            x.isBossFollowMissile = true;
            x.firstAttackWithoutWait = true;
        });
        s.StartLevel();
        s.Frames(1);
        const std::vector<float> yaws = Yaws(s.Named("Shot"));
        // Stops here on a wrong count, since the lines below index both shots.
        ASSERT_EQ(yaws.size(), 2u);
        // The second shot takes the positive side, so rounding its yaw recovers the drawn angle: a
        // draw of 27 gives yaws of -27 and 27.
        const int a = static_cast<int>(std::lround(yaws[1]));
        EXPECT_NEAR(yaws[0], -yaws[1], 1e-3f);
        EXPECT_NEAR(yaws[1], static_cast<float>(a), 1e-3f);  // whole degrees
        EXPECT_GE(a, 20);
        EXPECT_LE(a, 44);
        angles.insert(a);
    }
    // A constant angle would pass the range checks above. With 25 possible values and 24 seeds,
    // more than three different ones must turn up.
    EXPECT_GT(angles.size(), 3u);
}

TEST(EnnemyAttacks, GunWindsUpBeforeEveryVolleyButAFirstAttackWithoutWait) {
    EnemyScene s;
    EnnemyController* e = Attacker(s, [](EnnemyController& x) {
        x.gunEnnemy = true;
        x.nbrMissileShootSameTime = 1;
        x.firstAttackWithoutWait = true;
        x.timeBetweenAttack = 1;
    });
    s.StartLevel();
    std::vector<double> spawnTimes;
    int seen = 0;
    // Six seconds hold three volleys, near 0.03, 2.28 and 4.53 s. Stepping one frame at a time
    // dates each spawn to within a frame.
    while (s.world.time.time < 6) {
        s.Frames(1);
        const int n = s.CountNamed("Shot");
        if (n > seen) spawnTimes.push_back(s.world.time.time);
        // Following the count down as well as up means a shot that has vanished cannot hide the
        // next one.
        seen = n;
    }
    // The first volley uses the flag up, which is why the later ones have a wind-up.
    EXPECT_FALSE(e->firstAttackWithoutWait);
    ASSERT_GE(spawnTimes.size(), 3u);
    EXPECT_NEAR(spawnTimes[0], EnemyScene::kDt, 1e-6);  // on the frame the attack started
    // Later volleys: 0.5 s recovery, the 1 s timer, then the 0.75 s wind-up.
    EXPECT_NEAR(spawnTimes[1] - spawnTimes[0], 2.25, 2.5 * EnemyScene::kDt);
    EXPECT_NEAR(spawnTimes[2] - spawnTimes[1], 2.25, 2.5 * EnemyScene::kDt);
}

TEST(EnnemyAttacks, HomingMissilesHomeOnWhatTheEnemyTargets) {
    for (bool threatens : {false, true}) {
        EnemyScene s;
        Hostage* hostage = nullptr;
        if (threatens) {
            Entity* h = s.world.CreateEntity("Hostage");
            // Well off the line to the player, so the two possible targets are distinct entities
            // in distinct places.
            h->transform.SetPosition({3, 0, 3});
            hostage = h->AddComponent<Hostage>();
        }
        Attacker<FollowerMissile>(s, [&](EnnemyController& x) {
            x.gunEnnemy = true;
            x.nbrMissileShootSameTime = 3;
            x.firstAttackWithoutWait = true;
            // A null hostage leaves the player as the target, which is the first pass of the loop.
            x.hostage = hostage;
        });
        s.StartLevel();
        s.Frames(1);
        const std::vector<Entity*> shots = s.Named("Shot");
        ASSERT_EQ(shots.size(), 3u);
        Entity* expected = threatens ? hostage->GetEntity() : s.player->GetEntity();
        for (Entity* shot : shots)
            EXPECT_EQ(shot->GetComponent<FollowerMissile>()->targetToFollow.Get(), expected);
    }
}

TEST(EnnemyAttacks, ShurikenVolleysAndTheirLaunchVelocity) {
    struct Case {
        int count;
        std::vector<float> yaws;
    };
    const Case cases[] = {{1, {0}}, {2, {-10, 10}}, {3, {0, -20, 20}}, {0, {}}};
    for (const Case& c : cases) {
        EnemyScene s;
        EnnemyController* e = Attacker<BouncyMissile>(
            s,
            [&](EnnemyController& x) {
                x.shurikenMode = true;
                x.nbrMissileShootSameTime = c.count;
                x.timeLaunch = 0.6f;
                // Long enough that no second attack can start while the first is being measured.
                x.timeBetweenAttack = 5;
            },
            [](BouncyMissile& b) { b.minVelocity = 12; });
        s.StartLevel();
        s.Frames(1);
        EXPECT_EQ(e->anim->CurrentState(), "Attack");
        EXPECT_TRUE(e->isAttacking);
        // The throw comes at the end of timeLaunch, so the attack is already running with nothing
        // in the air.
        EXPECT_TRUE(s.Named("Shot").empty());
        const double waited = s.Until([&] { return !e->isAttacking; });
        EXPECT_NEAR(waited, 0.6, 1.5 * EnemyScene::kDt);  // no recovery after the throw
        // The time is stamped when the attack ends, so the wait before the next one counts from
        // here.
        EXPECT_FLOAT_EQ(e->lastTimeAttack, static_cast<float>(s.world.time.time));
        // Nothing to throw: no flash either.
        EXPECT_EQ(e->muzzleFlash->IsPlaying(), c.count > 0);
        const std::vector<Entity*> shots = s.Named("Shot");
        ExpectYaws(Yaws(shots), c.yaws, "count " + std::to_string(c.count));
        for (Entity* shot : shots) {
            const vec3 v = shot->GetComponent<BouncyMissile>()->initialVelocity;
            // Speed is minVelocity along the shot's own heading, not the enemy's: at a yaw of 20
            // that is about (4.1, 0, 11.3).
            const vec3 expected = shot->transform.Forward() * 12.f;
            EXPECT_NEAR(glm::distance(v, expected), 0, 1e-4f);
        }
    }
}

TEST(EnnemyAttacks, FireSweepsBothWaysLeavesPatchesOnlyWhileSweepingAndTauntsInRealTime) {
    EnemyScene s;
    // Half speed separates waits in game time from waits in real time; at full speed the two would
    // measure the same.
    s.world.time.timeScale = 0.5f;
    Entity* flame = nullptr;
    auto patch = EnemyScene::MarkerTemplate("Patch");
    EnnemyController* e = Attacker(s, [&](EnnemyController& x) {
        x.flammeEnnemy = true;
        x.directionTurnFireFirst = 30;
        x.timeTurnFireFirst = 0.5f;
        x.fireFXShoot = Asset<Template>(patch);
        x.timeBetweenInstantiateFire = 0.1f;
        // Keeps the four seconds sampled below to a single attack.
        x.timeBetweenAttack = 10;
        x.speedRotation = 2;
        flame = s.world.CreateEntity("Flame", x.GetEntity());
        flame->transform.SetLocalPosition({0, 1.2f, 0.3f});
        flame->transform.SetLocalRotation(math::Euler(45, 0, 0));  // toward the floor ahead
        auto* fx = flame->AddComponent<ParticleSystem>();
        fx->playOnAwake = false;
        x.muzzleFlash = fx;
    });
    s.StartLevel();
    struct Sample {
        double time;
        float yaw;
        bool sweeping, taunt, attacking;
        int patches;
    };
    std::vector<Sample> samples;
    while (s.world.time.time < 4) {
        s.Frames(1);
        samples.push_back({s.world.time.time, YawOf(*e->GetEntity()), e->canInstantiateFireFloor,
                           e->anim->GetBool("Taunt"), e->isAttacking, s.CountNamed("Patch")});
    }
    // A negative value means the event has not been seen yet. One that never happens stays at -1
    // and fails the checks below.
    double sweepStart = -1, sweepEnd = -1, tauntStart = -1, tauntEnd = -1;
    float maxYaw = 0, minYaw = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& x = samples[i];
        if (x.sweeping && sweepStart < 0) sweepStart = x.time;
        if (!x.sweeping && sweepStart >= 0 && sweepEnd < 0) sweepEnd = x.time;
        if (x.taunt && tauntStart < 0) tauntStart = x.time;
        if (!x.taunt && tauntStart >= 0 && tauntEnd < 0) tauntEnd = x.time;
        // Yaw extremes are collected only up to the end of the sweep, because afterwards the
        // ordinary turn step moves the enemy again.
        if (sweepEnd < 0) {
            maxYaw = std::max(maxYaw, x.yaw);
            minYaw = std::min(minYaw, x.yaw);
        }
        // A patch may be laid in the very frame that ends the sweep, when the flag is already down
        // in this sample, so the previous sample counts too.
        if (i > 0 && x.patches > samples[i - 1].patches) {
            EXPECT_TRUE(x.sweeping || samples[i - 1].sweeping) << "a patch at " << x.time;
        }
    }
    EXPECT_NEAR(sweepStart, 0.95, 2 * EnemyScene::kDt);
    // Three times timeTurnFireFirst: 3 * 0.5 = 1.5 s for the whole sweep.
    EXPECT_NEAR(sweepEnd - sweepStart, 1.5, 3 * EnemyScene::kDt);
    EXPECT_NEAR(maxYaw, 30, 1e-3f);
    EXPECT_NEAR(minYaw, -30, 1e-3f);
    EXPECT_NEAR(tauntStart - sweepEnd, 0.5, 2 * EnemyScene::kDt);
    EXPECT_NEAR(tauntEnd - tauntStart, 1.5 * 0.5, 2 * EnemyScene::kDt);  // 1.5 s of real time at half speed
    EXPECT_FALSE(e->isAttacking);
    // Patches on the floor where the flame's ray met it, at most one per 0.1 s of the sweep.
    const std::vector<Entity*> patches = s.Named("Patch");
    // A sweep of 1.5 s holds 15 gaps of 0.1 s, hence 16 patches at most. The lower bound leaves
    // room for gaps that stretch to the next frame.
    EXPECT_GE(patches.size(), 10u);
    EXPECT_LE(patches.size(), 16u);
    for (Entity* p : patches) EXPECT_NEAR(p->transform.Position().y, 0.1f, 1e-3f);
    // After the attack the turn step brings the breather back to its target.
    s.Seconds(2);
    EXPECT_NEAR(YawOf(*e->GetEntity()), 0, 2);
}

TEST(EnnemyAttacks, ThrowComesTwoAndAHalfSecondsAfterTheStartWhateverTheFirstAttackFlag) {
    for (bool withoutWait : {false, true}) {
        EnemyScene s;
        Entity* held = nullptr;
        EnnemyController* e = Attacker(s, [&](EnnemyController& x) {
            x.throwObject = true;
            x.firstAttackWithoutWait = withoutWait;
            x.nbrMissileShootSameTime = 3;  // ignored: one object per throw
            x.timeBetweenAttack = 10;
            held = s.world.CreateEntity("Held", x.GetEntity());
            x.throwMesh = held;
        });
        s.StartLevel();
        s.Frames(1);
        EXPECT_FALSE(held->ActiveSelf());
        EXPECT_TRUE(e->isAttacking);
        // Taken after the first frame, when the attack is already running. The waits below are
        // cumulative from this one moment: held object shown at 1 s, thrown at 2.5 s, finished at
        // 3.5 s.
        const double start = s.world.time.time;
        s.Until([&] { return held->ActiveSelf(); });
        EXPECT_NEAR(s.world.time.time - start, 1, 1.5 * EnemyScene::kDt);
        s.Until([&] { return !s.Named("Shot").empty(); });
        EXPECT_NEAR(s.world.time.time - start, 2.5, 1.5 * EnemyScene::kDt);
        EXPECT_EQ(s.Named("Shot").size(), 1u);
        // The held object disappears as the projectile appears, so the two are not seen together.
        EXPECT_FALSE(held->ActiveSelf());
        // A throw neither obeys nor clears the flag, unlike a gun volley.
        EXPECT_EQ(e->firstAttackWithoutWait, withoutWait);
        s.Until([&] { return !e->isAttacking; });
        EXPECT_NEAR(s.world.time.time - start, 3.5, 1.5 * EnemyScene::kDt);
        EXPECT_NEAR(e->lastTimeAttack, s.world.time.time, 1e-4);
    }
}

TEST(EnnemyAttacks, AVolleyUnderWayOutlivesARagdollDeathButNotADestroyedEnemy) {
    for (bool destroyed : {false, true}) {
        EnemyScene s;
        EnnemyController* e = Attacker(s, [](EnnemyController& x) {
            x.gunEnnemy = true;
            x.nbrMissileShootSameTime = 1;
        });
        s.StartLevel();
        s.Frames(1);
        // The wind-up must be in progress here, with no shot fired yet, or the two ways of dying
        // could not be told apart.
        ASSERT_TRUE(e->isAttacking);
        if (destroyed)
            s.world.Destroy(e->GetEntity());
        else
            e->DieNotWithSlice();
        // The corpse's muzzle may lie on the floor by then: the shot may burst at once, so every
        // frame is watched.
        int most = 0;
        // Thirty frames are one second, enough for the 0.75 s wind-up to run out. The peak count
        // is kept because a shot may be gone by the next frame.
        for (int i = 0; i < 30; ++i) {
            s.Frames(1);
            most = std::max(most, s.CountNamed("Shot"));
        }
        EXPECT_EQ(most, destroyed ? 0 : 1) << destroyed;
    }
}

}  // namespace
}  // namespace game
