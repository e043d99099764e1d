#include "game/services/AdsManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(AdsManager);

void AdsManager::Fields(FieldVisitor& v) {
    v("gm", gm);
    v("trackingNbrLvl", trackingNbrLvl);
    v("alreadyShowCoinRV", alreadyShowCoinRV);
}

void AdsManager::Awake() {
    if (kept_ && kept_.Get() != this) {
        // A reloaded scene brings its own copy. Inactive at once, so the new game manager's
        // search finds the run's component rather than this one before it is gone.
        GetEntity()->SetActive(false);
        Destroy(GetEntity());
        return;
    }
    kept_ = this;
    GetWorld().DontDestroyOnLoad(GetEntity());
}

void AdsManager::Start() {
    alreadyShowCoinRV = false;
    trackingNbrLvl = 0;
}

void AdsManager::RewardedVideoAdRewardedEvent() {
    GameManager* g = gm.Get();
    if (!g) return;
    if (g->rvForGetCoin)
        g->RVGetCoinFinished();
    else if (g->rvForGetSkin)
        g->RVGetSkinFinished();
    else if (g->rvForSkipLvl)
        g->RVSkipLvlFinished();
    else if (g->rvForDoubleCoin)
        g->RVDoubleCoinFinished();
    else if (g->rvBuySkin)
        g->RVBuySkinFinished();
    else if (g->rvFor10Percent)
        g->RV10PercentFinished();
}

void AdsManager::InterstitialAdShowFailedEvent() {
    GetWorld().LoadScene(1);
}

void AdsManager::InterstitialAdClosedEvent() {
    GetWorld().LoadScene(1);
}

}  // namespace game
