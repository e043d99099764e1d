#include "game/enemies/EnemyBase.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(EnemyBase);

namespace {
// The places tried after the spawn point, in its own frame (+Z out of the door), units: each
// more than kRoomNeeded from the ones before it.
const vec3 kFan[] = {{0, 0, 1.1f}, {1.1f, 0, 0.9f}, {-1.1f, 0, 0.9f}, {0, 0, 2.2f}, {1.5f, 0, 2.0f}, {-1.5f, 0, 2.0f}};
}  // namespace

void EnemyBase::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("ennemyToSpawn", ennemyToSpawn);
    v("spawnPos", spawnPos);
    v("timeBetweenSpawn", timeBetweenSpawn);
    v("gm", gm);
    v("rangeDetect", rangeDetect);
}

void EnemyBase::Start() {
    gm = GetWorld().FindObjectOfType<GameState>();
    StartCoroutine(SpawnEnemy());
}

bool EnemyBase::SpotTaken(const vec3& p) const {
    for (EnnemyController* e : GetWorld().FindObjectsOfType<EnnemyController>()) {
        if (e->isDie || e->GetEntity()->PendingDestroy()) continue;
        const vec3 d = e->GetTransform().Position() - p;
        if (d.x * d.x + d.z * d.z < kRoomNeeded * kRoomNeeded && std::abs(d.y) < 2) return true;
    }
    return false;
}

std::optional<vec3> EnemyBase::FreeSpawnSpot() const {
    const Entity* at = spawnPos.Get();
    if (!at) return std::nullopt;
    const vec3 origin = at->transform.Position();
    if (!SpotTaken(origin)) return origin;
    const quat facing = at->transform.Rotation();
    for (const vec3& offset : kFan) {
        const vec3 p = origin + facing * offset;
        if (!SpotTaken(p)) return p;
    }
    return std::nullopt;
}

Routine EnemyBase::SpawnEnemy() {
    for (;;) {
        GameState* g = gm.Get();
        if (!g || !g->gameStart) {
            co_await WaitForEndOfFrame{};
            continue;
        }
        PlayerController* player = g->currentPlayer.Get();
        const Template* tpl = ennemyToSpawn.Get();
        Entity* at = spawnPos.Get();
        const bool inRange = player && glm::distance(GetTransform().Position(), player->GetTransform().Position()) <=
                                           rangeDetect;
        const std::optional<vec3> spot = inRange && tpl && at ? FreeSpawnSpot() : std::nullopt;
        if (spot) {
            Entity* spawned = GetWorld().Instantiate(tpl, *spot, at->transform.Rotation());
            if (EnnemyController* e = spawned ? spawned->GetComponent<EnnemyController>() : nullptr) {
                spawned->transform.SetLocalScale(vec3(kStartScale));
                // Grown on the level's own time: with the thumb lifted nothing in the level moves,
                // and a newcomer that grew meanwhile would be standing there unannounced.
                Tween::Scale(spawned, vec3(kGrownScale), kGrowSeconds);
                e->gm = g;
                const float startSpeedRot = e->speedRotation;
                e->speedRotation = 0;  // it does not turn while it grows into view
                Ref<EnnemyController> newcomer = e;
                co_await WaitForSeconds(1);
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
