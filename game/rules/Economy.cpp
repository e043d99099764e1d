/*
 * Pure coin arithmetic: a base rate is picked by level number, scaled by level kind, then turned
 * into whole-coin rewards.
 */
#include "game/rules/Economy.h"

#include <cmath>

namespace game::economy {

namespace {
constexpr float kWinBase = 10;
}

float CoinsPerKill(int nbrGa) {
    if (nbrGa <= 49) return 20;
    if (nbrGa <= 99) return 30;
    if (nbrGa <= 129) return 40;
    return 50;
}

float KillRate(float rate, LevelKind kind) {
    const float whole = std::trunc(rate);
    switch (kind) {
        case LevelKind::Boss:
            return whole * 1.5f;
        case LevelKind::Bonus:
            return whole * 3;
        case LevelKind::Plain:
        case LevelKind::Mission:
            break;
    }
    return whole;
}

float BaseReward(float rate, int kills) {
    return std::trunc(kWinBase + rate * static_cast<float>(kills));
}

float TripleReward(float rate, int kills) {
    // Truncated after tripling, so it can exceed three BaseRewards: rate 37.5 with one kill gives
    // 142, not 3 × 47 = 141.
    return std::trunc(3 * (kWinBase + rate * static_cast<float>(kills)));
}

}  // namespace game::economy
