/*
 * Loads the shipped enemy, projectile, player and level templates by path and checks them, first
 * as stored data, then in play. Except for the projectile check, each case builds its own
 * EnemyScene, so no kill, flag or debris carries over to the next kind. Place puts one enemy in
 * front of the player, StartLevel then sets the manager's gameStart, and the scene is stepped
 * frame by frame until a flag such as isDie can be read. Where log errors are counted, the
 * LogCapture is created before the templates load, so that loading errors count too.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbRagdoll.h"
#include "engine/slicing/LimbSliceEdge.h"
#include "engine/slicing/LimbSliceable.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "tests/game/EnemyTestScene.h"

namespace game {
namespace {

using namespace engine;
using testing::EnemyScene;

const char* const kEnemies[] = {"SwordRunner", "Gunner",  "HomingGunner", "Ninja",
                                "SpinTop",     "Thrower", "Watcher",      "GiantBoss", "ShurikenThrower"};

// Returns null when the template does not load, when nothing is instantiated, or when the root has
// no controller, so callers assert on the result before using it. The yaw of 180 turns the enemy
// from +Z towards -Z, which faces the player at the origin for the positive z values used here.
EnnemyController* Place(EnemyScene& s, const std::string& name, const vec3& at) {
    auto tpl = Template::Load("Enemies/" + name);
    if (!tpl) return nullptr;
    Entity* e = s.world.Instantiate(tpl.get(), at, math::Euler(0, 180, 0));
    return e ? e->GetComponent<EnnemyController>() : nullptr;
}

// What the controller expects of its template, for every enemy kind.
TEST(EnemyContent, EveryEnemyTemplateGivesTheControllerWhatItNeeds) {
    for (const char* name : kEnemies) {
        EnemyScene s;
        LogCapture cap;
        EnnemyController* e = Place(s, name, {0, 0, 12});
        ASSERT_NE(e, nullptr) << name;
        // Two frames let the components start before their fields are read; StartLevel is not
        // called in this test.
        s.Frames(2);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0)
            << name << ": " << (cap.lines.empty() ? "" : cap.lines.front().text);
        Entity* root = e->GetEntity();
        ASSERT_TRUE(e->anim) << name;
        for (const char* p : {"run", "Speed", "Attack", "attack", "Taunt"})
            EXPECT_TRUE(e->anim->HasParameter(p)) << name << " " << p;
        EXPECT_NE(root->GetComponent<Collider>(), nullptr) << name;
        const std::vector<Rigidbody*> bodies = EnemyScene::Bodies(e);
        // This has to be an ASSERT, because bodies[0] and bodies[1] are indexed right below.
        ASSERT_GE(bodies.size(), 7u) << name << ": the root's body and six bones";
        EXPECT_EQ(bodies[0]->GetEntity(), root) << name;
        EXPECT_EQ(bodies[1]->GetEntity()->Name(), "Body") << name << ": the bone that takes a push";
        for (Rigidbody* rb : bodies) {
            EXPECT_TRUE(rb->isKinematic) << name << " " << rb->GetEntity()->Path();
            EXPECT_NE(rb->GetEntity()->GetComponent<Collider>(), nullptr)
                << name << " " << rb->GetEntity()->Path();
        }
        // The flags are bools added as ints, so the sum is the number of variants switched on.
        // Zero passes, for a kind with no variant; two flags on one template give 2 and fail.
        const int variants = e->gunEnnemy + e->swordEnnemy + e->shurikenMode + e->ninjaEnnemy +
                             e->spinEnnemy + e->flammeEnnemy + e->throwObject;
        EXPECT_LE(variants, 1) << name;
        if (e->gunEnnemy || e->throwObject) {
            ASSERT_TRUE(e->launchProj) << name;
            EXPECT_NE(e->launchProj->Parent(), nullptr) << name;
            // missileShoot is a template, so its root is inspected directly and no projectile is
            // spawned.
            ASSERT_TRUE(e->missileShoot) << name;
            ASSERT_NE(e->missileShoot->Root(), nullptr) << name;
            EXPECT_NE(e->missileShoot->Root()->GetComponent<Missile>(), nullptr) << name;
        }
        if (e->gunEnnemy) {
            EXPECT_TRUE(e->muzzleFlash) << name;
        }
        if (e->throwObject) {
            ASSERT_TRUE(e->throwMesh) << name;
            EXPECT_FALSE(e->throwMesh->ActiveSelf()) << name << ": hidden until the throw";
            EXPECT_TRUE(e->missileShoot->Root()->GetComponent<Missile>()->isThrowingObject) << name;
        }
        // A weapon is optional: a kind without one skips these checks.
        if (Entity* weapon = e->weaponMesh.Get()) {
            auto* follow = weapon->GetComponent<WeaponFollowPosAndRot>();
            ASSERT_NE(follow, nullptr) << name;
            ASSERT_TRUE(follow->target) << name;
            EXPECT_EQ(follow->enemy.Get(), e) << name;
            EXPECT_TRUE(follow->target->IsChildOf(root->Find("Body/ArmR/HandR"))) << name;
            // In the hand, give or take the frame the animator moves it after the follow step.
            EXPECT_LT(glm::distance(weapon->transform.Position(), follow->target->transform.Position()),
                      0.02f * root->transform.LossyScale().x)
                << name;
        }
        // An empty list passes; what fails is an entry that refers to nothing.
        for (const Ref<Entity>& part : e->objectsToFall) EXPECT_TRUE(part) << name;
    }
}

// Reads the templates' own entities without a world, so the values are the stored ones and no
// component has run.
TEST(EnemyContent, ProjectileTemplatesAndTheirEffects) {
    // What each path should hold: `homing` means the component is a FollowerMissile, `thrown`
    // means isThrowingObject and a non-kinematic body, and `pieces` is the number of inactive
    // debris children with a Rigidbody.
    struct Case {
        const char* path;
        bool homing, thrown;
        int pieces;
    };
    const Case cases[] = {{"Projectiles/Missile", false, false, 2},
                          {"Projectiles/HomingMissile", true, false, 0},
                          {"Projectiles/ThrownObject", false, true, 0}};
    for (const Case& c : cases) {
        LogCapture cap;
        auto tpl = Template::Load(c.path);
        ASSERT_TRUE(tpl && tpl->Root()) << c.path;
        Entity* root = tpl->Root();
        auto* m = root->GetComponent<Missile>();
        ASSERT_NE(m, nullptr) << c.path;
        EXPECT_EQ(dynamic_cast<FollowerMissile*>(m) != nullptr, c.homing) << c.path;
        EXPECT_EQ(m->isThrowingObject, c.thrown) << c.path;
        EXPECT_GT(m->speed, 0) << c.path;
        ASSERT_TRUE(m->explodeFX) << c.path;
        EXPECT_NE(m->explodeFX->Root()->GetComponent<ParticleSystem>(), nullptr) << c.path;
        ASSERT_NE(root->GetComponent<Collider>(), nullptr) << c.path;
        EXPECT_TRUE(root->GetComponent<Collider>()->isTrigger) << c.path;
        ASSERT_NE(root->GetComponent<Rigidbody>(), nullptr) << c.path;
        EXPECT_EQ(root->GetComponent<Rigidbody>()->isKinematic, !c.thrown) << c.path;
        int pieces = 0;
        // Only the first two children are looked at, so the count stays between 0 and 2, and a
        // child without a Rigidbody does not add to it.
        for (int i = 0; i < 2; ++i)
            if (Entity* p = root->Child(i); p && p->GetComponent<Rigidbody>()) {
                ++pieces;
                EXPECT_FALSE(p->ActiveSelf()) << c.path;
            }
        EXPECT_EQ(pieces, c.pieces) << c.path;
        EXPECT_EQ(cap.Count(LogLevel::Error), 0) << c.path;
    }
}

// Every kind, facing a player 8 units away: it engages, runs its variant without a single
// error line, and later falls as a ragdoll whose bones come to rest on the floor (without joints
// they fall as separate bodies).
TEST(EnemyContent, EveryEnemyEngagesAndFallsAsARagdoll) {
    for (const char* name : kEnemies) {
        EnemyScene s;
        LogCapture cap;
        EnnemyController* e = Place(s, name, {0, 0, 8});
        ASSERT_NE(e, nullptr);
        s.StartLevel();
        // A kind with none of these five flags has nothing it must show, so it starts as having
        // acted. The others must raise one of the signs below at least once.
        bool acted = !e->gunEnnemy && !e->throwObject && !e->swordEnnemy && !e->ninjaEnnemy && !e->spinEnnemy;
        // At most 90 frames of 1/30 s, three seconds at normal time scale. The result is
        // accumulated because an attack flag may be up for only a few frames.
        for (int i = 0; i < 90 && !e->isDie; ++i) {
            s.Frames(1);
            acted = acted || e->isAttacking || e->anim->GetBool("run") || e->anim->GetBool("Attack") ||
                    e->anim->GetInteger("attack") > 0;
        }
        EXPECT_TRUE(acted) << name;
        if (e->isDie) continue;  // ran into the player
        e->DieNotWithSlice();
        s.Seconds(3);
        const std::vector<Rigidbody*> bones = EnemyScene::Bodies(e);
        // Six is one fewer than the living enemy must have, so the root's own body may be gone by
        // now.
        ASSERT_GE(bones.size(), 6u) << name;
        for (Rigidbody* rb : bones) {
            EXPECT_FALSE(rb->isKinematic) << name;
            // The ground's top is at y = 0; the 0.05 leaves room for slight sinking into it.
            EXPECT_GT(rb->GetTransform().Position().y, -0.05f) << name << " " << rb->GetEntity()->Name();
        }
        EXPECT_LT(glm::length(bones.front()->Velocity()), 0.5f)
            << name << " comes to rest";  // the head may roll
        EXPECT_EQ(cap.Count(LogLevel::Error), 0)
            << name << ": " << (cap.lines.empty() ? "" : cap.lines.front().text);
    }
}

// Melee kinds hurt only with their weapon: the blade reaches a player standing still before the
// enemy's body touches it (which would kill the enemy instead). The ninja comes from afar, so that
// it runs in and dashes.
TEST(EnemyContent, MeleeBladesReachThePlayerBeforeTheBodyDoes) {
    for (const char* name : {"SwordRunner", "Ninja", "SpinTop"}) {
        EnemyScene s;
        s.player->GetTransform().SetPosition({0, 0.02f, 0});
        // The player's controller is disabled and its body has no gravity, so it stays at the
        // origin while the enemy covers the 6 or 12 units.
        EnnemyController* e = Place(s, name, {0, 0, std::string(name) == "Ninja" ? 12.f : 6.f});
        ASSERT_NE(e, nullptr);
        s.StartLevel();
        // Stops at the first death on either side, so the two checks below tell who was hit first.
        // If nobody dies within 8 seconds, the first check fails; if both die in the same frame,
        // the second does.
        s.Until([&] { return s.player->isDie || e->isDie; }, 8);
        EXPECT_TRUE(s.player->isDie) << name;
        EXPECT_FALSE(e->isDie) << name;
    }
}

// The limb slicer's blade through the waist: one kill when it cuts a living enemy (none while the
// game quits), the weapon and the helmet drop as debris; a ragdoll corpse is never cut.
TEST(EnemyContent, LimbSlicerDeathsCountOnce) {
    // What happens to the enemy or the game before the blade reaches it.
    enum class Before { Nothing, Quitting, Ragdoll };
    for (Before before : {Before::Nothing, Before::Quitting, Before::Ragdoll}) {
        const int index = static_cast<int>(before);
        EnemyScene s;
        LogCapture cap;
        EnnemyController* e = Place(s, "Gunner", {0, 0, 8});
        ASSERT_NE(e, nullptr);
        // Held as Refs because the cut destroys the enemy: the Ref then tests false, where a raw
        // pointer would dangle.
        const Ref<Entity> root = e->GetEntity();
        const Ref<Entity> gun = e->weaponMesh.Get();
        Entity* blade = s.world.CreateEntity("Blade");
        // Parked halfway between the player at z = 0 and the enemy at z = 8, so the first frame
        // starts everything without a contact.
        blade->transform.SetPosition({0, 1.35f, 4});
        auto* box = blade->AddComponent<BoxCollider>();
        box->size = vec3(4, 0.02f, 0.2f);
        box->isTrigger = true;
        blade->AddComponent<LimbSliceEdge>();
        s.Frames(1);
        if (before == Before::Quitting) s.gm->quitting = true;
        if (before == Before::Ragdoll) {
            e->DieNotWithSlice();
            s.Frames(1);
            EXPECT_EQ(root->GetComponent<LimbSliceable>(), nullptr);
            EXPECT_EQ(root->GetComponent<LimbRagdoll>(), nullptr);
            EXPECT_TRUE(root->GetComponentsInChildren<LimbPart>(true).empty());
        }
        // Now the blade moves onto the enemy, at waist height for a standing one and close to the
        // floor for the corpse.
        blade->transform.SetPosition({0, before == Before::Ragdoll ? 0.2f : 1.35f, 8});
        s.Frames(2);
        EXPECT_EQ(static_cast<bool>(root), before == Before::Ragdoll) << index;
        // The ragdoll's single kill comes from DieNotWithSlice, and the blade must not add a
        // second one.
        EXPECT_EQ(s.player->nbrKill, before == Before::Quitting ? 0 : 1) << index;
        int pieces = 0;
        // Cut pieces are scene roots on layer 9. Quitting also expects two, since it suppresses
        // the kill but not the cut.
        for (const auto& r : s.world.ActiveScene().Roots()) pieces += r->Layer() == 9;
        EXPECT_EQ(pieces, before == Before::Ragdoll ? 0 : 2) << index;
        if (before == Before::Nothing) {
            ASSERT_TRUE(gun);
            // The gun must have left the enemy's hierarchy to outlive it, with a body of its own
            // to fall with.
            EXPECT_EQ(gun->Parent(), nullptr);
            EXPECT_EQ(gun->Layer(), 13);
            EXPECT_NE(gun->GetComponent<Rigidbody>(), nullptr);
            EXPECT_EQ(s.Named("Helmet").size(), 1u);
        }
        EXPECT_EQ(cap.Count(LogLevel::Error), 0)
            << index << ": " << (cap.lines.empty() ? "" : cap.lines.front().text);
    }
}

// Level 1 teaches before it tests: its first wave is a watcher, which never shoots, so a newcomer
// reading the hint is safe where it stands. Levels 2 and 3 promise bullets to dodge: their
// gunners reach the player's own template standing still at the start.
TEST(EnemyContent, TheFirstLevelIsSafeAtTheStartAndTheNextTwoShootThere) {
    const struct {
        int level;
        bool shotStandingStill;
    } cases[] = {{1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        EnemyScene s;
        // The scene's bare player makes way for the real template. Until the lines below rewire
        // them, s.player and the manager's currentPlayer still point at the destroyed one, so no
        // frame may run in between.
        s.world.DestroyImmediate(s.player->GetEntity());
        auto playerTpl = Template::Load("Player/Player");
        ASSERT_TRUE(playerTpl);
        Entity* p = s.world.Instantiate(playerTpl.get());
        s.player = p->GetComponent<PlayerController>();
        ASSERT_NE(s.player, nullptr);
        s.player->SetEnabled(false);  // no thumb on the stick: time would stand still
        s.player->gm = s.gm;
        s.gm->currentPlayer = s.player;
        auto tpl = Template::Load("Levels/Level" + std::to_string(c.level));
        ASSERT_TRUE(tpl);
        s.world.Instantiate(tpl.get());
        s.StartLevel();
        // Levels 2 and 3 end this wait at the fatal hit; level 1 has to last the full 12 seconds
        // without one.
        s.Until([&] { return s.player->isDie; }, 12);
        EXPECT_EQ(s.player->isDie, c.shotStandingStill) << "Level" << c.level;
    }
}

}  // namespace
}  // namespace game
