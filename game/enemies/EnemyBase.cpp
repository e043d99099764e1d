/*
 * Start launches one endless coroutine that idles until the level runs, then makes an enemy
 * whenever the player is near and SpawnPointTaken finds room. Each newcomer is scaled up from
 * almost nothing and held from turning for a second.
 */
#include "game/enemies/EnemyBase.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(EnemyBase);

void EnemyBase::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("ennemyToSpawn", ennemyToSpawn);
    v("spawnPos", spawnPos);
    v("timeBetweenSpawn", timeBetweenSpawn);
    v("gm", gm);
    v("rangeDetect", rangeDetect);
}

void EnemyBase::Start() {
    gm = GetWorld().FindObjectOfType<GameManager>();
    StartCoroutine(SpawnEnemy());
}

// Without a spawn point nothing counts as blocked; SpawnEnemy checks for the point separately.
bool EnemyBase::SpawnPointTaken() const {
    const Entity* at = spawnPos.Get();
    if (!at) return false;
    const vec3 p = at->transform.Position();
    for (EnnemyController* e : GetWorld().FindObjectsOfType<EnnemyController>()) {
        // The dead and those about to be removed do not hold the place.
        if (e->isDie || e->GetEntity()->PendingDestroy()) continue;
        const vec3 d = e->GetTransform().Position() - p;
        // Compares squared ground distance with 0.64: an offset of (0.5, 0.5) gives 0.5 and
        // blocks, (0.6, 0.6) gives 0.72 and does not. The height limit leaves out enemies on
        // another floor.
        if (d.x * d.x + d.z * d.z < kRoomNeeded * kRoomNeeded && std::abs(d.y) < 2) return true;
    }
    return false;
}

Routine EnemyBase::SpawnEnemy() {
    for (;;) {
        // The references are read afresh on each pass, since what they name may change during the
        // waits.
        GameManager* g = gm.Get();
        if (!g || !g->gameStart) {
            co_await WaitForEndOfFrame{};
            continue;
        }
        PlayerController* player = g->currentPlayer.Get();
        const Template* tpl = ennemyToSpawn.Get();
        Entity* at = spawnPos.Get();
        const bool inRange = player && glm::distance(GetTransform().Position(), player->GetTransform().Position()) <=
                                           rangeDetect;
        if (inRange && tpl && at && !SpawnPointTaken()) {
            Entity* spawned = GetWorld().Instantiate(tpl, at->transform.Position(), at->transform.Rotation());
            if (EnnemyController* e = spawned ? spawned->GetComponent<EnnemyController>() : nullptr) {
                spawned->transform.SetLocalScale(vec3(kStartScale));
                // Grown on real time, as a wave is: it is there to be read when the thumb comes back.
                Tween::Scale(spawned, vec3(kGrownScale), kGrowSeconds).SetIgnoreTimeScale(true);
                e->gm = g;
                const float startSpeedRot = e->speedRotation;
                e->speedRotation = 0;  // it does not turn while it grows into view
                Ref<EnnemyController> newcomer = e;
                // This second adds to the pause below: with timeBetweenSpawn 3, tries after a
                // successful spawn are about 4 seconds apart.
                co_await WaitForSeconds(1);
                // The enemy may have been destroyed during the wait, so it is reached through the
                // reference again.
                if (EnnemyController* still = newcomer.Get()) still->speedRotation = startSpeedRot;
            }
        }
        // A zero pause would check again within the same frame, for ever.
        if (timeBetweenSpawn > 0)
            co_await WaitForSeconds(timeBetweenSpawn);
        else
            co_await NextFrame{};
    }
}

}  // namespace game
