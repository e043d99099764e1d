/*
 * Drives a robot enemy through a small scene, from waiting for the level to its wreck. MakeRobot
 * builds the robot with simple timings, and a test changes the fields it cares about through the
 * setup callback. From there control follows one order: start the level, advance frames or
 * seconds, then read the robot's flags, the animator's switches and the entities named Shot. The
 * robot stays idle until StartLevel, so steps that expect an attack have to come after it. Shots
 * are checked by position and by yaw, the angle of their direction seen from above.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/MeshCollider.h"
#include "game/enemies/RobotController.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

// Angle about the vertical axis in degrees, from -180 to 180: 0 faces +Z and 90 faces +X. Any tilt
// up or down is ignored because y is left out.
float YawOf(const Entity& e) {
    const vec3 f = e.transform.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// A robot at the origin facing +Z: two arms each holding a launcher with its muzzle and flash, a
// weapon model, and a wreck template of a hull with two loose pieces.
struct RobotRig {
    // Owned by the scene's world. The pointer must not be used once a frame has run after Die,
    // since the robot is removed then.
    RobotController* robot = nullptr;
    std::shared_ptr<Template> shot;
    std::shared_ptr<Template> wreck;
};

// P is the projectile type put on the shot template, so a test can ask for homing missiles. setup
// runs after the defaults are filled in and may override any of them.
template <class P = Missile>
RobotRig MakeRobot(EnemyScene& s, bool twoLaunchers, const std::function<void(RobotController&)>& setup = {}) {
    RobotRig rig;
    rig.shot = EnemyScene::ProjectileTemplate<P>("Shot", 0);
    rig.wreck = std::make_shared<Template>();
    rig.wreck->name = rig.wreck->path = "Wreck";
    auto hull = std::make_unique<Entity>("Hull");
    hull->AddComponent<Rigidbody>()->useGravity = false;
    for (const char* name : {"PieceA", "PieceB"}) {
        auto piece = std::make_unique<Entity>(name);
        piece->transform.SetLocalPosition({0, 1, 0});
        piece->AddComponent<Rigidbody>()->useGravity = false;
        hull->AdoptChild(std::move(piece));
    }
    rig.wreck->roots.push_back(std::move(hull));

    Entity* root = s.world.CreateEntity("Robot");
    // The robot is kept inactive while it is put together and switched on at the end, so it
    // becomes active only with its launchers, templates and timings in place.
    root->SetActive(false);
    // A scale other than 1 lets the death test see whether the wreck takes it over. It also moves
    // the muzzles: the left one ends up at x = -1.5, y = 2.25 and z = (0.5 + 0.6) * 1.5 = 1.65.
    root->transform.SetLocalScale(vec3(1.5f));
    auto* r = root->AddComponent<RobotController>();
    auto* a = root->AddComponent<Animator>();
    a->controller = Asset<AnimatorController>("Animators/Robot");
    // Builds arm, muzzle and flash as a chain. The arm is not returned, but tests reach it as the
    // muzzle's parent, which is where the recoil shows.
    auto launcher = [&](const char* name, float x) {
        Entity* arm = s.world.CreateEntity(name, root);
        arm->transform.SetLocalPosition({x, 1.5f, 0.5f});
        Entity* muzzle = s.world.CreateEntity("Muzzle", arm);
        muzzle->transform.SetLocalPosition({0, 0, 0.6f});
        auto* flash = muzzle->AddComponent<ParticleSystem>();
        flash->playOnAwake = false;
        flash->looping = false;
        return std::pair{muzzle, flash};
    };
    auto [m1, f1] = launcher("LauncherL", -1);
    r->launchProj = m1;
    r->muzzleFlash = f1;
    if (twoLaunchers) {
        auto [m2, f2] = launcher("LauncherR", 1);
        r->launchProj2 = m2;
        r->muzzleFlash2 = f2;
    }
    r->weaponMesh = s.world.CreateEntity("Weapon", root);
    r->anim = a;
    r->missileShoot = Asset<Template>(rig.shot);
    r->objectInstantiateWhenDie = Asset<Template>(rig.wreck);
    r->rangeDetectPlayer = 40;
    r->rangeToShoot = 20;
    r->speedRotation = 3;
    r->speedMovement = 2;
    // With these values an attack winds up for 0.5 s, fires, and recovers for 1 s. The waits in
    // the tests are chosen around those marks.
    r->timeBetweenAttack = 2;
    r->timeBeforeLaunchProj = 0.5f;
    r->timeToCompleteAttack = 1;
    r->nbrMissileShootSameTime = 1;
    if (setup) setup(*r);
    root->SetActive(true);
    rig.robot = r;
    return rig;
}

TEST(RobotController, VolleysSpreadByTheirTableFromEveryLauncher) {
    struct Case {
        int count;
        std::vector<float> yaws;  // per launcher, in spawn order
    };
    // Counts 1 to 3 have a spread; 0 and 5 fire nothing. With two launchers the list is repeated,
    // so a count of 3 gives six shots: the first three from launchProj, the next three from
    // launchProj2.
    const Case cases[] = {{3, {0, -20, 20}}, {2, {-10, 10}}, {1, {0}}, {0, {}}, {5, {}}};
    for (const Case& c : cases) {
        for (bool two : {false, true}) {
            const std::string what = "count " + std::to_string(c.count) + (two ? ", two launchers" : ", one");
            EnemyScene s;
            s.player->GetTransform().SetPosition({0, 0, 10});
            RobotRig rig = MakeRobot<FollowerMissile>(s, two, [&](RobotController& r) {
                r.nbrMissileShootSameTime = c.count;
                // firstAttackWithoutWait skips the wind-up, so the shots exist after one frame.
                // The old lastTimeAttack keeps the pause between attacks from holding the volley
                // back.
                r.firstAttackWithoutWait = true;
                r.attackInstantly = true;
                r.lastTimeAttack = -100;
            });
            RobotController* r = rig.robot;
            r->anim->SetEnabled(false);
            s.StartLevel();
            s.Frames(1);
            const std::vector<Entity*> shots = s.Named("Shot");
            std::vector<float> expected = c.yaws;
            if (two) expected.insert(expected.end(), c.yaws.begin(), c.yaws.end());
            ASSERT_EQ(shots.size(), expected.size()) << what;
            for (size_t i = 0; i < shots.size(); ++i) {
                EXPECT_NEAR(YawOf(*shots[i]), expected[i], 1e-3f) << what << " #" << i;
                Entity* from = i < c.yaws.size() ? r->launchProj.Get() : r->launchProj2.Get();
                EXPECT_EQ(shots[i]->transform.Position(), from->transform.Position()) << what << " #" << i;
                auto* m = shots[i]->GetComponent<FollowerMissile>();
                EXPECT_EQ(m->targetToFollow.Get(), s.player->GetEntity()) << what << ": homes on the player";
                EXPECT_FALSE(m->ennemyLauncher) << what;
            }
            // Outside the loop over shots on purpose: flash, recoil and the attack state are
            // expected even for the counts that launch no missile.
            EXPECT_TRUE(r->muzzleFlash->IsPlaying()) << what;
            if (two) {
                EXPECT_TRUE(r->muzzleFlash2->IsPlaying()) << what;
            }
            s.Frames(2);
            EXPECT_GT(r->launchProj->Parent()->transform.LocalScale().x, 1.001f) << what << ": recoil";
            EXPECT_TRUE(r->isAttacking) << what;
            EXPECT_FALSE(r->firstAttackWithoutWait) << what << ": cleared by the first volley";
            s.Seconds(1);
            EXPECT_FALSE(r->isAttacking) << what;
        }
    }
}

TEST(RobotController, WalksIntoRangeThenStandsAndFiresAfterItsWindUp) {
    EnemyScene s;
    // At 30 the player is inside the detection range of 40 but outside the shooting range of 20,
    // so the robot has to walk about ten units first.
    s.player->GetTransform().SetPosition({0, 0, 30});
    RobotController* r = MakeRobot(s, false, [](RobotController& x) { x.hideWeaponWhenLaunch = true; }).robot;
    s.Frames(30);
    EXPECT_EQ(r->GetTransform().Position().z, 0) << "waits for the level";
    s.StartLevel();
    s.Frames(15);
    EXPECT_TRUE(r->anim->GetBool("run"));
    EXPECT_GT(r->GetTransform().Position().z, 0.5f);
    EXPECT_EQ(s.CountNamed("Shot"), 0) << "no shot beyond rangeToShoot";
    s.Until([&] { return r->isAttacking; });
    EXPECT_LE(glm::distance(r->GetTransform().Position(), vec3(0, 0, 30)), 20.01f);
    EXPECT_FALSE(r->anim->GetBool("run"));
    EXPECT_TRUE(r->anim->GetBool("attacking"));
    const float z = r->GetTransform().Position().z;
    // The shot is due 0.5 s after the attack starts: none at 0.4 s, one at 0.6 s. The last wait
    // reaches 1.65 s, past the end of the recovery at 1.5 s.
    s.Seconds(0.4f);
    EXPECT_EQ(s.CountNamed("Shot"), 0) << "winding up";
    EXPECT_TRUE(r->weaponMesh->ActiveSelf());
    s.Seconds(0.2f);
    EXPECT_EQ(s.CountNamed("Shot"), 1);
    EXPECT_FALSE(r->weaponMesh->ActiveSelf()) << "hidden from the shot";
    EXPECT_EQ(r->GetTransform().Position().z, z) << "it stands while it fires";
    s.Seconds(1.05f);
    EXPECT_TRUE(r->weaponMesh->ActiveSelf()) << "shown again after the recovery";
    EXPECT_FALSE(r->anim->GetBool("attacking"));

    // The player dies: the robot stops turning and walking.
    s.player->isDie = true;
    // From about z = 10 this spot is some 36 units away and off to the side. That is within
    // detection and beyond shooting range, so a living player here would make the robot both turn
    // and walk.
    s.player->GetTransform().SetPosition({30, 0, 30});
    const quat facing = r->GetTransform().Rotation();
    s.Frames(10);
    EXPECT_EQ(r->GetTransform().Rotation(), facing);
    EXPECT_FALSE(r->anim->GetBool("run"));
}

TEST(RobotController, KilledDuringItsWindUpFiresNothing) {
    EnemyScene s;
    s.player->GetTransform().SetPosition({0, 0, 10});
    RobotController* r = MakeRobot(s, true, [](RobotController& x) {
        // Unlike the volley test this leaves firstAttackWithoutWait alone, so the attack starts on
        // the first frame but its shots wait 0.5 s. Die comes at 0.45 s, and the two seconds after
        // it would show any shot still pending.
        x.attackInstantly = true;
        x.lastTimeAttack = -100;
    }).robot;
    s.StartLevel();
    s.Frames(1);
    ASSERT_TRUE(r->isAttacking);
    s.Seconds(0.45f);
    r->Die();
    s.Seconds(2);
    EXPECT_EQ(s.CountNamed("Shot"), 0);
}

TEST(RobotController, DiesOnceIntoASpinningWreckAndDropsItsWeapon) {
    EnemyScene s;
    s.player->GetTransform().SetPosition({0, 0, 10});
    RobotRig rig = MakeRobot(s, true);
    RobotController* r = rig.robot;
    // Taken before the death, because the weapon outlives the robot and can no longer be reached
    // through it afterwards.
    Entity* weapon = r->weaponMesh.Get();
    weapon->AddComponent<Rigidbody>();  // a body of its own already: it keeps it
    s.StartLevel();
    s.Frames(1);
    r->Die();
    r->Die();  // a second collider of the robot in the same step
    EXPECT_EQ(s.player->nbrKill, 1);
    EXPECT_TRUE(r->isDie);
    s.Frames(1);
    EXPECT_EQ(s.CountNamed("Robot"), 0);
    ASSERT_EQ(s.CountNamed("Hull"), 1) << "one wreck";
    for (const char* name : {"Hull", "PieceA", "PieceB"}) {
        Entity* piece = s.Named(name)[0];
        // The pieces were children of the hull in the template, so having no parent shows that the
        // wreck was taken apart.
        EXPECT_EQ(piece->Parent(), nullptr) << name;
        EXPECT_NEAR(piece->transform.LossyScale().x, 1.5f, 1e-4f) << name << ": the robot's scale";
    }
    const vec3 spinA = s.Named("PieceA")[0]->GetComponent<Rigidbody>()->AngularVelocity();
    const vec3 spinB = s.Named("PieceB")[0]->GetComponent<Rigidbody>()->AngularVelocity();
    EXPECT_GT(glm::length(spinA), 0) << "spinning";
    EXPECT_NE(spinA, spinB) << "each with its own torque";
    EXPECT_EQ(weapon->Parent(), nullptr);
    EXPECT_EQ(weapon->Layer(), 13);
    EXPECT_EQ(weapon->GetComponents<Rigidbody>().size(), 1u);
    EXPECT_FALSE(weapon->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(weapon->GetComponents<MeshCollider>().size(), 1u);
}

}  // namespace
}  // namespace game
