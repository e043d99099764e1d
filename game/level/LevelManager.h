#pragma once
// The root of every level template: what kind of level it is, its boss, its three waves, the cut
// colour and the optional exchange-code area. It does nothing by itself each frame; the game
// manager polls it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {
class VirtualCamera;
}

namespace game {

class EnnemyController;
class RobotController;
class ExchageCodeArea;

class LevelManager : public engine::Component {
    STILLCUT_COMPONENT(LevelManager)
public:
    bool isBossLvl = false;
    bool isMissionLvl = false;
    bool isBonusLvl = false;
    bool isBossLvlRobot = false;
    engine::Ref<EnnemyController> bossOfLvl;
    engine::Ref<RobotController> robotBossOfLvl;
    engine::Ref<engine::VirtualCamera> vcamBossBegin;
    bool isWaveLevel = false;
    bool isTransitionWave = false;
    std::vector<engine::Ref<engine::Entity>> wave1;
    std::vector<engine::Ref<engine::Entity>> wave2;
    std::vector<engine::Ref<engine::Entity>> finalWave;
    int currentWave = 0;
    engine::Asset<engine::Material> colorMatCutInThisLvl;
    engine::Ref<ExchageCodeArea> exchageCodeArea;
    bool canShowCode = false;

    void Fields(engine::FieldVisitor& v) override;

    bool IsWaveFinish() const;
    engine::Routine NextWave();
    void ShowExchageCode();
    void AfterKillBoss();
};

}  // namespace game
