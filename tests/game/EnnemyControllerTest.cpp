/*
 * Exercises the enemy's frame update (variant choice, attack timer, turning, running) and then the
 * ways it can die and what that leaves behind. Scenes come from EnemyScene: an enemy is
 * configured, StartLevel releases its timer, and time is stepped before positions, animator values
 * and flags are read. The death tests share one running rule, that nbrKill on the player rises at
 * most once per enemy, whether the enemy is hit, touched again as a corpse or destroyed. Log lines
 * are captured to tell which contacts the controller reported.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "game/level/Hostage.h"
#include "game/projectiles/BouncyMissile.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// A still projectile, so that what an attack spawned can be counted where it appeared.
std::shared_ptr<Template> StillShot() {
    return EnemyScene::ProjectileTemplate<Missile>("Shot", 0);
}

// Heading in degrees between -180 and 180, 0 along +Z and 90 along +X, with any pitch left out.
float Yaw(const Entity& e) {
    const vec3 f = e.transform.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// ---------------------------------------------------------------- frame update

TEST(EnnemyController, FirstSetFlagInTheFixedOrderPicksTheVariant) {
    // Bits run from highest priority to lowest, so the lowest set bit names the expected variant:
    // 112 is 16 + 32 + 64, where spin comes first.
    enum : int { Gun = 1, Sword = 2, Shuriken = 4, Ninja = 8, Spin = 16, Flamme = 32, Throw = 64 };
    struct Case {
        int flags;
        const char* expected;
    };
    // The first eight rows drop the leading flag one at a time. The last three leave gaps between
    // flags, so that the order is tested and not just the neighbour.
    const Case cases[] = {{127, "gun"},
                          {126, "sword"},
                          {124, "shuriken"},
                          {120, "ninja"},
                          {112, "spin"},
                          {96, "flamme"},
                          {64, "throw"},
                          {0, "none"},
                          {Sword | Gun, "gun"},
                          {Throw | Spin, "spin"},
                          {Flamme | Shuriken, "shuriken"}};
    auto shot = StillShot();
    for (const Case& c : cases) {
        EnemyScene s;
        s.player->GetTransform().SetPosition({5, 0, 0});  // to the side: sword and spin move apart
        EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 0}, 0, [&](EnnemyController& x) {
            x.gunEnnemy = c.flags & Gun;
            x.swordEnnemy = c.flags & Sword;
            x.shurikenMode = c.flags & Shuriken;
            x.ninjaEnnemy = c.flags & Ninja;
            x.spinEnnemy = c.flags & Spin;
            x.flammeEnnemy = c.flags & Flamme;
            x.throwObject = c.flags & Throw;
            // Without turning, the enemy keeps facing +Z. A sword runner then moves along z, its
            // own forward, while a spinning one moves along x, toward the player.
            x.speedRotation = 0;
            x.speedRun = 3;
            x.missileShoot = Asset<Template>(shot);
            x.nbrMissileShootSameTime = 1;
            x.firstAttackWithoutWait = true;
            x.attackInstantly = true;
            x.shootInstantly = true;
        });
        s.StartLevel();
        s.Frames(1);
        const vec3 moved = e->GetTransform().Position();
        const int spawned = s.CountNamed("Shot");
        std::string ran = "none";
        // One frame is enough to recognise a variant by its side effects. A gun is still
        // recovering after its shot, while a shuriken throw is already over. Flame is attacking
        // without a shot and has used the first-attack flag up; a throw leaves that flag set.
        // Ninja shows in the animator, and the two runners show only in the direction they moved.
        if (e->isAttacking && spawned == 1 && !e->firstAttackWithoutWait)
            ran = "gun";
        else if (!e->isAttacking && spawned == 1 && !e->firstAttackWithoutWait)
            ran = "shuriken";
        else if (e->isAttacking && spawned == 0 && !e->firstAttackWithoutWait)
            ran = "flamme";
        else if (e->isAttacking && e->firstAttackWithoutWait)
            ran = "throw";
        else if (e->anim->GetInteger("attack") == 1)
            ran = "ninja";
        else if (moved.z > 0.05f && std::abs(moved.x) < 1e-4f)
            ran = "sword";
        else if (moved.x > 0.05f && std::abs(moved.z) < 1e-4f)
            ran = "spin";
        EXPECT_EQ(ran, c.expected) << "flags " << c.flags;
    }
}

TEST(EnnemyController, AttackTimerIsHeldUntilTheLevelStarts) {
    struct Case {
        bool attackInstantly, shootInstantly, immediate;
    };
    // Only attackInstantly makes the first attack immediate; shootInstantly alone still waits out
    // the timer.
    const Case cases[] = {
        {false, false, false}, {false, true, false}, {true, true, true}, {true, false, true}};
    auto shot = StillShot();
    for (const Case& c : cases) {
        EnemyScene s;
        EnnemyController* e = s.MakeEnemy("Gunner", {0, 0, 8}, 180, [&](EnnemyController& x) {
            x.gunEnnemy = true;
            x.missileShoot = Asset<Template>(shot);
            x.nbrMissileShootSameTime = 1;
            x.attackInstantly = c.attackInstantly;
            x.shootInstantly = c.shootInstantly;
        });
        s.Seconds(5);  // the home panel, however long it stays
        EXPECT_FALSE(e->isAttacking);
        s.StartLevel();
        // Measured from StartLevel, not from the creation of the scene.
        const double t = s.Until([&] { return e->isAttacking; });
        if (c.immediate) {
            EXPECT_LE(t, EnemyScene::kDt + 1e-4) << c.attackInstantly << c.shootInstantly;
        } else {
            // Had the five seconds before the start counted toward the timer, the attack would
            // come sooner than this bound.
            EXPECT_GE(t, e->timeBetweenAttack - 1e-3) << c.attackInstantly << c.shootInstantly;
            EXPECT_LE(t, e->timeBetweenAttack + 2 * EnemyScene::kDt) << c.attackInstantly << c.shootInstantly;
        }
    }
}

TEST(EnnemyController, PitchesOnlyTowardATargetMoreThanTwoUnitsAboveOrBelow) {
    struct Case {
        float playerY, enemyY;
    };
    // The limit itself is included: a difference of exactly 2 must stay level, in either
    // direction, and 2.5 or -3 must pitch.
    const Case cases[] = {{0, 0}, {1.5f, 0}, {2, 0}, {2.5f, 0}, {0, 2}, {0, 3}};
    for (const Case& c : cases) {
        EnemyScene s;
        s.player->GetTransform().SetPosition({0, c.playerY, 5});
        // The huge turn speed completes the turn in a single frame, and starting at 90 degrees
        // proves that it took place.
        EnnemyController* e =
            s.MakeEnemy("Enemy", {0, c.enemyY, 0}, 90, [](EnnemyController& x) { x.speedRotation = 1e4f; });
        s.StartLevel();
        s.Frames(1);
        const float dy = c.playerY - c.enemyY;
        // With dy = 2.5 the direction (0, 2.5, 5) has length 5.59, giving (0, 0.447, 0.894). At 2
        // or less the height is dropped and the enemy looks straight along +Z.
        const vec3 expected = std::abs(dy) > 2 ? glm::normalize(vec3(0, dy, 5)) : vec3(0, 0, 1);
        const vec3 f = e->GetTransform().Forward();
        EXPECT_NEAR(f.x, expected.x, 1e-3f) << dy;
        EXPECT_NEAR(f.y, expected.y, 1e-3f) << dy;
        EXPECT_NEAR(f.z, expected.z, 1e-3f) << dy;
    }
}

TEST(EnnemyController, TurnsAFractionOfTheWayEachFrame) {
    EnemyScene s;
    s.player->GetTransform().SetPosition({5, 0, 0});
    EnnemyController* e =
        s.MakeEnemy("Enemy", {0, 0, 0}, 0, [](EnnemyController& x) { x.speedRotation = 3; });
    s.StartLevel();
    s.Frames(1);
    // A tenth of the 90-degree turn at 3 per second and 30 frames per second.
    EXPECT_NEAR(Yaw(*e->GetEntity()), 9, 0.05f);
    // Each frame removes a tenth of what is left, so the turn slows down but never quite ends: 90
    // * 0.9^61 leaves about 0.15 degrees.
    s.Frames(60);
    EXPECT_NEAR(Yaw(*e->GetEntity()), 90, 0.5f);
}

TEST(EnnemyController, StopsChasingADeadPlayerUnlessItThreatensAHostage) {
    EnemyScene s;
    auto shot = StillShot();
    EnnemyController* runner = s.MakeEnemy("Runner", {-3, 0, 6}, 180, [](EnnemyController& x) {
        x.swordEnnemy = true;
        x.speedRun = 2;
    });
    Entity* h = s.world.CreateEntity("Hostage");
    h->transform.SetPosition({4, 0, 4});
    auto* hostage = h->AddComponent<Hostage>();
    EnnemyController* captor = s.MakeEnemy("Captor", {4, 0, 8}, 0, [&](EnnemyController& x) {
        x.gunEnnemy = true;
        x.hostage = hostage;
        x.missileShoot = Asset<Template>(shot);
        x.nbrMissileShootSameTime = 1;
        x.timeBetweenAttack = 0.2f;
        x.speedRotation = 1e4f;
    });
    s.StartLevel();
    // A few frames let the runner start running and the captor pick its hostage as target before
    // the player dies.
    s.Frames(5);
    EXPECT_TRUE(runner->anim->GetBool("run"));
    EXPECT_EQ(captor->target.Get(), h);

    // Only the flag is set, so what follows shows how the enemies react to it and not to a
    // collision.
    s.player->isDie = true;
    // The runner needs one update to notice the death; its position after that is the reference
    // for standing still.
    s.Frames(1);
    const vec3 stopped = runner->GetTransform().Position();
    s.Seconds(3);
    EXPECT_FALSE(runner->anim->GetBool("run"));
    EXPECT_EQ(runner->GetTransform().Position(), stopped);
    // The captor still faces its hostage (straight behind it) and keeps shooting.
    EXPECT_NEAR(Yaw(*captor->GetEntity()), 180, 0.1f);
    // One gun cycle is 0.5 s of recovery, 0.2 s of timer and 0.75 s of wind-up, 1.45 s in all, so
    // two shots fit into the time that has passed.
    EXPECT_GE(s.CountNamed("Shot"), 2);
}

TEST(EnnemyController, SwordRunnerClosesInThenStrikesOnItsTimer) {
    EnemyScene s;
    EnnemyController* e = s.MakeEnemy("Runner", {0, 0, 4}, 180, [](EnnemyController& x) {
        x.swordEnnemy = true;
        x.speedRun = 3;
        x.timeBetweenAttack = 0.5f;
    });
    s.StartLevel();
    s.Frames(3);
    EXPECT_TRUE(e->anim->GetBool("run"));
    // Three frames at 3 units per second cover 0.3 units, which puts the runner at z = 3.7.
    EXPECT_NEAR(e->GetTransform().Position().z, 4 - 3 * 3 * EnemyScene::kDt, 1e-4f);
    // The run takes about a second, longer than the 0.5 s timer, so the runner arrives ready to
    // strike.
    s.Until([&] { return glm::length(e->GetTransform().Position()) <= 1; });
    // The switch from running to striking is made by the update that finds the target within one
    // unit.
    s.Frames(1);
    EXPECT_FALSE(e->anim->GetBool("run"));
    EXPECT_EQ(e->anim->CurrentState(), "Attack");
    const float struck = e->lastTimeAttack;
    const vec3 at = e->GetTransform().Position();
    // 0.3 s is short of the 0.5 s timer, and a further 0.3 s passes it, so the two checks enclose
    // the second strike.
    s.Seconds(0.3f);
    EXPECT_EQ(e->lastTimeAttack, struck);  // the next strike waits for the timer
    EXPECT_EQ(e->GetTransform().Position(), at);
    s.Seconds(0.3f);
    EXPECT_GT(e->lastTimeAttack, struck);
}

TEST(EnnemyController, NinjaDashesInsideTenUnitsUntilTheTargetIsBeyondThemAgain) {
    EnemyScene s;
    EnnemyController* e = s.MakeEnemy("Ninja", {0, 0, 10.5f}, 180, [](EnnemyController& x) {
        x.ninjaEnnemy = true;
        x.speedRun = 1;
        // With no wait between attacks, distance alone decides when the dash begins.
        x.timeBetweenAttack = 0;
    });
    s.StartLevel();
    s.Frames(1);
    EXPECT_EQ(e->speedRun, 1);
    // From 10.5 the target is still out of dash range, so the first frame is an ordinary run at
    // speed 1.
    EXPECT_NEAR(e->GetTransform().Position().z, 10.5f - EnemyScene::kDt, 1e-4f);
    EXPECT_TRUE(e->anim->GetBool("run"));
    s.Until([&] { return e->anim->GetInteger("attack") == 1; });
    EXPECT_LE(e->GetTransform().Position().z, 10);
    // The dash doubles speedRun in place, so ending it has to restore the old value or a later
    // dash would double it again.
    EXPECT_EQ(e->speedRun, 2);
    const float z = e->GetTransform().Position().z;
    s.Frames(3);
    // Three frames at the doubled speed cover 0.2 units, against 0.1 at the normal speed.
    EXPECT_NEAR(e->GetTransform().Position().z, z - 3 * 2 * EnemyScene::kDt, 1e-4f);
    // Back out of reach: the dash ends on the next frame.
    s.player->GetTransform().SetPosition({0, 0, -2});
    // The enemy is a little under z = 10 and the player now at z = -2, so they are well over ten
    // units apart.
    s.Frames(1);
    EXPECT_EQ(e->anim->GetInteger("attack"), 0);
    EXPECT_EQ(e->speedRun, 1);
}

TEST(EnnemyController, SpinningTopKeepsPushingInsideOneUnitWithoutItsRunAnimation) {
    EnemyScene s;
    s.world.DestroyImmediate(
        s.player->GetEntity()->GetComponent<CapsuleCollider>());  // no contact death here
    EnnemyController* e = s.MakeEnemy("Top", {0, 0, 1.5f}, 0, [](EnnemyController& x) {
        x.spinEnnemy = true;
        x.speedRun = 1.5f;
        // With speeddT at 1, 360 degrees per second become 12 degrees in a frame of 1/30 s, the
        // yaw checked below.
        x.dirr = {0, 360, 0};
        x.speeddT = 1;
    });
    s.StartLevel();
    s.Frames(1);
    EXPECT_TRUE(e->anim->GetBool("run"));
    EXPECT_NEAR(Yaw(*e->GetEntity()), 12, 0.05f);  // spins on its own, never turning to the target
    s.Until([&] { return glm::length(e->GetTransform().Position()) < 1; });
    s.Frames(1);
    EXPECT_FALSE(e->anim->GetBool("run"));
    const float z = e->GetTransform().Position().z;
    s.Frames(1);
    // Unlike the sword runner, it does not halt at one unit: only the animation stops, and it goes
    // on closing in.
    EXPECT_LT(e->GetTransform().Position().z, z);
}

// ---------------------------------------------------------------- deaths

TEST(EnnemyController, RagdollDeathCountsOnceWhateverTouchesTheCorpseLater) {
    EnemyScene s;
    EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 5});
    // A falling box with its own body, released above the enemy's head, so that the death comes
    // from a real physics contact. The name is a parameter because it appears in the log line.
    auto dropCrate = [&](const std::string& name) {
        Entity* crate = s.world.CreateEntity(name);
        crate->transform.SetPosition({0, 2.6f, 5});
        crate->AddComponent<Rigidbody>();
        crate->AddComponent<BoxCollider>()->size = vec3(0.5f);
        return crate;
    };
    s.StartLevel();
    LogCapture cap;
    dropCrate("Crate");
    // The limit of three seconds keeps a missed contact from stepping on for long; the assertion
    // after it then reports the failure.
    s.Until([&] { return e->isDie; }, 3);
    ASSERT_TRUE(e->isDie);
    EXPECT_TRUE(cap.Contains("la Crate et Enemy"));
    // A running animator would go on posing the bones that physics is now meant to move.
    EXPECT_FALSE(e->anim->Enabled());
    // The root's body and colliders are looked up a frame later, once their removal has taken
    // effect.
    s.Frames(1);
    Entity* root = e->GetEntity();
    EXPECT_EQ(root->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(root->GetComponent<Collider>(), nullptr);
    // Bones stay kinematic while the enemy lives; releasing them is what turns it into a ragdoll.
    for (Rigidbody* rb : EnemyScene::Bodies(e)) EXPECT_FALSE(rb->isKinematic) << rb->GetEntity()->Name();
    EXPECT_EQ(s.player->nbrKill, 1);

    // A second crate reaches the corpse, which must not be counted again.
    dropCrate("Crate2");
    s.Seconds(1.5f);
    EXPECT_EQ(s.player->nbrKill, 1);
    // Destroying a living enemy scores a kill, so this checks that an enemy already counted is
    // left out.
    s.world.Destroy(root);
    s.Frames(1);
    EXPECT_EQ(s.player->nbrKill, 1);
}

TEST(EnnemyController, PlayerRunningIntoAnEnemyThrowsItAwayAndCountsOneKill) {
    EnemyScene s;
    EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 2.5f}, 180);
    s.player->GetTransform().SetPosition({0, 0.2f, 0});
    auto* body = s.player->GetEntity()->GetComponent<Rigidbody>();
    LogCapture cap;
    s.StartLevel();
    s.Frames(1);
    // Pushed off only after the level has started and a frame has run, so the crash meets a fully
    // started enemy.
    body->SetVelocity({0, 0, 6});
    s.Until([&] { return e->isDie; }, 2);
    ASSERT_TRUE(e->isDie);
    int lines = 0;
    // Adds one for each line that matches exactly. The crash logs this text twice, yet the kill
    // below must still count once.
    for (const auto& l : cap.lines) lines += l.text == "la Player et Enemy";
    EXPECT_EQ(lines, 2);
    // The first bone takes the blow (the root's own body is gone by now): away from the player
    // and upward, 80 to 199 units of impulse.
    const vec3 v = EnemyScene::Bodies(e)[0]->Velocity();
    EXPECT_GT(v.z, 0);
    EXPECT_GT(v.y, 0);
    // Sits somewhat below the weakest push of 80, leaving a margin, but far above what a plain
    // fall could reach in that time.
    EXPECT_GE(glm::length(v), 70);
    // Extra frames give a second count, if there were one, time to show.
    s.Frames(10);
    EXPECT_EQ(s.player->nbrKill, 1);
    EXPECT_FALSE(s.player->isDie);
}

TEST(EnnemyController, ContactRules) {
    enum class Other {
        Ground,
        Weapon,
        OwnPart,
        OwnShuriken,
        ForeignShuriken,
        StrayShuriken,
        Hostage,
        Crate,
        DeadPlayer,
        Player
    };
    struct Case {
        Other other;
        // The two results are independent: the enemy's own parts and its own shuriken are logged
        // but harmless, while the ground, the weapon and a hostage are passed over without a line.
        bool enemyDies, logged;
    };
    const Case cases[] = {{Other::Ground, false, false},        {Other::Weapon, false, false},
                          {Other::OwnPart, false, true},        {Other::OwnShuriken, false, true},
                          {Other::ForeignShuriken, true, true}, {Other::StrayShuriken, true, true},
                          {Other::Hostage, false, false},       {Other::Crate, true, true},
                          {Other::DeadPlayer, true, true},      {Other::Player, true, true}};
    for (const Case& c : cases) {
        EnemyScene s;
        EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 5});
        // Serves only as the launcher of the foreign shuriken, placed far enough away not to touch
        // the first enemy.
        EnnemyController* other = s.MakeEnemy("Other", {6, 0, 5});
        Entity* weapon = s.world.CreateEntity("Weapon", e->GetEntity());
        e->weaponMesh = weapon;
        Entity* hit = nullptr;
        Hostage* hostage = nullptr;
        auto shuriken = [&](EnnemyController* launcher) {
            Entity* x = s.world.CreateEntity("Shuriken");
            x->AddComponent<BouncyMissile>()->ennemyLauncher = launcher;
            return x;
        };
        switch (c.other) {
            case Other::Ground:
                hit = s.ground;
                break;
            case Other::Weapon:
                hit = weapon;
                break;
            case Other::OwnPart:
                hit = e->objectsToFall.front().Get();
                break;
            case Other::OwnShuriken:
                hit = shuriken(e);
                break;
            case Other::ForeignShuriken:
                hit = shuriken(other);
                break;
            case Other::StrayShuriken:
                // A shuriken without a launcher is treated like a foreign one and kills.
                hit = shuriken(nullptr);
                break;
            case Other::Hostage:
                hit = s.world.CreateEntity("Hostage");
                hostage = hit->AddComponent<Hostage>();
                // The contact is with the child while Hostage sits on the parent, so the rule has
                // to look up the hierarchy.
                hit = s.world.CreateEntity("Arm", hit);  // a limb of the hostage
                break;
            case Other::Crate:
                hit = s.world.CreateEntity("Crate");
                break;
            case Other::DeadPlayer:
                // Falls into the next case because the contact is with the same entity; only the
                // player's state differs.
                s.player->isDie = true;
                [[fallthrough]];
            case Other::Player:
                hit = s.player->GetEntity();
                break;
        }
        s.StartLevel();
        s.Frames(1);
        // Capturing starts after the first frame, so only lines written by the contact itself are
        // searched.
        LogCapture cap;
        // The handler is called directly with just the entity filled in, which tests the rule
        // without depending on physics to bring about the contact.
        Collision col;
        col.entity = hit;
        e->OnCollisionEnter(col);
        const int index = static_cast<int>(c.other);
        EXPECT_EQ(e->isDie, c.enemyDies) << index;
        EXPECT_EQ(cap.Contains("la " + hit->Name() + " et Enemy"), c.logged) << index;
        // A hostage that is touched dies in place of the enemy.
        if (hostage) {
            EXPECT_TRUE(hostage->isDie);
        }
        s.Frames(1);
        // A dead player earns nothing: in that case the enemy dies but the count stays at 0.
        EXPECT_EQ(s.player->nbrKill, c.enemyDies && !s.player->isDie ? 1 : 0) << index;
        // The push comes only from a living player.
        if (c.enemyDies) {
            // A body merely released has gained only a little falling speed after one frame, while
            // a push starts at 80, so 50 separates the two clearly.
            const float speed = glm::length(EnemyScene::Bodies(e)[0]->Velocity());
            EXPECT_EQ(speed > 50, c.other == Other::Player) << index;
        }
    }
}

TEST(EnnemyController, DestroyedBySlicerCountsOnceAndDropsItsWeaponAndParts) {
    EnemyScene s;
    // Turning is switched off so that the weapon, offset from the enemy's axis, does not swing
    // away from the position recorded below.
    EnnemyController* e =
        s.MakeEnemy("Enemy", {0, 0, 5}, 0, [](EnnemyController& x) { x.speedRotation = 0; });
    Entity* weapon = s.world.CreateEntity("Weapon", e->GetEntity());
    weapon->AddComponent<MeshFilter>()->mesh = Asset<Mesh>("cube");
    weapon->transform.SetLocalPosition({0.5f, 1, 0.5f});
    e->weaponMesh = weapon;
    Entity* helmet = e->objectsToFall.front().Get();
    // The dropped helmet gets a box sized from its mesh, so it needs one with known bounds.
    helmet->AddComponent<MeshFilter>()->mesh = Asset<Mesh>("sphere");
    s.StartLevel();
    s.Frames(1);
    const vec3 weaponAt = weapon->transform.Position();
    // Destroying an entity takes its children along, so the weapon and parts must be detached
    // before that happens in order to survive.
    s.world.Destroy(e->GetEntity());
    s.Frames(1);
    EXPECT_EQ(s.player->nbrKill, 1);
    ASSERT_EQ(s.Named("Weapon").size(), 1u);
    EXPECT_EQ(weapon->Parent(), nullptr);
    EXPECT_EQ(weapon->Layer(), 13);
    // Detaching has to keep the world position; if the local offset were reused, the weapon would
    // jump toward the origin.
    EXPECT_EQ(weapon->transform.Position(), weaponAt);
    ASSERT_NE(weapon->GetComponent<Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(weapon->GetComponent<Rigidbody>()->mass, 0.01f);
    ASSERT_NE(weapon->GetComponent<MeshCollider>(), nullptr);
    EXPECT_TRUE(weapon->GetComponent<MeshCollider>()->convex);
    // The collider was added while the scene was running, so it also has to be registered with the
    // physics world to take effect.
    EXPECT_TRUE(weapon->GetComponent<MeshCollider>()->InWorld());
    EXPECT_EQ(helmet->Parent(), nullptr);
    EXPECT_EQ(helmet->Layer(), 13);
    ASSERT_NE(helmet->GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(helmet->GetComponent<BoxCollider>()->size, vec3(1));  // the unit sphere's box
    // The loose parts fall.
    const float y = helmet->transform.Position().y;
    // At ordinary gravity 0.3 s of free fall covers about 0.44 units, comfortably more than the
    // 0.1 asked for.
    s.Seconds(0.3f);
    EXPECT_LT(helmet->transform.Position().y, y - 0.1f);
}

TEST(EnnemyController, QuittingWithLivingEnemiesCountsNothing) {
    EnemyScene s;
    EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 5});
    Entity* weapon = s.world.CreateEntity("Weapon", e->GetEntity());
    e->weaponMesh = weapon;
    s.StartLevel();
    s.Frames(1);
    // Must be set before the enemy is destroyed. Without this check, tearing down a level would
    // score a kill for each living enemy and leave loose weapons behind.
    s.gm->quitting = true;
    s.world.Destroy(e->GetEntity());
    s.Frames(1);
    EXPECT_EQ(s.player->nbrKill, 0);
    // Nothing is detached while quitting, so the weapon and helmet go with their parent.
    EXPECT_TRUE(s.Named("Weapon").empty());
    EXPECT_TRUE(s.Named("Helmet").empty());
}

TEST(EnnemyController, WeaponAndPartsFallOnlyOnce) {
    EnemyScene s;
    EnnemyController* e = s.MakeEnemy("Enemy", {0, 0, 5});
    s.Frames(1);
    e->FallWeapon();
    // The second call must do nothing, with weaponIsFall marking that the drop has already
    // happened.
    e->FallWeapon();
    Entity* helmet = e->objectsToFall.front().Get();
    EXPECT_TRUE(e->weaponIsFall);
    // A repeated drop would show up as a second collider or body on the same helmet.
    EXPECT_EQ(helmet->GetComponents<BoxCollider>().size(), 1u);
    EXPECT_EQ(helmet->GetComponents<Rigidbody>().size(), 1u);
}

}  // namespace
}  // namespace game
