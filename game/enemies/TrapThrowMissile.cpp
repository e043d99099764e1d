/*
 * Supplies the attack step of a launcher that stays in place, while TurretSteps does the aiming
 * and the player check. LaunchMissile empties the muzzle, fires through turret::Volley, then grows
 * the loaded projectile back to the scale that Start recorded. isRifle removes both waits, leaving
 * timeBetweenAttack alone to pace the shots.
 */
#include "game/enemies/TrapThrowMissile.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "game/effects/PunchScale.h"
#include "game/enemies/TurretParts.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(TrapThrowMissile);

void TrapThrowMissile::Fields(FieldVisitor& v) {
    Component::Fields(v);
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
    v("speedRun", speedRun);
    v("initialSpeed", initialSpeed);
    v("isAttacking", isAttacking);
    v("isRifle", isRifle);
    v("attackInstantly", attackInstantly);
}

void TrapThrowMissile::Start() {
    gm = GetWorld().FindObjectOfType<GameState>();
    initialSpeed = speedRun;
    // Has to be read before the first shot, which sets this scale to zero. Without a projectile
    // the value stays at 1.
    if (const Entity* loaded = launchProj.Get()) loadedScale_ = loaded->transform.LocalScale();
}

void TrapThrowMissile::UpdateGunEnnemy() {
    // There is no separate shooting range: a player near enough to be detected is near enough to
    // be fired at.
    if (AttackDue()) StartCoroutine(LaunchMissile());
}

Routine TrapThrowMissile::LaunchMissile() {
    isAttacking = true;
    // With timeBetweenAttack 0.3, rifle shots can follow about 0.3 seconds apart; otherwise the
    // waits make it at least 0.5 + 0.3 + 0.75 = 1.55 seconds.
    if (!isRifle) co_await WaitForSeconds(turret::kWindUp);
    Entity* muzzle = launchProj.Get();
    if (muzzle) {
        Tween::KillAll(muzzle);  // a reload still growing stops here
        muzzle->transform.SetLocalScale(vec3(0));  // the loaded projectile leaves
    }
    if (muzzleFlash) muzzleFlash->Play();
    // Shots closer together than the recoil would otherwise swell the barrel shot after shot.
    if (Entity* holder = muzzle ? muzzle->Parent() : nullptr)
        PunchScaleAtRest(holder, vec3(0.2f), isRifle ? 0.5f : 1.f, false);
    GameState* g = gm.Get();
    PlayerController* player = g ? g->currentPlayer.Get() : nullptr;
    turret::Volley(GetWorld(), missileShoot.Get(), muzzle, GetTransform().Rotation(), nbrMissileShootSameTime,
                   player ? player->GetEntity() : nullptr);
    if (!isRifle) co_await WaitForSeconds(turret::kRecovery);
    lastTimeAttack = static_cast<float>(GetWorld().time.time);
    isAttacking = false;
    // Looked up again because the entity may have gone during the recovery. A rifle has no
    // recovery, so its reload begins at once; otherwise the muzzle stays empty for those 0.5
    // seconds.
    if (Entity* loaded = launchProj.Get()) Tween::Scale(loaded, loadedScale_, 1);
}

}  // namespace game
