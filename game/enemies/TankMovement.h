#pragma once
// A tank: drives toward the player until it is within `rangeToShoot`, then stops and fires
// volleys of missiles. It has no death of its own: cut apart, it counts one kill.

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/enemies/TurretParts.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class GameState;

class TankMovement : public TurretSteps<TankMovement> {
    STILLCUT_COMPONENT(TankMovement)
public:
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
    float speedRun = 0;
    float initialSpeed = 0;
    bool isAttacking = false;
    float rangeToShoot = 0;
    bool attackInstantly = false;
    bool firstAttackWithoutWait = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    void UpdateGunEnnemy();
    engine::Routine LaunchMissile();

private:
    friend class TurretSteps<TankMovement>;
};

}  // namespace game
