#pragma once
// The attack steps an ordinary enemy and a billet enemy have in common: finding the target,
// turning and running toward it, the variants' frame steps, the volley, shuriken and fire routines
// and the weapon's fall. Each enemy keeps its own fields (read here through `Self`) and adds what
// is its own: the ordinary enemy its throw and deaths, the billet enemy its cut.
//
// The timings live here once; the autoplay bot reads them rather than restating them.

#include <vector>

#include "engine/core/Component.h"

namespace game {

struct AttackTimings {
    // A gun's wait between its attack starting and its volley leaving (game seconds), unless the
    // first attack goes without it; then the recovery before the attack ends.
    static constexpr float kGunWindUp = 0.75f;
    static constexpr float kGunRecovery = 0.5f;
    // A fire breather: its wind-up, the flame's lead before it sets the ground alight, the pause
    // after the sweep and the taunt (real seconds) that follows.
    static constexpr float kFireWindUp = 0.75f;
    static constexpr float kFireCatch = 0.2f;
    static constexpr float kFireRecovery = 0.5f;
    static constexpr float kFireTaunt = 1.5f;
    // A sword runner strikes within this distance of its target and stops running there; a
    // spinning top stops its run there (and keeps pressing on).
    static constexpr float kSwordReach = 1;
    // The animator state a sword runner's strike plays; the strike lasts as long as its clip.
    static constexpr const char* kStrikeState = "Attack";
    // A ninja dashes within this distance of its target, at this many times its own speed.
    static constexpr float kNinjaDashRange = 10;
    static constexpr float kNinjaDashSpeedFactor = 2;
    // A boss's two-missile volley spreads by a whole number of degrees drawn from this range
    // (the upper bound excluded) each time it fires; other two-shot volleys spread by 10.
    static constexpr int kBossSpreadMin = 20, kBossSpreadMax = 45;
    static constexpr float kPairSpread = 10;
    // The turns of a volley's projectiles from the shooter's facing, degrees, in the order they
    // are spawned: one straight ahead; two at -spread and +spread; three straight, -20 and +20.
    static std::vector<float> VolleyYaws(int count, float pairSpread = kPairSpread);
};

template <class Self>
class AttackSteps : public engine::Component, public AttackTimings {
public:
    void UpdateGunEnnemy();
    void UpdateSwordEnnemy();
    void UpdateShurikenEnnemy();
    void UpdateNinjaEnnemy();
    void UpdateSpinEnnemy();
    void UpdateFlammeEnnemy();

    // The ranged attacks; each sets `isAttacking` while it runs and restarts the attack timer
    // when it ends.
    engine::Routine LaunchMissile();
    engine::Routine LaunchShuriken();
    engine::Routine LaunchFire();

    // Drops the weapon model and the loose parts as debris, once.
    void FallWeapon();

    // Seconds from an attack's start to its shot leaving, by the variant (a gun's or a fire
    // breather's wind-up, a shuriken thrower's `timeLaunch`; none on a first attack without wait).
    float ShotWindUp() const;

protected:
    // Start's shared part: the target (the hostage it threatens, or the player), the first
    // attack's pose and timer, the running speed to come back to.
    void FindTarget();
    // Update's shared part: false while the level waits, the enemy is dead or out of range;
    // otherwise turns (or spins, or lets the fire sweep turn it) and returns true.
    bool Engage();
    // Runs the frame step of the variant the flags choose, if one does.
    bool UpdateVariant();

    float Now() const;
    bool AttackTimerElapsed() const;
    float DistanceToTarget() const;
    void TurnTowardTarget(float dt);
    void DropFireFloor();
    void MoveTowardTarget(float dt);
    void RecoilPunch();

private:
    Self& Me() { return static_cast<Self&>(*this); }
    const Self& Me() const { return static_cast<const Self&>(*this); }
};

}  // namespace game
