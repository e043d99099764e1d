/*
 * Drives an enemy that is killed from outside, through DieSliceBillet, and gives the shared attack
 * steps their way of making a missile. Start picks the target, and each Update lets Engage decide
 * whether the variant's attack runs. Death switches off the animator, counts the bonus, drops the
 * weapon and destroys the entity, in that order, with isDie guarding the whole sequence.
 */
#include "game/enemies/BilletEnnemy.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "game/level/Hostage.h"
#include "game/projectiles/Missile.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(BilletEnnemy);

void BilletEnnemy::Fields(FieldVisitor& v) {
    v("anim", anim);
    v("gm", gm);
    v("missileShoot", missileShoot);
    v("timeBetweenAttack", timeBetweenAttack);
    v("lastTimeAttack", lastTimeAttack);
    v("rangeDetectPlayer", rangeDetectPlayer);
    v("nbrMissileShootSameTime", nbrMissileShootSameTime);
    v("speedRotation", speedRotation);
    v("isDie", isDie);
    v("launchProj", launchProj);
    v("muzzleFlash", muzzleFlash);
    v("spinEnnemy", spinEnnemy);
    v("ninjaEnnemy", ninjaEnnemy);
    v("swordEnnemy", swordEnnemy);
    v("gunEnnemy", gunEnnemy);
    v("shurikenMode", shurikenMode);
    v("flammeEnnemy", flammeEnnemy);
    v("isAttacking", isAttacking);
    v("speedRun", speedRun);
    v("timeLaunch", timeLaunch);
    v("weaponMesh", weaponMesh);
    v("initialSpeed", initialSpeed);
    v("dirr", dirr);
    v("speeddT", speeddT);
    v("target", target);
    v("hostage", hostage);
    v("objectsToFall", objectsToFall);
    v("attackInstantly", attackInstantly);
    v("weaponIsFall", weaponIsFall);
    v("firstAttackWithoutWait", firstAttackWithoutWait);
    v("isBossFollowMissile", isBossFollowMissile);
    v("shootInstantly", shootInstantly);
    v("fireFXShoot", fireFXShoot);
    v("timeBetweenInstantiateFire", timeBetweenInstantiateFire);
    v("lastTimeInstantiateFire", lastTimeInstantiateFire);
    v("canInstantiateFireFloor", canInstantiateFireFloor);
    v("directionTurnFireFirst", directionTurnFireFirst);
    v("timeTurnFireFirst", timeTurnFireFirst);
}

void BilletEnnemy::Start() {
    FindTarget();
}

void BilletEnnemy::Update() {
    // UpdateVariant runs only in frames where Engage returns true.
    if (Engage()) UpdateVariant();
}

// ---------------------------------------------------------------- death

void BilletEnnemy::DieSliceBillet() {
    // The body may end twice over (switched off by the cut, then destroyed): one death.
    if (isDie) return;
    if (anim) anim->SetEnabled(false);
    // Raised before the removal below, so a second call made while the enemy is being taken down
    // stops at the test above.
    isDie = true;
    if (GameState* g = gm.Get(); g && g->uiManager) g->uiManager->PlayBonus();
    // Must come before Destroy, while the enemy and the weapon it holds are both still there.
    FallWeapon();
    GetWorld().Destroy(GetEntity());
}

// ---------------------------------------------------------------- attacks

Missile* BilletEnnemy::Spawn(const quat& rotation) {
    const Template* tpl = missileShoot.Get();
    Entity* muzzle = launchProj.Get();
    // Callers must expect null: with no template or no muzzle, nothing is made.
    if (!tpl || !muzzle) return nullptr;
    Entity* e = GetWorld().Instantiate(tpl, muzzle->transform.Position(), rotation);
    // Null here can also mean that the new entity has no Missile on it; that entity stays in the
    // world all the same.
    return e ? e->GetComponent<Missile>() : nullptr;
}

}  // namespace game
