#pragma once
// Every ordinary enemy, and the boss of a boss level. Variant flags chosen in the template decide
// what it does once its target (the player, or the hostage it threatens) is in range: shoot
// missiles, run up with a sword, throw shurikens, dash like a ninja, spin like a top, breathe
// fire or throw an object. It dies as a ragdoll, as a ragdoll thrown away from a point, or when
// the limb slicer cuts it apart; each death counts one kill.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/enemies/AttackSteps.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace game {

class GameState;
class Hostage;
class Missile;

class EnnemyController : public AttackSteps<EnnemyController> {
    STILLCUT_COMPONENT(EnnemyController)
public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<GameState> gm;
    engine::Asset<engine::Template> missileShoot;
    float timeBetweenAttack = 0;
    float lastTimeAttack = 0;
    float rangeDetectPlayer = 0;
    int nbrMissileShootSameTime = 0;
    float speedRotation = 0;
    bool isDie = false;
    engine::Ref<engine::Entity> launchProj;
    engine::Ref<engine::ParticleSystem> muzzleFlash;
    bool spinEnnemy = false;
    bool ninjaEnnemy = false;
    bool swordEnnemy = false;
    bool gunEnnemy = false;
    bool shurikenMode = false;
    bool flammeEnnemy = false;
    bool throwObject = false;
    bool isAttacking = false;
    float speedRun = 0;
    float timeLaunch = 0;
    engine::Ref<engine::Entity> weaponMesh;
    float initialSpeed = 0;
    engine::vec3 dirr{0};
    float speeddT = 0;
    engine::Ref<engine::Entity> target;
    engine::Ref<Hostage> hostage;
    std::vector<engine::Ref<engine::Entity>> objectsToFall;
    bool attackInstantly = false;
    bool weaponIsFall = false;
    bool firstAttackWithoutWait = false;
    bool isBossFollowMissile = false;
    bool shootInstantly = false;
    engine::Asset<engine::Template> fireFXShoot;
    float timeBetweenInstantiateFire = 0;
    float lastTimeInstantiateFire = 0;
    bool canInstantiateFireFloor = false;
    float directionTurnFireFirst = 0;
    float timeTurnFireFirst = 0;
    engine::Ref<engine::Entity> throwMesh;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDestroy() override;

    // Deaths. Callers test `isDie` first; these do not.
    void DieNotWithSlice();
    void DiePushByPlayer(const engine::vec3& posPush, float forcePush, float forceUp);

    // The boss intro's taunt flag on the animator.
    void SetTaunt(bool on);

    void UpdateThrowObjectEnnemy();
    // The throw: the rock shows in the hand after `kThrowShowRock`, leaves `kThrowRelease` later,
    // and the thrower stands `kThrowRecovery` more before its attack ends.
    engine::Routine ThrowObject();
    static constexpr float kThrowShowRock = 1;
    static constexpr float kThrowRelease = 1.5f;
    static constexpr float kThrowRecovery = 1;
    static constexpr float kThrowWindUp = kThrowShowRock + kThrowRelease;

    // As the shared steps', with the throw's wind-up for a thrower.
    float ShotWindUp() const;

private:
    friend class AttackSteps<EnnemyController>;
    // The ragdoll part shared by both ragdoll deaths: the corpse can no longer be cut, its
    // animation stops and its bones fall.
    void BecomeRagdoll();
    // The root's own body and collider go: the bones carry the corpse from now on.
    void DropRootBody();
    void CountKill();
    void RemoveLimbSlicer();
    // Instantiates `missileShoot` at the muzzle, launched by this enemy.
    Missile* Spawn(const engine::quat& rotation);
};

}  // namespace game
