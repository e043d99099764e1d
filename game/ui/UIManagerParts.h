#pragma once
// Small pieces the UI manager's files share (UIManager*.cpp); nothing else includes this.

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "game/services/SingletonBehaviour.h"
#include "game/services/VivoCenterController.h"

namespace game::uimanager_parts {

inline constexpr int kGameCentreItem = 39;
// The home panel's coins for a video (what it pays is the economy's).
inline constexpr const char* kHomeCoinVideo = "home_mfzs";

inline void SetActive(const engine::Ref<engine::Entity>& e, bool active) {
    if (e) e->SetActive(active);
}

inline bool OpenedFromVivoCenter() {
    VivoCenterController* vivo = SingletonBehaviour<VivoCenterController>::Instance();
    return vivo && vivo->IsOpenFromVivoCenter();
}

}  // namespace game::uimanager_parts
