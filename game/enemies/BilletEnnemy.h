#pragma once
// An enemy whose cuttable body is a separate entity (a `BilletFollow` on the body copies the
// enemy's pose every frame). It moves and attacks as an ordinary enemy of the same variant, but
// nothing touches it: no contact handler, no ragdoll deaths, and it is no `EnnemyController`, so
// waves, hostages and projectiles do not see it. It dies only when its body is cut apart.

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

class BilletEnnemy : public AttackSteps<BilletEnnemy> {
    STILLCUT_COMPONENT(BilletEnnemy)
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

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Kills and removes the enemy; its body's cut calls it. Once only.
    void DieSliceBillet();

private:
    friend class AttackSteps<BilletEnnemy>;
    // Instantiates `missileShoot` at the muzzle. No launcher is named: the billet enemy is no
    // ordinary enemy for its projectiles to spare.
    Missile* Spawn(const engine::quat& rotation);
};

}  // namespace game
