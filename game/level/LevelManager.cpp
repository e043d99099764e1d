/*
 * Reports whether a wave is beaten, brings in the next one and controls the exchange-code area.
 * IsWaveFinish and NextWave both choose their list by currentWave, which is only read here, so the
 * caller must advance it before starting NextWave.
 */
#include "game/level/LevelManager.h"

#include "engine/animation/Tween.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "game/enemies/EnnemyController.h"
#include "game/enemies/RobotController.h"
#include "game/level/ExchageCodeArea.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(LevelManager);

void LevelManager::Fields(FieldVisitor& v) {
    v("isBossLvl", isBossLvl);
    v("isMissionLvl", isMissionLvl);
    v("isBonusLvl", isBonusLvl);
    v("isBossLvlRobot", isBossLvlRobot);
    v("bossOfLvl", bossOfLvl);
    v("robotBossOfLvl", robotBossOfLvl);
    v("vcamBossBegin", vcamBossBegin);
    v("isWaveLevel", isWaveLevel);
    v("isTransitionWave", isTransitionWave);
    v("wave1", wave1);
    v("wave2", wave2);
    v("finalWave", finalWave);
    v("currentWave", currentWave);
    v("colorMatCutInThisLvl", colorMatCutInThisLvl);
    v("exchageCodeArea", exchageCodeArea);
    v("canShowCode", canShowCode);
}

bool LevelManager::IsWaveFinish() const {
    // 0 means wave1, 1 means wave2 and any other value finalWave. An empty list counts as cleared.
    const auto& wave = currentWave == 0 ? wave1 : currentWave == 1 ? wave2 : finalWave;
    bool cleared = true;
    for (const Ref<Entity>& entry : wave) {
        Entity* e = entry.Get();
        if (!e) continue;  // destroyed during play: cleared
        // An entry with neither controller does not hold the wave up.
        if (auto* enemy = e->GetComponent<EnnemyController>()) {
            if (!enemy->isDie) cleared = false;
        } else if (auto* robot = e->GetComponent<RobotController>()) {
            if (!robot->isDie) cleared = false;
        }
    }
    return cleared;
}

Routine LevelManager::NextWave() {
    isTransitionWave = true;
    // Real time, like the tweens below, so slowed game time does not stretch the entrance.
    co_await WaitForSecondsRealtime(2);
    // Unlike in IsWaveFinish, 0 or 3 selects nothing here: the routine then just waits and clears
    // the flag.
    const std::vector<Ref<Entity>>* wave = currentWave == 2 ? &finalWave : currentWave == 1 ? &wave2 : nullptr;
    if (wave) {
        for (const Ref<Entity>& entry : *wave) {
            Entity* e = entry.Get();
            if (!e) continue;
            // The full scale is read before it is zeroed, as the tween needs it as its end value.
            // Zeroing comes before activation so the enemy does not appear at full size first.
            const vec3 scale = e->transform.LocalScale();
            e->transform.SetLocalScale(vec3(0));
            Tween::Scale(e, scale, 1).SetIgnoreTimeScale(true);
            e->SetActive(true);
        }
    }
    // The tweens are not awaited, so enemies are still growing when the flag clears.
    isTransitionWave = false;
}

void LevelManager::ShowExchageCode() {
    ExchageCodeArea* area = exchageCodeArea.Get();
    if (!area) return;
    canShowCode = GameDate::CanShowExchageCode();
    area->GetEntity()->SetActive(canShowCode);
}

void LevelManager::AfterKillBoss() {
    if (ExchageCodeArea* area = exchageCodeArea.Get()) area->ShowQiao();
}

}  // namespace game
