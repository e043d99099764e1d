#pragma once
// A fixed missile launcher: turns toward the player in range and fires volleys whenever its timer
// allows. In rifle mode it fires without wind-up or recovery; at each shot the loaded projectile
// at its muzzle vanishes and grows back (the reload). Cut apart, it counts one kill.

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/enemies/TurretParts.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class GameState;

class TrapThrowMissile : public TurretSteps<TrapThrowMissile> {
    STILLCUT_COMPONENT(TrapThrowMissile)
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
    bool isRifle = false;
    bool attackInstantly = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    void UpdateGunEnnemy();
    engine::Routine LaunchMissile();
    // A rifle fires without a wind-up.
    float ShotWindUp() const { return isRifle ? 0.f : turret::kWindUp; }

private:
    friend class TurretSteps<TrapThrowMissile>;
    // The loaded projectile's scale as the template made it (its model is often scaled): the
    // reload grows it back to this, not to unit scale.
    engine::vec3 loadedScale_{1};
};

}  // namespace game
