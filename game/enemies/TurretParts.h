#pragma once
// What the three turrets (tank, missile trap, ball thrower) share: turning toward the player,
// the volley of missiles, and telling a cut apart (the slicer switches the turret off) from the
// level going away.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace game {

class GameManager;
class Missile;
class PlayerController;

namespace turret {

// Turns `self` toward `target` by the share `dt` × `speedRotation` of the remaining turn. Level
// with the turret, unless `pitch` and the heights differ by more than 2 units.
void TurnToward(engine::Transform& self, const engine::vec3& target, float dt, float speedRotation, bool pitch);

// The player a turret turns toward this frame, or nullptr: the level under way, the turret alive,
// the player alive and nearer than `rangeDetect`. Until the level starts the attack clock keeps
// up with the time, so the first shot waits a whole interval (unless `attackInstantly`).
PlayerController* PlayerInReach(const engine::Component& self, GameManager* gm, bool isDie, float rangeDetect,
                                bool attackInstantly, float& lastTimeAttack);

// The volley of `count` (1, 2 or 3) missiles from `muzzle` with the turret's rotation `r`; none
// has a launcher, so straight ones pass through enemies; homing ones home on `target`.
std::vector<Missile*> Volley(engine::World& world, const engine::Template* missile, const engine::Entity* muzzle,
                             const engine::quat& r, int count, engine::Entity* target);

// Whether a turret's OnDisable is its cut: switched off itself in play (not with a parent, not on
// its way to destruction, not while the level goes away).
bool CutApart(const engine::Component& c, const GameManager* gm);

// Whether `e` is one of the three turrets (the root the blade's mesh slicer cuts).
bool IsTurret(const engine::Entity& e);

}  // namespace turret
}  // namespace game
