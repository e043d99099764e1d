#pragma once
// Ad pacing for the whole run: how many times a result screen restarted the game scene and
// whether the home panel's coin offer was already taken; and the entry points through which an
// advertising service reports a finished rewarded video (handed to the pending reward of the
// current game manager) or an interstitial that failed or closed (the game scene reloads).
//
// The game scene holds one; the first lives on across reloads and the copies that come with
// later loads of the scene remove themselves at creation, so the counters span the run.

#include "game/core/AdPacing.h"

namespace game {

class AdsManager : public AdPacing {
    STILLCUT_COMPONENT(AdsManager)
public:
    void Fields(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;

    // A rewarded video finished: the first pending reward of the game manager is granted, in
    // the order coins, skin, skip, double coins, skin bought, skin progress. Nothing without a
    // game manager or without a pending reward.
    void RewardedVideoAdRewardedEvent();
    void InterstitialAdShowFailedEvent();
    void InterstitialAdClosedEvent();

private:
    static inline engine::Ref<AdsManager> kept_;
};

}  // namespace game
