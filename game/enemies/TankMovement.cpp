/*
 * Supplies the tank's own attack step for the frame loop in TurretSteps. That loop finds the
 * player and turns the hull, then calls UpdateGunEnnemy, which drives closer or, within
 * rangeToShoot, starts LaunchMissile when AttackDue allows. The coroutine holds isAttacking for
 * its whole length and sets lastTimeAttack at its end, the two values AttackDue reads.
 */
#include "game/enemies/TankMovement.h"

#include <cmath>

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "game/enemies/TurretParts.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(TankMovement);

void TankMovement::Fields(FieldVisitor& v) {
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
    v("rangeToShoot", rangeToShoot);
    v("attackInstantly", attackInstantly);
    v("firstAttackWithoutWait", firstAttackWithoutWait);
}

void TankMovement::Start() {
    gm = GetWorld().FindObjectOfType<GameState>();
    initialSpeed = speedRun;
}

void TankMovement::UpdateGunEnnemy() {
    GameState* g = gm.Get();
    PlayerController* player = g ? g->currentPlayer.Get() : nullptr;
    if (!player) return;
    Transform& self = GetTransform();
    const vec3 to = player->GetTransform().Position() - self.Position();
    // The distance includes height although the drive may be level. With rangeToShoot 10 and an
    // offset of (6, -1, 8) the length is about 10.05, so the tank still drives, along (0.6, 0,
    // 0.8).
    if (glm::length(to) <= rangeToShoot) {
        if (AttackDue()) StartCoroutine(LaunchMissile());
        return;
    }
    // On level ground it drives level: the player's position is at its feet, the tank's at the
    // middle of its hull, and heading straight for it would drive the tank into the ground.
    const vec3 heading = std::abs(to.y) > 2 ? to : vec3(to.x, 0, to.z);
    self.Translate(math::Normalized(heading) * speedRun * GetWorld().time.deltaTime, Space::World);
}

Routine TankMovement::LaunchMissile() {
    // Blocks AttackDue until the recovery is over, so volleys cannot overlap.
    isAttacking = true;
    if (!firstAttackWithoutWait)
        co_await WaitForSeconds(turret::kWindUp);
    else
        firstAttackWithoutWait = false;
    if (muzzleFlash) muzzleFlash->Play();
    Entity* muzzle = launchProj.Get();
    if (Entity* holder = muzzle ? muzzle->Parent() : nullptr) Tween::PunchScale(holder, vec3(0.1f), 1);
    // The player is looked up after the wind-up, so homing missiles get the player current at the
    // moment of firing, or no target if there is none.
    GameState* g = gm.Get();
    PlayerController* player = g ? g->currentPlayer.Get() : nullptr;
    turret::Volley(GetWorld(), missileShoot.Get(), muzzle, GetTransform().Rotation(), nbrMissileShootSameTime,
                   player ? player->GetEntity() : nullptr);
    co_await WaitForSeconds(turret::kRecovery);
    // The interval starts after the recovery. With timeBetweenAttack 2, shots are at least 0.5 + 2
    // + 0.75 = 3.25 seconds apart.
    lastTimeAttack = static_cast<float>(GetWorld().time.time);
    isAttacking = false;
}

}  // namespace game
