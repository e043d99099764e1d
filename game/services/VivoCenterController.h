#pragma once
// Talks to the host activity of the vivo channel build about the vivo game centre. The incoming
// reward call (FromPackageCallBack) comes with the channel panels; the queries the home panel
// needs are here.

#include "game/services/SingletonBehaviour.h"

namespace game {

class UIManager;

class VivoCenterController : public SingletonBehaviour<VivoCenterController> {
    STILLCUT_COMPONENT(VivoCenterController)
public:
    engine::Ref<UIManager> um;

    void Fields(engine::FieldVisitor& v) override;

    // The activity answers "1" only when the game was started from the game centre.
    bool IsOpenFromVivoCenter();
    void OpenVivoGameCenter();
};

}  // namespace game
