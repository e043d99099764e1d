/*
 * Holds the steps behind the TurretSteps loop that need the full player, stage and missile types,
 * which the header just declares. Each frame PlayerInReach decides whether the turret acts, and
 * TurnToward aims it. The turrets' coroutines call Volley to fire, while CutApart and
 * EndsWithTheLevel decide whether a disabled or destroyed turret counts as a kill.
 */
#include "game/enemies/TurretParts.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/enemies/AttackSteps.h"
#include "game/enemies/BallThrower.h"
#include "game/enemies/TankMovement.h"
#include "game/enemies/TrapThrowMissile.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/FollowerMissile.h"
#include "game/projectiles/Missile.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"
#include "game/stage/Teardown.h"

namespace game::turret {

using namespace engine;

// With dt 0.02 and speedRotation 5 the share is 0.1: a 90 degree turn moves 9 degrees in the first
// frame, then 8.1, easing in on the target.
void TurnToward(Transform& self, const vec3& target, float dt, float speedRotation, bool pitch) {
    const vec3 pos = self.Position();
    vec3 aim(target.x, pos.y, target.z);
    if (pitch && std::abs(pos.y - target.y) > 2) aim = target;
    const vec3 direction = aim - pos;
    // A target at the turret's own position gives no direction to look along, so the rotation is
    // kept.
    if (glm::dot(direction, direction) < 1e-12f) return;
    self.SetRotation(math::Slerp(self.Rotation(), math::LookRotation(direction), dt * speedRotation));
}

std::vector<Missile*> Volley(World& world, const Template* missile, const Entity* muzzle, const quat& r, int count,
                             Entity* target) {
    const std::vector<float> yaws = AttackTimings::VolleyYaws(count);
    std::vector<Missile*> out;
    if (!missile || !muzzle) return out;
    for (float yaw : yaws) {
        Entity* e = world.Instantiate(missile, muzzle->transform.Position(), r * math::AngleAxis(yaw, math::kUp));
        Missile* m = e ? e->GetComponent<Missile>() : nullptr;
        // An entity without a Missile stays in the world, but it gets no target and is not
        // returned.
        if (!m) continue;
        if (auto* homing = dynamic_cast<FollowerMissile*>(m)) homing->targetToFollow = target;
        out.push_back(m);
    }
    return out;
}

// lastTimeAttack is the turret's own field, passed by reference so that the clock can be moved
// from here. A player exactly at rangeDetect is out of reach.
PlayerController* PlayerInReach(const Component& self, GameState* gm, bool isDie, float rangeDetect,
                                bool attackInstantly, float& lastTimeAttack) {
    if (!gm || !gm->gameStart) {
        if (!attackInstantly) lastTimeAttack = static_cast<float>(self.GetWorld().time.time);
        return nullptr;
    }
    if (isDie) return nullptr;
    PlayerController* player = gm->currentPlayer.Get();
    if (!player || player->isDie) return nullptr;
    if (glm::distance(self.GetTransform().Position(), player->GetTransform().Position()) >= rangeDetect)
        return nullptr;
    return player;
}

bool CutApart(const Component& c, const GameState* gm) {
    const Entity* self = c.GetEntity();
    // A parent being switched off leaves ActiveSelf true, so it is no cut. A turret on its way to
    // destruction is left to OnDestroy, which makes its own check.
    if (!c.Started() || self->PendingDestroy() || self->ActiveSelf()) return false;
    return !Teardown(c, gm);
}

bool EndsWithTheLevel(const Component& c, const GameState* gm) {
    return Teardown(c, gm);
}

vec3 PositionOf(const PlayerController& player) {
    return player.GetTransform().Position();
}

void CountKill(GameState* gm) {
    if (gm && gm->uiManager) gm->uiManager->PlayBonus();
}

// A new kind of turret must be added here to be recognised.
bool IsTurret(const Entity& e) {
    return e.GetComponent<TrapThrowMissile>() || e.GetComponent<BallThrower>() || e.GetComponent<TankMovement>();
}

}  // namespace game::turret
