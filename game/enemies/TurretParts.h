#pragma once
// What the three turrets (tank, missile trap, ball thrower) share: turning toward the player,
// the attack's timings, the volley of missiles, and telling a cut apart (the slicer switches the
// turret off) from the level going away. `TurretSteps` is their frame loop and their death.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace game {

class GameState;
class Missile;
class PlayerController;

namespace turret {

// A turret's wait between its attack starting and its shot leaving, unless it fires without one,
// and its stand after the shot before the attack ends (game seconds).
inline constexpr float kWindUp = 0.75f;
inline constexpr float kRecovery = 0.5f;

// Turns `self` toward `target` by the share `dt` × `speedRotation` of the remaining turn. Level
// with the turret, unless `pitch` and the heights differ by more than 2 units.
void TurnToward(engine::Transform& self, const engine::vec3& target, float dt, float speedRotation, bool pitch);

// The player a turret turns toward this frame, or nullptr: the level under way, the turret alive,
// the player alive and nearer than `rangeDetect`. Until the level starts the attack clock keeps
// up with the time, so the first shot waits a whole interval (unless `attackInstantly`).
PlayerController* PlayerInReach(const engine::Component& self, GameState* gm, bool isDie, float rangeDetect,
                                bool attackInstantly, float& lastTimeAttack);

// The volley of `count` (1, 2 or 3) missiles from `muzzle` with the turret's rotation `r`; none
// has a launcher, so straight ones pass through enemies; homing ones home on `target`.
std::vector<Missile*> Volley(engine::World& world, const engine::Template* missile, const engine::Entity* muzzle,
                             const engine::quat& r, int count, engine::Entity* target);

// Whether a turret's OnDisable is its cut: switched off itself in play (not with a parent, not on
// its way to destruction, not while the level goes away).
bool CutApart(const engine::Component& c, const GameState* gm);
// Whether a component's end is the level going away, not a cut.
bool EndsWithTheLevel(const engine::Component& c, const GameState* gm);
// Where the player stands.
engine::vec3 PositionOf(const PlayerController& player);

// The kill of a cut turret, shown and counted.
void CountKill(GameState* gm);

// Whether `e` is one of the three turrets (the root the blade's mesh slicer cuts).
bool IsTurret(const engine::Entity& e);

}  // namespace turret

// The loop the turrets share: each frame, with the player in reach, turn toward it (pitching
// unless `Self::kLevelAim`) and take the turret's own attack step; cut apart, count one kill once.
// `Self` holds the fields (`gm`, `isDie`, `rangeDetectPlayer`, `attackInstantly`,
// `lastTimeAttack`, `timeBetweenAttack`, `speedRotation`, `isAttacking`) and `UpdateGunEnnemy`; a
// turret with more to do at its cut declares `AfterCut`.
template <class Self>
class TurretSteps : public engine::Component {
public:
    void Update() override {
        Self& s = Me();
        PlayerController* player = turret::PlayerInReach(*this, s.gm.Get(), s.isDie, s.rangeDetectPlayer,
                                                         s.attackInstantly, s.lastTimeAttack);
        if (!player) return;
        turret::TurnToward(GetTransform(), turret::PositionOf(*player), GetWorld().time.deltaTime,
                           s.speedRotation, !Self::kLevelAim);
        s.UpdateGunEnnemy();
    }
    void OnDisable() override {
        if (turret::CutApart(*this, Me().gm.Get())) Died();
    }
    void OnDestroy() override {
        if (!turret::EndsWithTheLevel(*this, Me().gm.Get())) Died();
    }

    // Seconds from an attack's start to its shot leaving.
    float ShotWindUp() const { return Me().firstAttackWithoutWait ? 0.f : turret::kWindUp; }

protected:
    static constexpr bool kLevelAim = false;
    // The attack's timer has run out and no attack is under way.
    bool AttackDue() const {
        const Self& s = Me();
        return static_cast<float>(GetWorld().time.time) > s.lastTimeAttack + s.timeBetweenAttack &&
               !s.isAttacking;
    }
    void AfterCut() {}

private:
    void Died() {
        if (counted_) return;
        counted_ = true;
        turret::CountKill(Me().gm.Get());
        Me().AfterCut();
        Me().isDie = true;
    }
    Self& Me() { return static_cast<Self&>(*this); }
    const Self& Me() const { return static_cast<const Self&>(*this); }
    bool counted_ = false;
};

}  // namespace game
