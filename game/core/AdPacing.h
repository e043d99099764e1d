#pragma once
// The ad pacing of a run as the game scene keeps it: how many times a result screen restarted
// the game scene and whether the home panel's coin offer was already taken. The ad services'
// component (AdsManager, game/services) is one and adds the advertising entry points; the game
// manager holds it through this, so it never includes the services. Its type name, in a
// template or a loader's error line, is the services component's own.

#include "engine/core/Component.h"

namespace game {

class GameManager;

class AdPacing : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AdsManager";

    engine::Ref<GameManager> gm;
    int trackingNbrLvl = 0;
    bool alreadyShowCoinRV = false;
};

}  // namespace game
