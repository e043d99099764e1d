#pragma once
// The robot boss. It walks toward the player until it is within shooting range, turns to face
// the player and fires volleys of missiles from one or two launchers, with muzzle flashes and a
// recoil punch, optionally hiding its weapon while it fires. Nothing shoots or burns it: the
// first touch of the player's blade kills it, and it bursts into a spinning wreck, drops its
// weapon and counts one kill.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace game {

class GameState;
class Missile;

class RobotController : public engine::Component {
    STILLCUT_COMPONENT(RobotController)
public:
    engine::Ref<GameState> gm;
    engine::Ref<engine::Animator> anim;
    engine::Asset<engine::Template> missileShoot;
    float timeBetweenAttack = 0;
    float lastTimeAttack = 0;
    float timeBeforeLaunchProj = 0;
    float timeToCompleteAttack = 0;
    float rangeDetectPlayer = 0;
    int nbrMissileShootSameTime = 0;
    float speedRotation = 0;
    float speedMovement = 0;
    bool isDie = false;
    engine::Ref<engine::Entity> launchProj;
    engine::Ref<engine::Entity> launchProj2;
    engine::Ref<engine::ParticleSystem> muzzleFlash;
    engine::Ref<engine::ParticleSystem> muzzleFlash2;
    engine::Ref<engine::Entity> weaponMesh;
    bool isAttacking = false;
    float rangeToShoot = 0;
    bool attackInstantly = false;
    bool firstAttackWithoutWait = false;
    engine::Asset<engine::Template> objectInstantiateWhenDie;
    bool hideWeaponWhenLaunch = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // The boss intro's taunt flag on the animator.
    void SetTaunt(bool on);
    // Killed by a touch of the player's blade: the wreck flies apart, the weapon drops, one kill.
    // Runs once, however many of the robot's colliders touch the blade in one step.
    void Die();
    // Walks into shooting range, then fires whenever the attack timer allows.
    void UpdateGunEnnemy();
    // One volley: wind-up, flashes and recoil, the missiles of every launcher, recovery.
    engine::Routine LaunchMissile();

    // The turns of one launcher's missiles from the robot's facing, degrees, in spawn order.
    static std::vector<float> VolleyYaws(int nbrMissileShootSameTime);

private:
    float Now() const;
    float DistanceToPlayer() const;
    void Turn(float dt);
    void SpawnVolley(engine::Entity* launcher);
    void Wreck();
    void DropWeapon();
};

}  // namespace game
