/*
 * Sets the process-wide registries back to empty and false, and tells whether any skin or weapon
 * is still listed for exchange.
 */
#include "game/core/GameDate.h"

#include "engine/core/Log.h"

namespace game {

bool GameDate::CanShowExchageCode() {
    engine::Log::Info("未兑换的皮肤个数：" + std::to_string(listExchageSkin.size()));
    engine::Log::Info("未兑换的武器个数：" + std::to_string(listExchageWeapon.size()));
    // One list with something left in it is enough.
    return !listExchageSkin.empty() || !listExchageWeapon.empty();
}

void GameDate::Reset() {
    isDebug = false;
    exchageCode.clear();
    listExchageSkin.clear();
    listExchageWeapon.clear();
    isOpenBanner = false;
    homeMadeWeaponManager.Reset();
    homeMadeWeapon.Reset();
    homeMadeWeaponChange = false;
    gm.Reset();
}

void GlobalDate::Reset() {
    channel.clear();
    isOpenBanner = false;
}

}  // namespace game
