#pragma once
// Ad pacing: the counters that decide when the home panel's coin offer shows.

#include "engine/core/Component.h"

namespace game {

class GameManager;

class AdsManager : public engine::Component {
    STILLCUT_COMPONENT(AdsManager)
public:
    engine::Ref<GameManager> gm;
    int trackingNbrLvl = 0;
    bool alreadyShowCoinRV = false;
    void Fields(engine::FieldVisitor& v) override;
};

}  // namespace game
