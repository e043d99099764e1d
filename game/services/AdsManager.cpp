#include "game/services/AdsManager.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/GameManager.h"

namespace game {

STILLCUT_REGISTER_COMPONENT(AdsManager);

void AdsManager::Fields(engine::FieldVisitor& v) {
    v("gm", gm);
    v("trackingNbrLvl", trackingNbrLvl);
    v("alreadyShowCoinRV", alreadyShowCoinRV);
}

}  // namespace game
