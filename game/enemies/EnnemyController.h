#pragma once
// Every ordinary enemy, and the boss of a boss level. Variant flags chosen in the template decide
// what it does once its target (the player, or the hostage it threatens) is in range: shoot
// missiles, run up with a sword, throw shurikens, dash like a ninja, spin like a top, breathe
// fire or throw an object. It dies as a ragdoll, as a ragdoll thrown away from a point, or when
// the limb slicer cuts it apart; each death counts one kill.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace game {

class GameManager;
class Hostage;
class Missile;

class EnnemyController : public engine::Component {
    STILLCUT_COMPONENT(EnnemyController)
public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<GameManager> gm;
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
    // Drops the weapon model and the loose parts as debris, once.
    void FallWeapon();

    // The boss intro's taunt flag on the animator.
    void SetTaunt(bool on);

    void UpdateGunEnnemy();
    void UpdateSwordEnnemy();
    void UpdateShurikenEnnemy();
    void UpdateNinjaEnnemy();
    void UpdateSpinEnnemy();
    void UpdateFlammeEnnemy();
    void UpdateThrowObjectEnnemy();

    // The ranged attacks; each sets `isAttacking` while it runs and restarts the attack timer
    // when it ends.
    engine::Routine LaunchMissile();
    engine::Routine LaunchShuriken();
    engine::Routine LaunchFire();
    engine::Routine ThrowObject();

    // A gun's wait between its attack starting and its volley leaving (game seconds), unless the
    // first attack goes without it.
    static constexpr float kGunWindUp = 0.75f;
    // A boss's two-missile volley spreads by a whole number of degrees drawn from this range
    // (the upper bound excluded) each time it fires; other two-shot volleys spread by 10.
    static constexpr int kBossSpreadMin = 20, kBossSpreadMax = 45;
    static constexpr float kPairSpread = 10;
    // The turns of a volley's projectiles from the shooter's facing, degrees, in the order they
    // are spawned: one straight ahead; two at -spread and +spread; three straight, -20 and +20.
    static std::vector<float> VolleyYaws(int count, float pairSpread = kPairSpread);

private:
    float Now() const;
    bool AttackTimerElapsed() const;
    float DistanceToTarget() const;
    void TurnTowardTarget(float dt);
    void DropFireFloor();
    void MoveTowardTarget(float dt);
    // The ragdoll part shared by both ragdoll deaths: the corpse can no longer be cut, its
    // animation stops and its bones fall.
    void BecomeRagdoll();
    // The root's own body and collider go: the bones carry the corpse from now on.
    void DropRootBody();
    void CountKill();
    void RemoveLimbSlicer();
    // Instantiates `missileShoot` at the muzzle, launched by this enemy.
    Missile* Spawn(const engine::quat& rotation);
    void RecoilPunch();
};

}  // namespace game
