#pragma once
// A fixed thrower that lobs one bouncing ball per attack at a player within `rangeToShoot`,
// always turning level with itself. Cut apart, it counts one kill and drops its weapon.

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/enemies/TurretParts.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class GameState;

class BallThrower : public TurretSteps<BallThrower> {
    STILLCUT_COMPONENT(BallThrower)
public:
    engine::Ref<GameState> gm;
    engine::Asset<engine::Template> missileShoot;
    float timeBetweenAttack = 0;
    float lastTimeAttack = 0;
    float rangeDetectPlayer = 0;
    int nbrMissileShootSameTime = 0;
    float speedRotation = 0;
    bool isDie = false;
    bool weaponIsFall = false;
    engine::Ref<engine::Entity> launchProj;
    engine::Ref<engine::ParticleSystem> muzzleFlash;
    engine::Ref<engine::Entity> weaponMesh;
    bool isAttacking = false;
    float rangeToShoot = 0;
    bool attackInstantly = false;
    bool firstAttackWithoutWait = false;
    float forceThrow = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    void UpdateGunEnnemy();
    engine::Routine LaunchMissile();
    void FallWeapon();

    // Never pitches: a ball is lobbed, not aimed.
    static constexpr bool kLevelAim = true;

private:
    friend class TurretSteps<BallThrower>;
    // Its weapon drops at its cut.
    void AfterCut();
};

}  // namespace game
