/*
 * Runs the ball thrower's attack and the loss of its weapon. UpdateGunEnnemy finds the player
 * through the GameState that Start looks up, tests the range and starts LaunchMissile, a routine
 * that winds up, flashes, throws and recovers over several frames. isAttacking and lastTimeAttack
 * carry the attack's state from one frame to the next. AfterCut leads to FallWeapon, at once or a
 * frame later, and weaponIsFall keeps the drop to a single time.
 */
#include "game/enemies/BallThrower.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/TurretParts.h"
#include "game/player/PlayerController.h"
#include "game/player/WeaponFollowPosAndRot.h"
#include "game/projectiles/BounceBall.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(BallThrower);

namespace {
constexpr int kDebrisLayer = 13;

// A cut switches the thrower off with its weapon inside; the weapon is taken out of it on the
// next frame, once the switching off is over.
Routine DropWeaponLater(Ref<BallThrower> thrower) {
    co_await NextFrame{};
    if (BallThrower* t = thrower.Get()) t->FallWeapon();
}
}  // namespace

void BallThrower::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("gm", gm);
    v("missileShoot", missileShoot);
    v("timeBetweenAttack", timeBetweenAttack);
    v("lastTimeAttack", lastTimeAttack);
    v("rangeDetectPlayer", rangeDetectPlayer);
    v("nbrMissileShootSameTime", nbrMissileShootSameTime);
    v("speedRotation", speedRotation);
    v("isDie", isDie);
    v("weaponIsFall", weaponIsFall);
    v("launchProj", launchProj);
    v("muzzleFlash", muzzleFlash);
    v("weaponMesh", weaponMesh);
    v("isAttacking", isAttacking);
    v("rangeToShoot", rangeToShoot);
    v("attackInstantly", attackInstantly);
    v("firstAttackWithoutWait", firstAttackWithoutWait);
    v("forceThrow", forceThrow);
}

void BallThrower::Start() { gm = GetWorld().FindObjectOfType<GameState>(); }

void BallThrower::UpdateGunEnnemy() {
    GameState* g = gm.Get();
    PlayerController* player = g ? g->currentPlayer.Get() : nullptr;
    if (!player) return;
    // A player at exactly rangeToShoot is still attacked, since only a greater distance returns.
    if (glm::distance(GetTransform().Position(), player->GetTransform().Position()) > rangeToShoot) return;
    if (AttackDue()) StartCoroutine(LaunchMissile());
}

Routine BallThrower::LaunchMissile() {
    isAttacking = true;
    // The flag is used up here: the first attack skips the wind-up, and those after it wait.
    if (!firstAttackWithoutWait)
        co_await WaitForSeconds(turret::kWindUp);
    else
        firstAttackWithoutWait = false;
    if (muzzleFlash) muzzleFlash->Play();
    Entity* muzzle = launchProj.Get();
    if (Entity* holder = muzzle ? muzzle->Parent() : nullptr) Tween::PunchScale(holder, vec3(0.1f), 1);
    const Template* tpl = missileShoot.Get();
    // A ball leaves only for a count of exactly 1. With 0, the header's default, the flash, the
    // punch and the recovery still run.
    if (nbrMissileShootSameTime == 1 && tpl && muzzle) {
        const Transform& self = GetTransform();
        if (Entity* ball = GetWorld().Instantiate(tpl, muzzle->transform.Position(), self.Rotation())) {
            Rigidbody* body = nullptr;
            // The ball may name the body to push; the one on its root is the fallback.
            if (auto* b = ball->GetComponent<BounceBall>()) body = b->BodyToPush();
            if (!body) body = ball->GetComponent<Rigidbody>();
            if (body) body->AddForce(self.Forward() * forceThrow, ForceMode::Impulse);
        }
    }
    co_await WaitForSeconds(turret::kRecovery);
    // Stamped after the recovery, so it holds the end of the attack and not the moment of the
    // throw.
    lastTimeAttack = static_cast<float>(GetWorld().time.time);
    isAttacking = false;
}

void BallThrower::FallWeapon() {
    if (weaponIsFall) return;
    if (Entity* weapon = weaponMesh.Get()) {
        WeaponFollowPosAndRot::MakeLooseDebris(*weapon, 0.01f, false);
        weapon->SetLayer(kDebrisLayer);
        weapon->SetParent(nullptr);
    }
    // Set even when there was no weapon to drop, so later calls return at the top.
    weaponIsFall = true;
}

void BallThrower::AfterCut() {
    // The delayed drop runs on the game state, because the thrower itself is switched off by then.
    if (GetEntity()->ActiveInHierarchy())
        FallWeapon();
    else if (GameState* g = gm.Get(); g && !weaponIsFall)
        g->StartCoroutine(DropWeaponLater(Ref<BallThrower>(this)));
}

}  // namespace game
